// Monthly customers over real HTTP against the in-process server: the record, its plates, the
// contract's situation, fees into the drawer, and their cars at the gate. The test clock starts on
// 2027-01-15 (UTC).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "Mensalistas.h"
#include "ServidorTeste.h"

using nlohmann::json;

namespace {
// Percent-encodes every byte except ASCII letters and digits, as %XX in upper case, byte by byte,
// so "qwe-1" becomes "qwe%2D1" and each byte of an accented letter gets its own escape.
std::string ParaUrl(const std::string& texto)
{
    std::string saida;
    for (unsigned char c : texto) {
        // Room for '%', two hex digits and the terminator.
        char codigo[4];
        std::snprintf(codigo, sizeof codigo, "%%%02X", c);
        saida += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(codigo);
    }
    return saida;
}

// The test clock's date, so contracts ending on this day end today.
const std::string DataDeHoje = "2027-01-15";

class Mensalistas : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        // The same tariff on all seven days, so no case depends on which weekday the clock falls
        // on.
        const json tarifa{{"valor_30min", 5}, {"valor_1h", 10}, {"hora_1_ativa", true}, {"tolerancia_ativa", false}};
        for (int d = 0; d < 7; ++d)
            ASSERT_EQ(S.Put("/tarifas/" + std::to_string(d), tarifa, A()).Status, 200);
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    // Takes the headers by value and adds the key to the copy, so A() and O() stay free of keys.
    static TCabecalhos ComChave(TCabecalhos c, const std::string& chave)
    {
        c.emplace("Idempotency-Key", chave);
        return c;
    }
    static std::string Rota(int64_t id, const std::string& resto = "")
    {
        return "/mensalistas/" + std::to_string(id) + resto;
    }

    // A customer as the record dialog sends it: due on the 10th, R$ 250,00, no limit of cars.
    static json Ficha(const std::string& nome, const std::string& validoAte = "2027-01-31")
    {
        json f{{"nome", nome}, {"cpf_cnpj", ""}, {"telefone", ""}, {"whatsapp", ""}, {"email", ""},
            {"valor_mensalidade", 250.0}, {"dia_vencimento", 10}};
        if (!validoAte.empty())
            f["valido_ate"] = validoAte;
        f["observacao"] = "";
        f["varios_veiculos"] = true;
        f["limite_veiculos"] = 0;
        return f;
    }
    int64_t Criar(const json& f)
    {
        const auto r = S.Post("/mensalistas", f, A());
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        // If creation fails, the id read here is 0 after the failure has been recorded.
        return r.Corpo["data"].value("id", int64_t{0});
    }
    TResultadoHttp Placa(int64_t id, const std::string& placa)
    {
        return S.Post(Rota(id, "/veiculos"), json{{"placa", placa}, {"modelo", "Onix"}, {"cor", "Prata"}}, A());
    }
    json Entrar(const std::string& placa)
    {
        const auto r
            = S.Post("/patio", json{{"placa", placa}, {"marca", ""}, {"modelo", "Onix"}, {"cor", "Prata"}}, O());
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"]["ticket"];
    }
    // The plate lookup's monthly-customer block; it is null when the plate belongs to no active
    // contract.
    json Portaria(const std::string& placa) { return S.Get("/placas/" + placa, O()).Corpo["data"]["mensalista"]; }
    int64_t FormaDo(const std::string& tipo)
    {
        const auto formas = S.Get("/formas-pagamento", O());
        for (const auto& f : formas.Corpo["data"])
            if (f["tipo"] == tipo)
                return f["id"];
        // A missing type fails the test and returns 0, which no method has.
        ADD_FAILURE() << tipo;
        return 0;
    }
    json Mensalidade(const std::string& competencia, double valor, const std::string& tipo = "dinheiro")
    {
        return {{"competencia", competencia}, {"valor", valor}, {"forma_pagamento_id", FormaDo(tipo)}};
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin, Operador;
};
} // namespace

