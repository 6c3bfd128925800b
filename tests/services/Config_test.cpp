/*
 * Exercises the configuration service: day rates with their copy and simulation, the station,
 * company settings, logo upload, download and removal, the test e-mail and the public lookups.
 * Each test scripts replies on the fake server, calls a static TConfigService operation, and
 * checks the result record. For writes it also checks the JSON body sent, where key order matters.
 * The fixture gives the shared session tokens before each test and clears them after. CorpoEnviado
 * parses the one request made to a route, and Chaves lists an object's keys in order.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "Rvx.Session.h"
#include "Rvx.Svc.Config.h"
#include "ServidorFalso.h"

namespace {

using nlohmann::ordered_json;

class ConfigServico : public ::testing::Test {
protected:
    TServidorFalso Servidor;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
    }
    void TearDown() override { Sessao().Limpar(); }

    void Responder(const std::string& metodo, const std::string& caminho, const std::string& dadosJson)
    {
        Servidor.Roteirizar(metodo, caminho, {200, EnvelopeOk(dadosJson)});
    }
    // Yields a null json unless exactly one request hit the route, so a missing or repeated
    // request fails the comparison.
    ordered_json CorpoEnviado(const std::string& metodo, const std::string& caminho) const
    {
        const auto pedidos = Servidor.Requisicoes(metodo, caminho);
        if (pedidos.size() != 1)
            return ordered_json();
        return ordered_json::parse(pedidos[0].Corpo);
    }
    // ordered_json keeps keys in insertion order, so this reflects the order in which the service
    // wrote them.
    static std::vector<std::string> Chaves(const ordered_json& objeto)
    {
        std::vector<std::string> chaves;
        for (const auto& item : objeto.items())
            chaves.push_back(item.key());
        return chaves;
    }
};

TEST_F(ConfigServico, TarifasLidasComOsPadroesDasChavesAusentes)
{
    // The Tuesday object omits the opening, closing, night-end, 24h, 30-minute and active-hours
    // keys, so those fields show the defaults. The Saturday object sets three of them, showing
    // that sent values win.
    Responder("GET", "/tarifas", R"([
      {"dia_semana": 2, "nome_dia": "Terça", "tolerancia": 10, "tolerancia_ativa": "true", "valor_30min": 4.5,
       "valor_1h": 8, "hora_1_ativa": true, "valor_6h": 3.25, "hora_6_ativa": true, "diaria": 40,
       "diaria_ativa": true, "mensagem_entrada": "Bom dia",
       "tabela_horas": [{"hora": 0, "acumulado": 99}, {"hora": 1, "acumulado": 8}, 5,
                        {"hora": 6, "acumulado": 30}, {"hora": 7, "acumulado": 77}]},
      "nao é objeto",
      {"dia_semana": 6, "hora_abertura": "08:00", "funciona_24h": false, "horas_ativas": 3}
    ])");
    const TResultadoTarifas r = TConfigService::Tarifas();
    ASSERT_TRUE(r.Ok) << r.Mensagem.toStdString();
    ASSERT_EQ(r.Tarifas.size(), 2u) << "elements that are not objects are skipped";
    const TTarifa& terca = r.Tarifas[0];
    EXPECT_EQ(terca.Dia, 2);
    EXPECT_EQ(terca.NomeDia, "Terça");
    EXPECT_EQ(terca.Tolerancia, 10);
    EXPECT_FALSE(terca.ToleranciaAtiva) << "only a JSON boolean counts";
    EXPECT_DOUBLE_EQ(terca.V30, 4.5);
    // valor_Nh lands in Valor[N-1] and hora_N_ativa in Ativa[N-1]: valor_1h 8 → Valor[0], valor_6h
    // 3.25 → Valor[5], and the absent hour 3 leaves Ativa[2] false.
    EXPECT_DOUBLE_EQ(terca.Valor[0], 8);
    EXPECT_TRUE(terca.Ativa[0]);
    EXPECT_DOUBLE_EQ(terca.Valor[5], 3.25);
    EXPECT_TRUE(terca.Ativa[5]);
    EXPECT_FALSE(terca.Ativa[2]);
    EXPECT_DOUBLE_EQ(terca.Diaria, 40);
    EXPECT_EQ(terca.Mensagem, "Bom dia");
    // Each tabela_horas entry for an hour h from 1 to 6 fills Acumulado[h-1]: hour 1 → [0] = 8 and
    // hour 6 → [5] = 30, while the number between them is skipped.
    EXPECT_EQ(terca.Acumulado, (std::array<double, 6>{8, 0, 0, 0, 0, 30})) << "hours 0 and 7 are ignored";
    // Defaults for absent keys: night ends at 06:00, opening is 07:00, closing is 20:00, the lot
    // is open all day, the 30-minute rate is on, and there are 6 active hours.
    EXPECT_EQ(terca.FimNoturno, "06:00");
    EXPECT_EQ(terca.Abertura, "07:00");
    EXPECT_EQ(terca.Fechamento, "20:00");
    EXPECT_TRUE(terca.Funciona24h);
    EXPECT_TRUE(terca.V30Ativo);
    EXPECT_EQ(terca.HorasAtivas, 6);
    const TTarifa& sabado = r.Tarifas[1];
    EXPECT_EQ(sabado.Abertura, "08:00");
    EXPECT_FALSE(sabado.Funciona24h);
    EXPECT_EQ(sabado.HorasAtivas, 3);
}

TEST_F(ConfigServico, TarifasVaziasOuEmFormatoInesperado)
{
    struct TCaso {
        const char* Dados;
        bool Ok;
        const char* Mensagem;
    };
    // An empty list is a success with no rates; an object where a list is expected fails with the
    // format message and no rates.
    const TCaso casos[] = {{"[]", true, ""}, {"{}", false, "O servidor devolveu as tarifas em formato inesperado."}};
    // The fake server serves a route's answers in the order they were scripted.
    for (const TCaso& caso : casos)
        Responder("GET", "/tarifas", caso.Dados);
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Dados);
        const TResultadoTarifas r = TConfigService::Tarifas();
        EXPECT_EQ(r.Ok, caso.Ok);
        EXPECT_EQ(r.Mensagem.toStdString(), caso.Mensagem);
        EXPECT_TRUE(r.Tarifas.empty());
    }
}

TEST_F(ConfigServico, SalvarTarifaManda_oDiaNaRotaEAsChavesNaOrdemDoServidor)
{
    Responder("PUT", "/tarifas/6", "{}");
    TTarifa t;
    t.Dia = 6;
    t.NomeDia = "Sábado";
    t.Tolerancia = 15;
    t.Valor[1] = 7.5;
    t.Ativa[1] = true;
    t.Mensagem = "Feliz sábado";
    ASSERT_TRUE(TConfigService::SalvarTarifa(t).Ok);
    // The day travels in the route, not the body. Valor[1] and Ativa[1] go out as valor_2h and
    // hora_2_ativa, the same N-1 mapping used when reading.
    const ordered_json corpo = CorpoEnviado("PUT", "/tarifas/6");
    const std::vector<std::string> esperadas{"tolerancia", "tolerancia_ativa", "valor_30min", "valor_1h",
        "hora_1_ativa", "valor_2h", "hora_2_ativa", "valor_3h", "hora_3_ativa", "valor_4h", "hora_4_ativa", "valor_5h",
        "hora_5_ativa", "valor_6h", "hora_6_ativa", "valor_30min_ativo", "tolerancia_horas", "funciona_24h",
        "hora_abertura", "hora_fechamento", "diaria", "diaria_ativa", "valor_noturno", "noturno_ativo",
        "hora_fim_noturno", "mensagem_entrada"};
    EXPECT_EQ(Chaves(corpo), esperadas);
    EXPECT_EQ(corpo["tolerancia"], 15);
    EXPECT_EQ(corpo["valor_2h"], 7.5);
    EXPECT_EQ(corpo["hora_2_ativa"], true);
    EXPECT_EQ(corpo["mensagem_entrada"], "Feliz sábado");
}

TEST_F(ConfigServico, CopiarESimular)
{
    Responder("POST", "/tarifas/2/copiar", "[]");
    ASSERT_TRUE(TConfigService::CopiarTarifa(2, {0, 6}).Ok);
    // The target days go as a list under para, in the order given.
    EXPECT_EQ(CorpoEnviado("POST", "/tarifas/2/copiar"), ordered_json::parse(R"({"para": [0, 6]})"));
    const auto copia = Servidor.Requisicoes("POST", "/tarifas/2/copiar");
    EXPECT_FALSE(copia.at(0).TemCabecalho("Idempotency-Key"));

    Responder("POST", "/tarifas/simular", R"({"valor": 20.5, "permanencia": "2h", "entrada": "seg 14:00",
        "saida": "seg 16:00", "trechos": [{"descricao": "1ª hora", "valor": 12.5}, 3,
        {"descricao": "Uma descrição bem comprida que passa das quarenta e seis colunas", "valor": 8}]})");
    const TResultadoSimulacao r = TConfigService::Simular(1, 120, "14:00");
    ASSERT_TRUE(r.Ok);
    EXPECT_DOUBLE_EQ(r.Valor, 20.5);
    EXPECT_EQ(r.Permanencia, "2h");
    EXPECT_EQ(r.Entrada, "seg 14:00");
    EXPECT_EQ(r.Saida, "seg 16:00");
    ASSERT_EQ(r.Trechos.size(), 2u);
    // Each trecho line is the description padded to 46 columns plus the amount right-aligned in 11
    // with a decimal comma. The 7 characters of '1ª hora' + 39 spaces = 46, then '   R$ 12,50' =
    // 11, for 57 in all.
    EXPECT_EQ(r.Trechos[0], QString("1ª hora") + QString(39, ' ') + "   R$ 12,50");
    EXPECT_EQ(r.Trechos[0].size(), 57);
    // A description longer than 46 columns is kept whole, and '    R$ 8,00' still fills 11
    // columns; the number element of trechos is skipped.
    EXPECT_EQ(r.Trechos[1], "Uma descrição bem comprida que passa das quarenta e seis colunas    R$ 8,00");
    EXPECT_EQ(Servidor.Requisicoes("POST", "/tarifas/simular").at(0).Corpo,
        R"({"dia_semana":1,"minutos":120,"hora":"14:00"})");

    TConfigService::Simular(1, 30, "");
    // An empty hora leaves its key out of the body instead of sending an empty string.
    EXPECT_EQ(Servidor.Requisicoes("POST", "/tarifas/simular").at(1).Corpo, R"({"dia_semana":1,"minutos":30})");
}

TEST_F(ConfigServico, EstacaoLidaESalva)
{
    Responder("GET", "/estacao", R"({"apelido": "Caixa 1", "impressora_ticket": "EPSON"})");
    const TResultadoEstacao r = TConfigService::Estacao();
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Estacao.Apelido, "Caixa 1");
    EXPECT_EQ(r.Estacao.Impressora, "EPSON");
    // papel is absent from the reply, so the paper width defaults to 80.
    EXPECT_EQ(r.Estacao.Papel, "80");

    Responder("PUT", "/estacao", "{}");
    // The three braced values fill apelido, impressora_ticket and papel in that order, and the
    // empty printer is still sent.
    ASSERT_TRUE(TConfigService::SalvarEstacao({"Saída", "", "58"}).Ok);
    EXPECT_EQ(CorpoEnviado("PUT", "/estacao"),
        ordered_json::parse(R"({"apelido":"Saída","impressora_ticket":"","papel":"58"})"));
}

TEST_F(ConfigServico, EmpresaLidaComPadroesEAsChavesQueSoOServidorEscreve)
{
    Servidor.Roteirizar("GET", "/configuracoes", {200, EnvelopeOk(R"({"razao_social": "Pátio Ltda", "vagas_total": 40,
        "consulta_placa_online": true, "tem_smtp_senha": true, "tem_logo": true, "logo_mime": "image/png",
        "logo_bytes": 2048, "logo_tamanho": "200 x 100", "email_contabilidade": "c@x.com.br"})")});
    // The second reply is a 500 error envelope with an empty message, so the generic fallback text
    // is used.
    Servidor.Roteirizar("GET", "/configuracoes", {500, EnvelopeErro("x", "")});
    const TResultadoEmpresa r = TConfigService::Empresa();
    ASSERT_TRUE(r.Ok);
    const TEmpresaCfg& e = r.Empresa;
    EXPECT_EQ(e.RazaoSocial, "Pátio Ltda");
    EXPECT_EQ(e.Vagas, 40);
    EXPECT_TRUE(e.ConsultaPlaca);
    EXPECT_TRUE(e.TemSmtpSenha);
    EXPECT_TRUE(e.TemLogo);
    EXPECT_EQ(e.LogoMime, "image/png");
    EXPECT_EQ(e.LogoBytes, 2048);
    EXPECT_EQ(e.LogoTamanho, "200 x 100");
    EXPECT_EQ(e.ContabEmail, "c@x.com.br");
    // Printing and SMTP options absent from the reply take defaults, such as port 587 with SSL on.
    EXPECT_TRUE(e.LogoCupom);
    EXPECT_EQ(e.ImpAvulsoEntrada, "sempre");
    EXPECT_EQ(e.ImpAvulsoSaida, "perguntar");
    EXPECT_EQ(e.ImpMensalistaEntrada, "sempre");
    EXPECT_EQ(e.ImpMensalistaSaida, "perguntar");
    EXPECT_EQ(e.ImpFechamentoCaixa, "resumido");
    EXPECT_EQ(e.SmtpPorta, 587);
    EXPECT_TRUE(e.SmtpSsl);

    const TResultadoEmpresa falha = TConfigService::Empresa();
    EXPECT_FALSE(falha.Ok);
    EXPECT_EQ(falha.Mensagem, "Não foi possível concluir. Tente de novo.");
    EXPECT_TRUE(falha.Empresa.ImpAvulsoEntrada.isEmpty()) << "a failed call gives an empty record";
}

TEST_F(ConfigServico, SalvarEmpresaMandaASenhaSoQuandoNaoEmBranco)
{
    const std::vector<std::string> esperadas{"razao_social", "nome_fantasia", "cpf_cnpj", "logradouro", "numero",
        "complemento", "bairro", "cidade", "estado", "cep", "telefone", "whatsapp", "email", "vagas_total",
        "exigir_caixa_aberto", "flg_cod_barras", "flg_qr_code", "flg_msg_rodape", "flg_logo_cupom",
        "imp_avulso_entrada", "imp_avulso_saida", "imp_mensalista_entrada", "imp_mensalista_saida",
        "imp_fechamento_caixa", "email_contabilidade", "responsavel_contabilidade", "telefone_contabilidade",
        "smtp_host", "smtp_porta", "smtp_usuario", "smtp_ssl"};
    struct TCaso {
        const char* Senha;
        bool Manda;
    };
    // A single scripted reply serves all three saves. smtp_senha is appended after the fixed keys
    // only when the password has a non-blank character; empty and whitespace-only passwords leave
    // it out.
    Responder("PUT", "/configuracoes", "{}");
    int enviados = 0;
    for (const TCaso& caso : {TCaso{"", false}, TCaso{"   ", false}, TCaso{" s3nha ", true}}) {
        SCOPED_TRACE(caso.Senha);
        TEmpresaCfg e;
        e.Vagas = 12;
        e.SmtpPorta = 465;
        e.SmtpSenha = caso.Senha;
        ASSERT_TRUE(TConfigService::SalvarEmpresa(e).Ok);
        // enviados counts the saves so far, picking this iteration's request on the shared route.
        const ordered_json corpo
            = ordered_json::parse(Servidor.Requisicoes("PUT", "/configuracoes").at(enviados++).Corpo);
        std::vector<std::string> chaves = esperadas;
        if (caso.Manda)
            chaves.push_back("smtp_senha");
        EXPECT_EQ(Chaves(corpo), chaves);
        EXPECT_EQ(corpo["vagas_total"], 12);
        EXPECT_EQ(corpo["smtp_porta"], 465);
        if (caso.Manda) {
            EXPECT_EQ(corpo["smtp_senha"], caso.Senha) << "sent as typed, blanks included";
        }
    }
}

TEST_F(ConfigServico, LogoEnviadaEmBase64EmLinhasDe76)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("logo.png");
    QByteArray bytes;
    // 200 bytes encode to ceil(200/3) × 4 = 268 Base64 characters, which split into lines of 76,
    // 76, 76 and 40 joined by CRLF, hence four lines.
    for (int i = 0; i < 200; ++i)
        bytes.append(char(i));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(bytes);
    arquivo.close();

    Responder("POST", "/configuracoes/logo", "{}");
    ASSERT_TRUE(TConfigService::EnviarLogo(caminho).Ok);
    const std::string base64 = CorpoEnviado("POST", "/configuracoes/logo")["arquivo"];
    const QString texto = QString::fromStdString(base64);
    const QStringList linhas = texto.split("\r\n");
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0].size(), 76);
    EXPECT_EQ(linhas[2].size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(linhas.join("").toLatin1()), bytes);

    // The file is checked locally first, and a missing one gets its own message.
    const TResultadoBase ausente = TConfigService::EnviarLogo(pasta.filePath("nao-existe.png"));
    EXPECT_FALSE(ausente.Ok);
    EXPECT_EQ(ausente.Mensagem, "Arquivo de imagem não encontrado.");
    EXPECT_EQ(Servidor.Requisicoes("POST", "/configuracoes/logo").size(), 1u) << "no request for a missing file";
}

TEST_F(ConfigServico, LogoBaixadaOuRecusada)
{
    struct TCaso {
        int Status;
        const char* Corpo;
        bool Ok;
        const char* Mensagem;
    };
    const TCaso casos[]
        = {{200, "\x89PNG-bytes", true, ""}, {404, R"({"ok":false})", false, "Arquivo não encontrado no servidor."},
            {500, R"({"ok":false})", false, "Não foi possível baixar o arquivo."}};
    for (const TCaso& caso : casos) {
        // Only the successful reply is typed as an image; the failures carry a JSON body, which
        // must not reach the stream.
        TRespostaFalsa resposta{caso.Status, caso.Corpo};
        resposta.TipoConteudo = caso.Ok ? "image/png" : "application/json";
        Servidor.Roteirizar("GET", "/configuracoes/logo", resposta);
    }
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Status);
        QBuffer destino;
        destino.open(QIODevice::WriteOnly);
        const TResultadoBase r = TConfigService::BaixarLogo(destino);
        EXPECT_EQ(r.Ok, caso.Ok);
        EXPECT_EQ(r.Mensagem.toStdString(), caso.Mensagem);
        EXPECT_EQ(destino.data(), caso.Ok ? QByteArray(caso.Corpo) : QByteArray()) << "no error page in the stream";
    }
    // Removal is a DELETE answered with an ok envelope holding no data.
    Servidor.Roteirizar("DELETE", "/configuracoes/logo", {200, EnvelopeOk()});
    EXPECT_TRUE(TConfigService::RemoverLogo().Ok);
}

TEST_F(ConfigServico, EmailDeTesteEConsultas)
{
    Responder("POST", "/configuracoes/email-teste", R"({"destino": "c@x.com.br"})");
    // A blank destination is not sent, leaving an empty body, and the address comes back from the
    // reply; a non-blank one is trimmed before sending. The one scripted reply serves both calls.
    EXPECT_EQ(TConfigService::TestarEmail("  ").Destino, "c@x.com.br");
    EXPECT_EQ(TConfigService::TestarEmail(" outra@x.com ").Ok, true);
    const auto pedidos = Servidor.Requisicoes("POST", "/configuracoes/email-teste");
    EXPECT_EQ(pedidos.at(0).Corpo, "{}");
    EXPECT_EQ(pedidos.at(1).Corpo, R"({"destino":"outra@x.com"})");

    Responder("GET", "/consultas/cnpj/11222333000181", R"({"razao_social": "ACME", "situacao": "BAIXADA",
        "cep": "01001000", "email": "a@acme.com"})");
    const TResultadoConsulta cnpj = TConfigService::ConsultarCnpj("11222333000181");
    ASSERT_TRUE(cnpj.Ok);
    EXPECT_EQ(cnpj.Dados.Razao, "ACME");
    EXPECT_EQ(cnpj.Dados.Situacao, "BAIXADA");
    EXPECT_EQ(cnpj.Dados.Cep, "01001000");
    EXPECT_EQ(cnpj.Dados.Email, "a@acme.com");

    Servidor.Roteirizar("GET", "/consultas/cep/01001000", {503, EnvelopeErro("x", "Consulta indisponível.")});
    // A failed lookup uses the server's message and leaves the record empty.
    const TResultadoConsulta cep = TConfigService::ConsultarCep("01001000");
    EXPECT_FALSE(cep.Ok);
    EXPECT_EQ(cep.Mensagem, "Consulta indisponível.");
    EXPECT_TRUE(cep.Dados.Cidade.isEmpty());
}

} // namespace
