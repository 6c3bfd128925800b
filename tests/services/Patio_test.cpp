/*
 * Tests the yard service against the fake server, one scripted reply and one static call at a
 * time. The calls covered are listing, search, ticket detail, plate lookup, entry, closing,
 * receipt data, closed tickets, payments and method change, value adjustment, document change,
 * payment methods and the vehicle catalogue. The fixture points the client at its own fake server
 * and adds helpers. Responder scripts a success envelope, Recusar scripts an error envelope, Unica
 * fetches the single request sent to a route, and Corpo parses that request's body with key order
 * kept. Cases that need isolated routes create a fresh server inside the loop.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <nlohmann/json.hpp>

#include "Rvx.Svc.Patio.h"
#include "ServidorFalso.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

namespace {

class PatioServico : public ::testing::Test {
protected:
    TServidorFalso Servidor;

    void SetUp() override { ApontarClientePara(Servidor); }

    void Responder(const std::string& metodo, const std::string& caminho, int status, const std::string& dadosJson)
    {
        Servidor.Roteirizar(metodo, caminho, {status, EnvelopeOk(dadosJson)});
    }
    void Recusar(const std::string& metodo, const std::string& caminho, int status, const std::string& mensagem)
    {
        Servidor.Roteirizar(metodo, caminho, {status, EnvelopeErro("erro", mensagem)});
    }
    TRequisicaoFalsa Unica(const std::string& metodo, const std::string& caminho) const
    {
        const auto pedidos = Servidor.Requisicoes(metodo, caminho);
        // A count other than one is flagged but the test goes on. A default request is returned
        // when none was sent, so later checks fail instead of indexing an empty list.
        EXPECT_EQ(pedidos.size(), 1u) << metodo << " " << caminho;
        return pedidos.empty() ? TRequisicaoFalsa{} : pedidos.front();
    }
    // Body as sent, with its key order (ordered_json keeps it).
    nlohmann::ordered_json Corpo(const std::string& metodo, const std::string& caminho) const
    {
        // nlohmann's parse throws on a body that is not JSON, including the empty body of the
        // default request. Google Test reports that throw as a test failure.
        return nlohmann::ordered_json::parse(Unica(metodo, caminho).Corpo);
    }
};

TEST_F(PatioServico, ListarLeCadaTicketComSeusPadroes)
{
    // Two tickets, two non-objects and an object holding only a null numero. Three tickets are
    // expected back.
    Responder("GET", "/patio", 200, R"([
    {"id": 7, "numero": "A123", "placa": "ABC1D23", "modelo": "Gol", "cor": "Prata",
     "status": "aberto", "is_mensalista": true, "tipo_ticket": "servico",
     "entrada": "2024-05-01T15:00:00Z"},
    {"id": 8, "is_mensalista": "true", "tipo_ticket": "Servico", "entrada": "ontem"},
    "lixo", 42,
    {"numero": null}
  ])");
    const TResultadoPatio r = TPatioService::Listar();
    ASSERT_TRUE(r.Ok) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Mensagem.isEmpty());
    ASSERT_EQ(r.Itens.size(), 3u);

    const TTicketResumo& a = r.Itens[0];
    EXPECT_EQ(a.Id, 7);
    EXPECT_EQ(a.Numero, "A123");
    EXPECT_EQ(a.Placa, "ABC1D23");
    EXPECT_EQ(a.Modelo, "Gol");
    EXPECT_EQ(a.Cor, "Prata");
    EXPECT_EQ(a.Situacao, "aberto");
    EXPECT_TRUE(a.Mensalista);
    EXPECT_TRUE(a.SoServico);
    // The entry is compared in UTC, so the check holds whatever spec the service gives the parsed
    // date.
    EXPECT_EQ(a.Entrada.toUTC(), QDateTime(QDate(2024, 5, 1), QTime(15, 0), QTimeZone::utc()));

    const TTicketResumo& b = r.Itens[1];
    EXPECT_FALSE(b.Mensalista) << "the string \"true\" is not a Boolean";
    EXPECT_FALSE(b.SoServico) << "only the exact text servico marks a wash";
    // "ontem" is not an ISO date, so Entrada must stay invalid rather than fall back to some
    // default time.
    EXPECT_FALSE(b.Entrada.isValid());

    // A missing id reads as 0 and a null numero as empty text, yet the ticket is still kept.
    EXPECT_EQ(r.Itens[2].Id, 0);
    EXPECT_TRUE(r.Itens[2].Numero.isEmpty());
    EXPECT_GE(r.Ms, 0);
}

TEST_F(PatioServico, FalhasDaListaDoPatio)
{
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
        QString Mensagem;
        bool SemConexao, SessaoExpirada;
    };
    const TCaso casos[] = {
        {"objeto no lugar da lista", {200, EnvelopeOk(R"({"itens": []})")},
            "O servidor devolveu o pátio em formato inesperado.", false, false},
        {"sessão expirada", {401, EnvelopeErro("token", "Sessão inválida.")}, "Sessão inválida.", false, true},
        {"erro do servidor", {500, EnvelopeErro("interno", "Falha interna.")}, "Falha interna.", false, false},
        {"erro sem texto", {500, EnvelopeErro("interno", "")}, "Não foi possível carregar o pátio.", false, false},
        {"conexão derrubada", {200, "", {}, true}, "", true, false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // A fresh server per case keeps each scripted reply and request log apart from the others.
        TServidorFalso servidor;
        ApontarClientePara(servidor);
        servidor.Roteirizar("GET", "/patio", c.Resposta);
        const TResultadoPatio r = TPatioService::Listar();
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Itens.empty());
        EXPECT_EQ(r.SemConexao, c.SemConexao);
        EXPECT_EQ(r.SessaoExpirada, c.SessaoExpirada);
        // An empty expected message means any non-empty message passes.
        if (c.Mensagem.isEmpty())
            EXPECT_FALSE(r.Mensagem.isEmpty());
        else
            EXPECT_EQ(r.Mensagem, c.Mensagem);
    }
}

TEST_F(PatioServico, BuscarApertaECodificaOTermo)
{
    Responder("GET", "/patio/buscar", 200, R"([{"id": 1, "status": "cancelado"}])");
    // The term is wrapped in whitespace and contains a control character. The expected query shows
    // both removed, the space sent as %20 and the accented letter percent-encoded.
    const TResultadoPatio r = TPatioService::Buscar(QString::fromUtf8("\t AB Ç\x01 \n"));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Itens.at(0).Situacao, "cancelado");
    EXPECT_EQ(Unica("GET", "/patio/buscar").Consulta, "q=AB%20%C3%87");
}

TEST_F(PatioServico, DetalheMontaOsTrechosDaCobranca)
{
    Responder("GET", "/patio/42", 200, R"({
    "ticket": {"id": 42, "numero": "B7", "placa": "XYZ9A88", "status": "aberto",
               "cpf_cliente": "12345678909", "is_mensalista": false, "is_cortesia": true,
               "entrada": "2024-05-01T12:00:00-03:00"},
    "calculo": {
      "permanencia": {"texto": "1h 30min"},
      "tarifa_aplicada": {"nome_dia": "Quarta-feira"},
      "trechos": [
        {"descricao": "Primeira hora", "valor": 5},
        "ignorado",
        {"descricao": "Uma descrição bem mais longa que quarenta e quatro letras", "valor": 1234.5}
      ],
      "valor_estacionamento": 12.5, "desconto": 1, "valor_produtos": "3.25",
      "valor_servicos": 20, "valor_total": 34.75}})");
    const TTicketDetalhe d = TPatioService::Detalhe(42);
    ASSERT_TRUE(d.Ok) << d.Mensagem.toStdString();
    EXPECT_EQ(d.Id, 42);
    EXPECT_EQ(d.Numero, "B7");
    EXPECT_EQ(d.Documento, "12345678909");
    EXPECT_TRUE(d.Cortesia);
    // An offset of -03:00 at 12:00 is 15:00 in UTC.
    EXPECT_EQ(d.Entrada.toUTC(), QDateTime(QDate(2024, 5, 1), QTime(15, 0), QTimeZone::utc()));
    EXPECT_EQ(d.PermanenciaTexto, "1h 30min");
    EXPECT_EQ(d.TarifaDia, "Quarta-feira");
    ASSERT_EQ(d.Trechos.size(), 2);
    // Each line is the description padded to 44 characters, a space, then the value right-aligned
    // in 10 characters. "Primeira hora" has 13 characters plus 31 spaces, then 1 space, then 10
    // characters, for 55 in all.
    EXPECT_EQ(d.Trechos[0], QString("Primeira hora") + QString(31, ' ') + " " + "   R$ 5,00");
    EXPECT_EQ(d.Trechos[0].size(), 55);
    // A longer description is kept whole. The value follows after one space with thousands and
    // decimal separators as shown, and no padding because it already exceeds 10 characters.
    EXPECT_EQ(d.Trechos[1], QString::fromUtf8("Uma descrição bem mais longa que quarenta e quatro letras R$ 1.234,50"));
    EXPECT_DOUBLE_EQ(d.ValorEstadia, 12.5);
    EXPECT_DOUBLE_EQ(d.Desconto, 1);
    // valor_produtos arrives as the string "3.25" and must still read as 3.25.
    EXPECT_DOUBLE_EQ(d.Produtos, 3.25);
    EXPECT_DOUBLE_EQ(d.Servicos, 20);
    EXPECT_DOUBLE_EQ(d.Total, 34.75);
}

TEST_F(PatioServico, DetalheSemTicketValidoNaoESucesso)
{
    // Four replies lack a usable ticket: id 0, an empty ticket, no ticket key, and an array. Each
    // must fail with the format message and must not count as a connection or session problem.
    const char* respostas[]
        = {R"({"ticket": {"id": 0, "numero": "X"}})", R"({"ticket": {}})", R"({"calculo": {}})", R"([])"};
    for (int id = 1; id <= 4; ++id) {
        SCOPED_TRACE(respostas[id - 1]);
        Responder("GET", "/patio/" + std::to_string(id), 200, respostas[id - 1]);
        const TTicketDetalhe d = TPatioService::Detalhe(id);
        EXPECT_FALSE(d.Ok);
        EXPECT_EQ(d.Mensagem, "O servidor devolveu o ticket em formato inesperado.");
        EXPECT_FALSE(d.SemConexao || d.SessaoExpirada);
        // Numero stays empty even in the first reply, which did give "X", so no partial ticket
        // leaks out of a failed read.
        EXPECT_TRUE(d.Numero.isEmpty());
    }
    // A ticket without a charge block has no segments.
    Responder("GET", "/patio/6", 200, R"({"ticket": {"id": 6}})");
    const TTicketDetalhe d = TPatioService::Detalhe(6);
    EXPECT_TRUE(d.Ok);
    EXPECT_TRUE(d.Trechos.isEmpty());
}

TEST_F(PatioServico, ConsultaDePlacaDistingueNuloDeObjeto)
{
    struct TCaso {
        const char* Placa;
        const char* Dados;
        bool JaNoPatio;
        QString TicketAberto;
        bool Mensalista;
    };
    // A null ja_no_patio means not in the yard, while any object, even an empty one, means in the
    // yard. mensalista counts only when it is an object, so the string "sim" reads as false.
    const TCaso casos[] = {
        {"AAA1A11", R"({"origem": "cadastro", "ja_no_patio": null, "mensalista": null})", false, "", false},
        {"BBB2B22", R"({"ja_no_patio": {}, "mensalista": "sim"})", true, "", false},
        {"CCC3C33", R"({"ja_no_patio": {"numero": "A9"}, "mensalista": {}})", true, "A9", true},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Dados);
        Responder("GET", std::string("/placas/") + c.Placa, 200, c.Dados);
        // The plate is padded with a space and a tab, but the scripted route has the bare plate,
        // so the service must trim it before building the path.
        const TConsultaPlaca r = TPatioService::ConsultarPlaca(QString(" %1\t").arg(c.Placa));
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.JaNoPatio, c.JaNoPatio);
        EXPECT_EQ(r.TicketAberto, c.TicketAberto);
        EXPECT_EQ(r.Mensalista, c.Mensalista);
    }

    // With a mensalista object the nested fields are read, including the other open ticket taken
    // from outro_no_patio.
    Responder("GET", "/placas/QQQ1A11", 200, R"({
    "origem": "consulta", "marca": "VW", "modelo": "Gol", "cor": "Branco",
    "mensalista": {"nome": "Ana", "em_dia": true, "data_fim": "2025-12-31", "limite_veiculos": 2,
                   "outro_no_patio": {"numero": "C3", "placa": "OUT0B00", "dentro": 1}}})");
    const TConsultaPlaca m = TPatioService::ConsultarPlaca("QQQ1A11");
    EXPECT_EQ(m.Origem, "consulta");
    EXPECT_EQ(m.Marca, "VW");
    EXPECT_EQ(m.MensalistaNome, "Ana");
    EXPECT_TRUE(m.MensalistaEmDia);
    EXPECT_EQ(m.MensalistaDataFim, "2025-12-31");
    EXPECT_EQ(m.MensalistaLimite, 2);
    EXPECT_EQ(m.MensalistaOutroTicket, "C3");
    EXPECT_EQ(m.MensalistaOutroPlaca, "OUT0B00");
    EXPECT_EQ(m.MensalistaDentro, 1);

    // A 503 with empty text falls back to the plate-lookup message.
    Recusar("GET", "/placas/ZZZ0Z00", 503, "");
    const TConsultaPlaca f = TPatioService::ConsultarPlaca("ZZZ0Z00");
    EXPECT_FALSE(f.Ok);
    EXPECT_EQ(f.Mensagem, "Não foi possível consultar a placa.");
}

TEST_F(PatioServico, EntradaEnviaOCorpoEmOrdemEContaRepeticaoPeloStatus)
{
    struct TCaso {
        bool SoServico;
        int Status;
        bool Repetido;
        std::string Chaves;
    };
    // Status 201 must yield Repetido false and 200 must yield true. A wash-only entry adds
    // tipo_ticket as the last key.
    const TCaso casos[] = {
        {false, 201, false, "placa,marca,modelo,cor"},
        {true, 200, true, "placa,marca,modelo,cor,tipo_ticket"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Status);
        TServidorFalso servidor;
        ApontarClientePara(servidor);
        servidor.Roteirizar("POST", "/patio", {c.Status, EnvelopeOk(R"({"ticket": {"id": 9, "numero": "A10"},
                                                  "imprimir": "perguntar"})")});
        const TResultadoEntrada r
            = TPatioService::Entrar("ABC1D23", "", QString::fromUtf8("Fusca"), "Azul", "chave-1", c.SoServico);
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.Id, 9);
        EXPECT_EQ(r.Numero, "A10");
        EXPECT_EQ(r.Repetido, c.Repetido);
        EXPECT_EQ(r.Imprimir, "perguntar");

        const auto pedidos = servidor.Requisicoes("POST", "/patio");
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].Cabecalho("Idempotency-Key"), "chave-1");
        const auto corpo = nlohmann::ordered_json::parse(pedidos[0].Corpo);
        std::string chaves;
        // The key names are joined with commas, so the comparison checks both which keys were sent
        // and their order.
        for (const auto& [chave, valor] : corpo.items())
            chaves += (chaves.empty() ? "" : ",") + chave;
        EXPECT_EQ(chaves, c.Chaves);
        EXPECT_EQ(corpo["marca"], "");
        if (c.SoServico) {
            EXPECT_EQ(corpo["tipo_ticket"], "servico");
        }
    }
}

TEST_F(PatioServico, EntradaSemNumeroDoTicketNaoESucesso)
{
    Responder("POST", "/patio", 201, R"({"ticket": {"id": 9}})");
    const TResultadoEntrada r = TPatioService::Entrar("ABC1D23", "", "", "", "k", false);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Mensagem, "O servidor não devolveu o número do ticket. Confira o pátio.");
    EXPECT_FALSE(r.SemConexao || r.SessaoExpirada);
}

TEST_F(PatioServico, FecharEnviaPagamentosEmCentavosECpfSoQuandoHa)
{
    struct TCaso {
        std::vector<TPagamentoSaida> Pagamentos;
        QString Cpf;
        std::string CorpoEsperado;
    };
    // 0.1 + 0.2 must go out as 0.3 and 10.004 as 10.0, so each amount is rounded to cents. The cpf
    // key is sent only when the text is non-empty.
    const TCaso casos[] = {
        {{{1, "Dinheiro", 0.1 + 0.2}, {3, "Pix", 10.004}}, "",
            R"({"pagamentos":[{"forma_pagamento_id":1,"valor":0.3},{"forma_pagamento_id":3,"valor":10.0}]})"},
        {{}, "123.456.789-09", R"({"pagamentos":[],"cpf":"123.456.789-09"})"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.CorpoEsperado);
        TServidorFalso servidor;
        ApontarClientePara(servidor);
        servidor.Roteirizar("POST", "/patio/15/fechar", {200, EnvelopeOk(R"({"ticket": {"id": 15, "numero": "A15"},
                          "calculo": {"valor_total": 8.5}, "troco": 1.8, "repetido": true,
                          "imprimir": "sempre"})")});
        const TResultadoSaida r = TPatioService::Fechar(15, c.Pagamentos, c.Cpf, "chave-2");
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.Numero, "A15");
        EXPECT_DOUBLE_EQ(r.Total, 8.5);
        EXPECT_DOUBLE_EQ(r.Troco, 1.8);
        EXPECT_TRUE(r.Repetido);
        EXPECT_EQ(r.Imprimir, "sempre");
        const auto pedidos = servidor.Requisicoes("POST", "/patio/15/fechar");
        ASSERT_EQ(pedidos.size(), 1u);
        // Comparing parsed values makes spacing and number spelling irrelevant.
        EXPECT_EQ(nlohmann::ordered_json::parse(pedidos[0].Corpo), nlohmann::ordered_json::parse(c.CorpoEsperado));
        EXPECT_EQ(pedidos[0].Cabecalho("Idempotency-Key"), "chave-2");
    }
}

TEST_F(PatioServico, ImpressaoDevolveOsDadosEmAsciiCompacto)
{
    // The reply holds an accented name and a newline inside a string.
    Responder("GET", "/patio/3/impressao", 200, R"({"empresa": "Pátio Central", "linhas": ["a\nb"]})");
    const TResultadoImpressao r = TPatioService::Impressao(3, "saida", true);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.DadosJson, R"({"empresa":"P\u00e1tio Central","linhas":["a\u000ab"]})");
    // reimpressao=1 is appended only when the flag is true. The second call, with false, sends
    // only tipo.
    EXPECT_EQ(Unica("GET", "/patio/3/impressao").Consulta, "tipo=saida&reimpressao=1");

    // An array instead of an object must fail with the receipt-format message.
    Responder("GET", "/patio/4/impressao", 200, "[]");
    const TResultadoImpressao f = TPatioService::Impressao(4, "entrada", false);
    EXPECT_FALSE(f.Ok);
    EXPECT_EQ(f.Mensagem, "O servidor devolveu os dados do comprovante em formato inesperado.");
    EXPECT_EQ(Unica("GET", "/patio/4/impressao").Consulta, "tipo=entrada");
}

TEST_F(PatioServico, FechadosPedeOPeriodoELeOsTickets)
{
    Responder("GET", "/patio/fechados", 200, R"([{"id": 2, "numero": "A2", "is_cortesia": true,
    "entrada": "2025-03-01T10:00:00Z", "saida": "2025-03-01T12:30:00Z", "valor_total": 15.5,
    "formas": "Dinheiro, Pix"}])");
    const TResultadoFechados r = TPatioService::Fechados(QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_TRUE(r.Ok);
    // The period goes out as ISO dates in de and ate.
    EXPECT_EQ(Unica("GET", "/patio/fechados").Consulta, "de=2025-03-01&ate=2025-03-31");
    ASSERT_EQ(r.Itens.size(), 1u);
    EXPECT_TRUE(r.Itens[0].Cortesia);
    // 10:00 to 12:30 is 150 minutes, so both dates must be parsed on the same basis.
    EXPECT_EQ(r.Itens[0].Entrada.secsTo(r.Itens[0].Saida), 150 * 60);
    EXPECT_DOUBLE_EQ(r.Itens[0].Total, 15.5);
    EXPECT_EQ(r.Itens[0].Formas, "Dinheiro, Pix");
}

TEST_F(PatioServico, PagamentosETrocaDeForma)
{
    const std::string pagamentos = R"([{"id": 5, "forma_pagamento_id": 2, "forma": "Pix",
    "valor": 12.5, "pix_integrado": true, "caixa_id": 4, "caixa_fechado": true}])";
    Responder("GET", "/patio/10/pagamentos", 200, pagamentos);
    const TResultadoPagamentos lista = TPatioService::PagamentosTicket(10);
    ASSERT_TRUE(lista.Ok);
    ASSERT_EQ(lista.Pagamentos.size(), 1u);
    const TPagamentoTicket& p = lista.Pagamentos[0];
    EXPECT_EQ(p.Id, 5);
    EXPECT_EQ(p.FormaId, 2);
    EXPECT_EQ(p.Forma, "Pix");
    EXPECT_DOUBLE_EQ(p.Valor, 12.5);
    EXPECT_TRUE(p.PixIntegrado);
    EXPECT_EQ(p.CaixaId, 4);
    EXPECT_TRUE(p.CaixaFechado);

    Responder("PUT", "/patio/10/pagamentos/5/forma", 200, pagamentos);
    // The PUT reply is a payment list read as PagamentosTicket reads it. The body carries the new
    // method id and the note, in that order.
    EXPECT_TRUE(TPatioService::TrocarForma(10, 5, 3, "cliente pediu").Ok);
    EXPECT_EQ(Corpo("PUT", "/patio/10/pagamentos/5/forma").dump(),
        R"({"forma_pagamento_id":3,"observacao":"cliente pediu"})");

    Responder("PUT", "/patio/11/pagamentos/6/forma", 200, "{}");
    // A "{}" reply from the change is not a list, so it must fail with the payments-format
    // message.
    const TResultadoPagamentos f = TPatioService::TrocarForma(11, 6, 3, "");
    EXPECT_FALSE(f.Ok);
    EXPECT_EQ(f.Mensagem, "O servidor devolveu os pagamentos em formato inesperado.");
}

TEST_F(PatioServico, AjusteDeValorSoEnviaFormaPositiva)
{
    struct TCaso {
        int Id, FormaId;
        std::string CorpoEsperado;
    };
    // forma_pagamento_id is sent only when FormaId is positive. 0 and -1 omit it, while 4 adds it
    // as the last key.
    const TCaso casos[] = {
        {20, 0, R"({"valor":19.9,"motivo":"erro","observacao":"obs"})"},
        {21, -1, R"({"valor":19.9,"motivo":"erro","observacao":"obs"})"},
        {22, 4, R"({"valor":19.9,"motivo":"erro","observacao":"obs","forma_pagamento_id":4})"},
    };
    for (const TCaso& c : casos) {
        const std::string rota = "/patio/" + std::to_string(c.Id) + "/valor";
        Responder("PUT", rota, 200, R"({"calculo": {"valor_total": 19.9}})");
        // 19.899999 must go out as 19.9, rounded to cents, while the returned total is read from
        // valor_total.
        const TResultadoAjuste r = TPatioService::AjustarValor(c.Id, 19.899999, "erro", "obs", c.FormaId);
        EXPECT_TRUE(r.Ok);
        EXPECT_DOUBLE_EQ(r.Total, 19.9);
        EXPECT_EQ(Corpo("PUT", rota).dump(), c.CorpoEsperado);
    }
    // A 403 refusal must pass the server's text through unchanged.
    Recusar("PUT", "/patio/23/valor", 403, "Somente o administrador.");
    const TResultadoAjuste f = TPatioService::AjustarValor(23, 1, "", "", 0);
    EXPECT_FALSE(f.Ok);
    EXPECT_EQ(f.Mensagem, "Somente o administrador.");
}

TEST_F(PatioServico, DocumentoVazioRemoveODocumento)
{
    Responder("PUT", "/patio/30/documento", 200, R"({"cpf_cliente": ""})");
    // An empty document is sent as "documento":"" and the empty cpf_cliente is read back into
    // Documento.
    const TResultadoDocumento r = TPatioService::AlterarDocumento(30, "");
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Documento.isEmpty());
    EXPECT_EQ(Corpo("PUT", "/patio/30/documento").dump(), R"({"documento":""})");
}

TEST_F(PatioServico, FormasDePagamento)
{
    Responder("GET", "/formas-pagamento", 200,
        R"([{"id": 1, "nome": "Dinheiro", "tipo": "dinheiro", "permite_troco": true},
                {"id": 2, "nome": "Pix", "tipo": "pix"}])");
    const TResultadoFormas r = TPatioService::FormasPagamento();
    ASSERT_TRUE(r.Ok);
    ASSERT_EQ(r.Formas.size(), 2u);
    EXPECT_TRUE(r.Formas[0].PermiteTroco);
    EXPECT_EQ(r.Formas[1].Tipo, "pix");
    // A missing permite_troco must read as false.
    EXPECT_FALSE(r.Formas[1].PermiteTroco);
}

TEST_F(PatioServico, CatalogoGuardaOsModelosQuandoAsCoresFalham)
{
    Responder("GET", "/modelos", 200, R"(["Gol", 2024, null, "Onix"])");
    Recusar("GET", "/cores", 500, "falhou");
    const TCatalogoVeiculo c = TPatioService::CatalogoVeiculo();
    // Non-string elements are kept as text: 2024 becomes "2024" and null becomes an empty entry.
    EXPECT_EQ(c.Modelos, (QStringList{"Gol", "2024", "", "Onix"}));
    EXPECT_TRUE(c.Cores.isEmpty());
    // The colours request fails, yet the models survive and exactly two requests are sent, one per
    // route.
    EXPECT_EQ(Servidor.Requisicoes().size(), 2u);
}

} // namespace