TEST_F(Mensalistas, SituacaoNasDivisasEOQueAPortariaFazDela)
{
    struct TCaso {
        const char* Nome;
        std::string ValidoAte;
        bool Ativo;
        const char* Situacao;
        const char* NaPortaria; // "em dia", "vencido" or "nada" (no block: not a monthly customer)
    };
    // On 2027-01-15: an end date from today to five days ahead is "vencendo", six days or more or
    // no end date is "em_dia", yesterday is "vencido", and an inactive contract is "inativo"
    // whatever its date.
    const std::vector<TCaso> casos{
        {"vence hoje", DataDeHoje, true, "vencendo", "em dia"},
        {"venceu ontem", "2027-01-14", true, "vencido", "vencido"},
        {"vence em cinco dias", "2027-01-20", true, "vencendo", "em dia"},
        {"vence em seis dias", "2027-01-21", true, "em_dia", "em dia"},
        {"sem data de fim", "", true, "em_dia", "em dia"},
        {"inativo com validade", "2027-06-30", false, "inativo", "nada"},
    };
    int n = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        json f = Ficha(caso.Nome, caso.ValidoAte);
        f["ativo"] = caso.Ativo;
        const int64_t id = Criar(f);
        // A new plate for each case (SIT1000, SIT1001, …), so no plate is held by two contracts.
        const std::string p = "SIT" + std::to_string(1000 + n++);
        ASSERT_EQ(Placa(id, p).Status, 200);
        const auto detalhe = S.Get(Rota(id), O());
        ASSERT_EQ(detalhe.Status, 200);
        EXPECT_EQ(detalhe.Corpo["data"]["situacao"], caso.Situacao);
        // The detail lists the plates as a single string; with one plate it is that plate.
        EXPECT_EQ(detalhe.Corpo["data"]["placas"], p);

        const auto consulta = S.Get("/placas/" + p, O()).Corpo["data"];
        const json bloco = consulta["mensalista"];
        // For an active contract, the lookup fills the model from the plate's record (Onix); for
        // an inactive one it gives nothing.
        EXPECT_EQ(consulta["modelo"], caso.Ativo ? "Onix" : "") << "o carro de um contrato ativo vem do cadastro";
        const json ticket = Entrar(p);
        if (std::string(caso.NaPortaria) == "nada") {
            EXPECT_TRUE(bloco.is_null()) << bloco;
            EXPECT_FALSE(ticket["is_mensalista"].get<bool>());
            continue;
        }
        ASSERT_TRUE(bloco.is_object());
        EXPECT_EQ(bloco["nome"], caso.Nome);
        const bool emDia = std::string(caso.NaPortaria) == "em dia";
        EXPECT_EQ(bloco["em_dia"], emDia);
        EXPECT_EQ(bloco["data_fim"], caso.ValidoAte.empty() ? json() : json(caso.ValidoAte));
        EXPECT_TRUE(bloco["outro_no_patio"].is_null());
        // An expired contract's car enters as an ordinary customer, even though the gate still
        // shows its block.
        EXPECT_EQ(ticket["is_mensalista"], emDia) << "vencido entra como avulso";
    }
    const auto lista = S.Get("/mensalistas", O());
    ASSERT_EQ(lista.Status, 200);
    // The list includes every contract, the inactive one as well.
    EXPECT_EQ(lista.Corpo["data"].size(), casos.size());
}

TEST_F(Mensalistas, MensalidadeEstendeUmaVezRepeticaoRegistraUmaVezECaixaSoma)
{
    // Opened with 50, which counts toward the cash expected at closing.
    ASSERT_EQ(S.Post("/caixa/abrir", json{{"valor_abertura", 50}}, O()).Status, 201);
    const int64_t id = Criar(Ficha("Ana Souza", "2027-01-31"));

    // The February fee on a contract due on the 10th extends it to the due day of the month after:
    // 2027-03-10.
    const auto primeira = S.Post(Rota(id, "/pagamentos"), Mensalidade("2027-02", 250), ComChave(O(), "mens-1"));
    ASSERT_EQ(primeira.Status, 200) << primeira.Bruto;
    EXPECT_EQ(primeira.Corpo["data"]["valido_ate"], "2027-03-10") << "até o vencimento do mês seguinte";
    ASSERT_EQ(primeira.Corpo["data"]["pagamentos"].size(), 1u);
    EXPECT_EQ(primeira.Corpo["data"]["pagamentos"][0]["competencia"], "2027-02");
    EXPECT_EQ(primeira.Corpo["data"]["pagamentos"][0]["forma"], "Dinheiro");

    // The reply was lost and the client sends the same receipt again under its key.
    const auto repeticao = S.Post(Rota(id, "/pagamentos"), Mensalidade("2027-02", 250), ComChave(O(), "mens-1"));
    ASSERT_EQ(repeticao.Status, 200);
    EXPECT_TRUE(repeticao.Corpo["data"].value("repetido", false));
    const auto detalhe = S.Get(Rota(id), O());
    EXPECT_EQ(detalhe.Corpo["data"]["pagamentos"].size(), 1u);
    EXPECT_EQ(detalhe.Corpo["data"]["valido_ate"], "2027-03-10");

    // A new click on the same month without a key is refused unless asked for on purpose.
    const auto segunda = S.Post(Rota(id, "/pagamentos"), Mensalidade("2027-02", 250), O());
    EXPECT_EQ(segunda.Status, 409);
    EXPECT_EQ(segunda.Corpo["erro"]["codigo"], "competencia_recebida");
    EXPECT_EQ(segunda.Corpo["erro"]["mensagem"],
        "A mensalidade de 02/2027 já foi recebida. Para receber de novo a mesma competência, confirme o "
        "recebimento repetido.");
    // The repeat flag lets the same month be received again, here 100 by Pix: a second payment is
    // recorded, but the date does not move.
    json proposital = Mensalidade("2027-02", 100, "pix");
    proposital["repetir_competencia"] = true;
    const auto terceira = S.Post(Rota(id, "/pagamentos"), proposital, O());
    ASSERT_EQ(terceira.Status, 200) << terceira.Bruto;
    EXPECT_EQ(terceira.Corpo["data"]["pagamentos"].size(), 2u);
    EXPECT_EQ(terceira.Corpo["data"]["valido_ate"], "2027-03-10") << "o mesmo mês não estende de novo";

    // The drawer adds the fees up like ticket payments, by method, and its closing counts them.
    const auto caixa = S.Get("/caixa/atual", O()).Corpo["data"];
    // Entries are 250 + 100 = 350; expected cash is the opening 50 plus the 250 cash fee = 300,
    // since the Pix payment is not cash.
    EXPECT_DOUBLE_EQ(caixa["resumo"]["entradas"].get<double>(), 350);
    EXPECT_DOUBLE_EQ(caixa["resumo"]["esperado_dinheiro"].get<double>(), 300);
    ASSERT_EQ(caixa["resumo"]["por_forma"].size(), 2u);
    EXPECT_EQ(caixa["resumo"]["por_forma"][0], (json{{"forma", "Dinheiro"}, {"total", 250.0}}));
    ASSERT_EQ(caixa["movimentos"].size(), 2u);
    EXPECT_EQ(caixa["movimentos"][0]["descricao"], "Mensalidade 02/2027 Ana Souza - Dinheiro");
    // Declaring exactly the expected 300 leaves a difference of 0.
    const auto fechamento = S.Post("/caixa/" + std::to_string(caixa["id"].get<int64_t>()) + "/fechar",
        json{{"valor_informado", 300}, {"observacao", ""}}, O());
    ASSERT_EQ(fechamento.Status, 200) << fechamento.Bruto;
    EXPECT_DOUBLE_EQ(fechamento.Corpo["data"]["diferenca"].get<double>(), 0);
}

TEST_F(Mensalistas, MensalidadeRecusada)
{
    const int64_t id = Criar(Ficha("Bruno"));
    json inativo = Ficha("Carla");
    inativo["ativo"] = false;
    const int64_t idInativo = Criar(inativo);
    struct TCaso {
        const char* Nome;
        int64_t Id;
        json Corpo;
        int Status;
        const char* Mensagem;
    };
    json formaDesconhecida = Mensalidade("2027-02", 250);
    formaDesconhecida["forma_pagamento_id"] = 9999;
    const std::vector<TCaso> casos{
        {"mes 13", id, Mensalidade("2027-13", 250), 422, "Informe a competência no formato aaaa-mm."},
        {"competencia com barra", id, Mensalidade("02/2027", 250), 422, "Informe a competência no formato aaaa-mm."},
        {"valor zero", id, Mensalidade("2027-02", 0), 422, "Informe o valor recebido."},
        {"forma desconhecida", id, formaDesconhecida, 422, "Forma de pagamento não encontrada."},
        {"contrato inativo", idInativo, Mensalidade("2027-02", 250), 409,
            "Este mensalista está inativo. Reative o contrato antes de receber."},
        {"mensalista inexistente", 999999, Mensalidade("2027-02", 250), 404, "Mensalista não encontrado."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const auto r = S.Post(Rota(caso.Id, "/pagamentos"), caso.Corpo, O());
        EXPECT_EQ(r.Status, caso.Status) << r.Bruto;
        EXPECT_EQ(r.Corpo["erro"]["mensagem"], caso.Mensagem);
    }
    // Where the company wants every payment in an open drawer, a fee is no exception.
    ASSERT_EQ(S.Put("/configuracoes", json{{"exigir_caixa_aberto", true}}, A()).Status, 200);
    const auto semCaixa = S.Post(Rota(id, "/pagamentos"), Mensalidade("2027-02", 250), O());
    EXPECT_EQ(semCaixa.Status, 409) << semCaixa.Bruto;
    EXPECT_EQ(semCaixa.Corpo["erro"]["mensagem"], "Abra o caixa antes de receber a mensalidade.");
    EXPECT_EQ(S.Get(Rota(id), O()).Corpo["data"]["pagamentos"].size(), 0u);
    EXPECT_EQ(S.Get(Rota(id), O()).Corpo["data"]["valido_ate"], "2027-01-31");
}

TEST(Mensalidade, ValidadeSoAvancaNuncaEncurta)
{
    struct TCaso {
        const char* Antes;
        int64_t DiaVencimento;
        const char* Competencia;
        std::optional<std::string> Depois;
    };
    // The new date is the due day of the month after the competence, unless the current date is
    // already later: 2026-11 gives 2026-12-10, which is before 2027-12-10, so the date stays. With
    // day 31, January gives February 28; an empty date stays empty; month 13 gives no result.
    const std::vector<TCaso> casos{
        {"2027-01-31", 10, "2027-02", "2027-03-10"},
        {"2027-03-09", 10, "2027-02", "2027-03-10"},
        {"2027-03-10", 10, "2027-02", "2027-03-10"},
        {"2027-05-10", 10, "2027-02", "2027-05-10"}, // an earlier month paid late
        {"2027-12-10", 10, "2026-11", "2027-12-10"},
        {"2027-01-31", 31, "2027-01", "2027-02-28"}, // every month has a 28th
        {"", 10, "2027-02", ""}, // no end date stays none
        {"2027-01-31", 10, "2027-13", std::nullopt},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Antes) + " + " + caso.Competencia);
        TMensalista m;
        m.ValidoAte = caso.Antes;
        m.DiaVencimento = caso.DiaVencimento;
        EXPECT_EQ(ValidadeAposMensalidade(m, caso.Competencia), caso.Depois);
    }
}

TEST_F(Mensalistas, UmaPlacaFicaEmUmSoContratoAtivo)
{
    const int64_t ana = Criar(Ficha("Ana"));
    const int64_t bia = Criar(Ficha("Bia"));
    // Sent in lower case with a hyphen, the plate is stored as ABC1D23.
    const auto primeira = Placa(ana, "abc-1d23");
    ASSERT_EQ(primeira.Status, 200) << primeira.Bruto;
    EXPECT_EQ(primeira.Corpo["data"]["veiculos"][0]["placa"], "ABC1D23") << "placa normalizada como na entrada";

    const auto deOutro = Placa(bia, "ABC1D23");
    EXPECT_EQ(deOutro.Status, 409);
    EXPECT_EQ(deOutro.Corpo["erro"]["mensagem"], "A placa ABC1D23 já é do mensalista Ana.");
    // "ABC 1D23" normalises to the plate Ana already holds, so the reply names this contract
    // rather than another one.
    const auto repetida = Placa(ana, "ABC 1D23");
    EXPECT_EQ(repetida.Status, 409);
    EXPECT_EQ(repetida.Corpo["erro"]["mensagem"], "Esta placa já está neste mensalista.");
    EXPECT_EQ(Placa(ana, "AB-1").Status, 422) << "placa curta demais";

    // Ana's contract ends: the plate is free for Bia, and Ana cannot come back holding it.
    json fim = Ficha("Ana");
    fim["ativo"] = false;
    // Deactivating Ana frees the plate; Bia takes it, and reactivating Ana is refused because of
    // it, leaving her inactive.
    ASSERT_EQ(S.Put(Rota(ana), fim, A()).Status, 200);
    ASSERT_EQ(Placa(bia, "ABC1D23").Status, 200);
    EXPECT_EQ(Portaria("ABC1D23")["nome"], "Bia");
    fim["ativo"] = true;
    const auto volta = S.Put(Rota(ana), fim, A());
    EXPECT_EQ(volta.Status, 409);
    EXPECT_EQ(volta.Corpo["erro"]["mensagem"], "A placa ABC1D23 já é do mensalista Bia.");
    EXPECT_EQ(S.Get(Rota(ana), A()).Corpo["data"]["ativo"], false);

    // Removing the plate from Bia frees it again.
    const int64_t veiculoDaBia = S.Get(Rota(bia), A()).Corpo["data"]["veiculos"][0]["id"];
    // After the plate is removed from Bia, Ana can be reactivated, and removing the same vehicle
    // again gives 404.
    const auto removida = S.Delete(Rota(bia, "/veiculos/" + std::to_string(veiculoDaBia)), A());
    ASSERT_EQ(removida.Status, 200) << removida.Bruto;
    EXPECT_TRUE(removida.Corpo["data"]["veiculos"].empty());
    EXPECT_EQ(S.Put(Rota(ana), fim, A()).Status, 200);
    EXPECT_EQ(S.Delete(Rota(bia, "/veiculos/" + std::to_string(veiculoDaBia)), A()).Status, 404);
}

TEST_F(Mensalistas, LimiteDeCarrosNoPatioOExcedenteEntraComoAvulso)
{
    struct TCaso {
        const char* Nome;
        bool Varios;
        int Limite;
        std::vector<bool> Mensalista; // each car entering in turn: under the contract or ordinary
        int LimiteNaPortaria;
    };
    // A single-car contract shows a limit of 1 and lets only the first car in under the contract;
    // a limit of 2 lets two in; 0 means no limit and is shown as 0.
    const std::vector<TCaso> casos{
        {"um carro por vez", false, 0, {true, false}, 1},
        {"dois ao mesmo tempo", true, 2, {true, true, false}, 2},
        {"sem limite", true, 0, {true, true, true}, 0},
    };
    int n = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        json f = Ficha(caso.Nome);
        f["varios_veiculos"] = caso.Varios;
        f["limite_veiculos"] = caso.Limite;
        const int64_t id = Criar(f);
        std::vector<std::string> placas;
        for (size_t i = 0; i < caso.Mensalista.size(); ++i) {
            placas.push_back("LIM" + std::to_string(1000 + n++));
            ASSERT_EQ(Placa(id, placas.back()).Status, 200);
        }
        std::string primeiroNumero;
        for (size_t i = 0; i < placas.size(); ++i) {
            SCOPED_TRACE(placas[i]);
            const json bloco = Portaria(placas[i]);
            EXPECT_EQ(bloco["em_dia"], true);
            EXPECT_EQ(bloco["limite_veiculos"], caso.LimiteNaPortaria);
            if (caso.Mensalista[i])
                EXPECT_TRUE(bloco["outro_no_patio"].is_null()) << bloco;
            else {
                // A car over the limit sees the first car's plate and ticket number, and how many
                // of the contract's cars are inside, which is i because every earlier car is still
                // parked.
                EXPECT_EQ(bloco["outro_no_patio"]["placa"], placas[0]);
                EXPECT_EQ(bloco["outro_no_patio"]["numero"], primeiroNumero);
                EXPECT_EQ(bloco["outro_no_patio"]["dentro"], i);
            }
            const json ticket = Entrar(placas[i]);
            // The first ticket's number is kept for the later cars' checks.
            if (i == 0)
                primeiroNumero = ticket["numero"];
            EXPECT_EQ(ticket["is_mensalista"], caso.Mensalista[i]);
        }
    }
}

TEST_F(Mensalistas, CarroDoContratoSaiSemPagarEstacionamentoOExcedentePaga)
{
    json f = Ficha("Davi");
    f["varios_veiculos"] = false;
    const int64_t id = Criar(f);
    ASSERT_EQ(Placa(id, "DAV1A11").Status, 200);
    ASSERT_EQ(Placa(id, "DAV2B22").Status, 200);
    const int64_t doContrato = Entrar("DAV1A11")["id"];
    const int64_t excedente = Entrar("DAV2B22")["id"];
    // After 50 minutes on the clock, both users sign in again, so the requests that follow carry
    // new tokens.
    S.Relogio.Avancar(50 * 60);
    Admin = S.Entrar(Alfa.Chave, Alfa.Login, "nova-senha")["access_token"];
    Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];

    const auto detalhe = S.Get("/patio/" + std::to_string(doContrato), O());
    // The contract's car is charged nothing, so it closes with no payments.
    EXPECT_DOUBLE_EQ(detalhe.Corpo["data"]["calculo"]["valor_total"].get<double>(), 0);
    const auto saida
        = S.Post("/patio/" + std::to_string(doContrato) + "/fechar", json{{"pagamentos", json::array()}}, O());
    ASSERT_EQ(saida.Status, 200) << saida.Bruto;
    EXPECT_DOUBLE_EQ(saida.Corpo["data"]["calculo"]["valor_total"].get<double>(), 0);

    const auto semPagar
        = S.Post("/patio/" + std::to_string(excedente) + "/fechar", json{{"pagamentos", json::array()}}, O());
    // The second car entered as an ordinary customer, so closing it with no payments is refused
    // with 422.
    EXPECT_EQ(semPagar.Status, 422) << "o segundo carro entrou como avulso e paga";
    // With the first car gone, the second plate would now enter under the contract.
    EXPECT_TRUE(Portaria("DAV2B22")["outro_no_patio"].is_null());
}

TEST_F(Mensalistas, PutDoRegistroInteiroSemValidoAteApagaADataDeFim)
{
    // Created with yesterday as its end date, so it starts as "vencido".
    const int64_t id = Criar(Ficha("Eva", "2027-01-14"));
    EXPECT_EQ(S.Get(Rota(id), A()).Corpo["data"]["situacao"], "vencido");
    json semFim = Ficha("Eva Lima", "");
    semFim["ativo"] = true;
    // The whole record is replaced, and leaving out valido_ate clears the end date, which makes
    // the contract "em_dia".
    const auto r = S.Put(Rota(id), semFim, A());
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    EXPECT_TRUE(r.Corpo["data"]["valido_ate"].is_null());
    EXPECT_EQ(r.Corpo["data"]["situacao"], "em_dia");
    EXPECT_EQ(S.Get(Rota(id), A()).Corpo["data"]["nome"], "Eva Lima");
}

TEST_F(Mensalistas, FichaRecusada)
{
    struct TCaso {
        const char* Nome;
        const char* Campo;
        json Valor;
        const char* Mensagem;
    };
    // The due day must be from 1 to 28, the date must exist and be in aaaa-mm-dd form, and the car
    // limit must be 0 or from 2 to 99.
    const std::vector<TCaso> casos{
        {"nome em branco", "nome", "   ", "Informe o nome."},
        {"dia zero", "dia_vencimento", 0, "O dia de vencimento deve ficar entre 1 e 28."},
        {"dia 29", "dia_vencimento", 29, "O dia de vencimento deve ficar entre 1 e 28."},
        {"data que não existe", "valido_ate", "2027-02-30", "Data de validade inválida. Use aaaa-mm-dd."},
        {"data brasileira", "valido_ate", "31/01/2027", "Data de validade inválida. Use aaaa-mm-dd."},
        {"limite 100", "limite_veiculos", 100, "Quantidade de carros inválida. Use 0 (sem limite) ou de 2 a 99."},
        {"mensalidade negativa", "valor_mensalidade", -1, "Mensalidade inválida."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        json f = Ficha("Fabio");
        f[caso.Campo] = caso.Valor;
        const auto r = S.Post("/mensalistas", f, A());
        EXPECT_EQ(r.Status, 422) << r.Bruto;
        EXPECT_EQ(r.Corpo["erro"]["mensagem"], caso.Mensagem);
    }
    // Day 28 is accepted, and the single item in the list shows that none of the refused records
    // was saved.
    json dia28 = Ficha("Fabio");
    dia28["dia_vencimento"] = 28;
    EXPECT_EQ(S.Post("/mensalistas", dia28, A()).Status, 201);
    EXPECT_EQ(S.Get("/mensalistas", A()).Corpo["data"].size(), 1u);
}

TEST_F(Mensalistas, BuscaPorNomeOuPlaca)
{
    const int64_t jose = Criar(Ficha("José da Silva"));
    ASSERT_EQ(Placa(jose, "QWE1R23").Status, 200);
    Criar(Ficha("Maria Souza"));
    // An empty term lists everyone; a name matches without regard to case, accented capitals
    // included; a plate matches on a fragment, and a hyphen in the term is ignored. Results are
    // compared in order.
    const std::vector<std::pair<std::string, std::vector<std::string>>> casos{
        {"", {"José da Silva", "Maria Souza"}},
        {"JOSÉ", {"José da Silva"}},
        {"souza", {"Maria Souza"}},
        {"1R2", {"José da Silva"}},
        {"qwe-1", {"José da Silva"}},
        {"PEDRO", {}},
    };
    for (const auto& [Termo, Nomes] : casos) {
        SCOPED_TRACE(Termo);
        const auto r = S.Get("/mensalistas?q=" + ParaUrl(Termo), O());
        ASSERT_EQ(r.Status, 200);
        std::vector<std::string> achados;
        for (const auto& m : r.Corpo["data"])
            achados.push_back(m["nome"]);
        EXPECT_EQ(achados, Nomes);
    }
}

TEST_F(Mensalistas, OperadorNaoCadastraEIdsDeOutraEmpresaNaoExistem)
{
    const int64_t id = Criar(Ficha("Gil"));
    ASSERT_EQ(Placa(id, "GIL1A23").Status, 200);
    const int64_t veiculo = S.Get(Rota(id), A()).Corpo["data"]["veiculos"][0]["id"];
    const std::string rotaVeiculo = Rota(id, "/veiculos/" + std::to_string(veiculo));

    // The operator may not create, edit, add or remove plates (403), but may list, view and
    // receive fees.
    EXPECT_EQ(S.Post("/mensalistas", Ficha("Outro"), O()).Status, 403);
    EXPECT_EQ(S.Put(Rota(id), Ficha("Outro"), O()).Status, 403);
    // Placa sends the administrator's headers, so this addition succeeds.
    EXPECT_EQ(Placa(id, "GIL2B34").Status, 200) << "o administrador cadastra";
    EXPECT_EQ(S.Post(Rota(id, "/veiculos"), json{{"placa", "GIL3C45"}}, O()).Status, 403);
    EXPECT_EQ(S.Delete(rotaVeiculo, O()).Status, 403);
    EXPECT_EQ(S.Get("/mensalistas", O()).Status, 200);
    EXPECT_EQ(S.Get(Rota(id), O()).Status, 200);
    EXPECT_EQ(S.Post(Rota(id, "/pagamentos"), Mensalidade("2027-02", 250), O()).Status, 200)
        << "qualquer usuário recebe mensalidade";

    // A second company's administrator gets 404 on every route for Alfa's ids, so another
    // company's ids act as if they did not exist.
    const TContaCriada beta = S.NovaEmpresa("beta", "chefe");
    const TCabecalhos b = S.Com(beta.Chave, S.EntrarETrocar(beta)["access_token"]);
    std::string formaBeta;
    const auto formas = S.Get("/formas-pagamento", b);
    for (const auto& f : formas.Corpo["data"])
        if (f["tipo"] == "dinheiro")
            formaBeta = std::to_string(f["id"].get<int64_t>());
    EXPECT_EQ(S.Get(Rota(id), b).Status, 404);
    EXPECT_EQ(S.Put(Rota(id), Ficha("Roubado"), b).Status, 404);
    EXPECT_EQ(S.Post(Rota(id, "/veiculos"), json{{"placa", "BET1A23"}}, b).Status, 404);
    EXPECT_EQ(S.Delete(rotaVeiculo, b).Status, 404);
    // Beta's own cash method is used, so the 404 comes from the customer id and not from an
    // unknown payment method.
    EXPECT_EQ(S.Post(Rota(id, "/pagamentos"),
                   json{{"competencia", "2027-03"}, {"valor", 250}, {"forma_pagamento_id", std::stoll(formaBeta)}}, b)
                  .Status,
        404);
    EXPECT_TRUE(S.Get("/mensalistas", b).Corpo["data"].empty());
    EXPECT_TRUE(S.Get("/placas/GIL1A23", b).Corpo["data"]["mensalista"].is_null());
    // Nothing beta tried changed Alfa's record.
    EXPECT_EQ(S.Get(Rota(id), A()).Corpo["data"]["nome"], "Gil");
}
