// Cancelling a ticket over HTTP: who may, which tickets, what the audit trail and the yard report
// keep, and that nothing moves a cancelled ticket afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "ServidorTeste.h"
#include "Tempo.h"

using nlohmann::json;

namespace {

// Each test builds a new server S with two companies. Members are set up in the order they are
// declared, so S exists before Alfa and Beta call NovaEmpresa on it. SetUp then takes tokens for
// Alfa's administrator, for a new Alfa operator "joao" and for Beta's administrator.
class Cancelamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        AdminBeta = S.EntrarETrocar(Beta)["access_token"];
    }
    // Every request carries both a company key and a user's token. A() pairs Alfa's key with the
    // administrator and O() pairs it with the operator.
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    // Opens a ticket as the operator. It uses EXPECT rather than ASSERT because it returns a
    // value, so a failed entry lets the test go on and read an id from a body that may not have
    // one.
    int64_t Entrar(const std::string& placa)
    {
        const auto r = S.Post("/patio", json{{"placa", placa}, {"modelo", "Onix"}}, O());
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"]["ticket"]["id"];
    }
    // Finds the id of the payment method whose tipo is "dinheiro". When none is listed, the test
    // is marked failed and 0 comes back, which no real method should match.
    int64_t Dinheiro()
    {
        const auto formas = S.Get("/formas-pagamento", O());
        for (const auto& f : formas.Corpo["data"])
            if (f["tipo"] == "dinheiro")
                return f["id"];
        ADD_FAILURE() << "sem dinheiro: " << formas.Bruto;
        return 0;
    }
    TResultadoHttp Cancelar(int64_t id, const json& corpo, const TCabecalhos& quem)
    {
        return S.Post("/patio/" + std::to_string(id) + "/cancelar", corpo, quem);
    }
    std::string Status(int64_t id)
    {
        return S.Get("/patio/" + std::to_string(id), A()).Corpo["data"]["ticket"]["status"];
    }
    // Counts every row of correcoes for all tickets, not only one ticket. The first test relies on
    // that to prove the refused attempts wrote nothing.
    int64_t LinhasDeAuditoria()
    {
        auto cmd = S.Banco->Conexao().Preparar("SELECT COUNT(*) FROM correcoes");
        cmd.Passo();
        return cmd.Inteiro(0);
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    std::string Admin, Operador, AdminBeta;
};

TEST_F(Cancelamento, SoOAdministradorCancelaTicketAbertoSemPagamento)
{
    const int64_t aberto = Entrar("ABE1A11");
    const int64_t fechado = Entrar("FEC1A11");
    // Closing with a cash payment of 50 makes this ticket "finalizado" (checked at the end), so it
    // can serve as the closed case.
    ASSERT_EQ(S.Post("/patio/" + std::to_string(fechado) + "/fechar",
                   json{{"pagamentos", json::array({{{"forma_pagamento_id", Dinheiro()}, {"valor", 50}}})}}, O())
                  .Status,
        200);
    // A payment the bank confirmed before the exit was registered.
    const int64_t pago = Entrar("PAG1A11");
    // Writes a payment row straight into the database, not through the API. The ticket therefore
    // has a payment but is still "aberto", which is the state the "aberto com pagamento" case
    // needs.
    S.Banco->Conexao()
        .Preparar("INSERT INTO pagamentos (ticket_id, forma_pagamento_id, forma, tipo, valor, recebido, ajuste, "
                  "criado_em) VALUES (?, ?, 'Dinheiro', 'dinheiro', 500, 500, 0, ?)")
        .Ligar(pago, Dinheiro(), S.Relogio.Agora())
        .Executar();

    // An empty observacao is allowed here; only the motive "outro" requires one.
    const json digitacao{{"motivo", "digitacao"}, {"observacao", ""}};
    struct TCaso {
        const char* Nome;
        int64_t Ticket;
        json Corpo;
        std::function<TCabecalhos()> Quem;
        int Status;
        std::string Codigo;
    };
    // The cases run in order and share their tickets. Every refusal on `aberto` must come before
    // "cancelado" so that it sees an open ticket, and "cancelado de novo" depends on the success
    // just before it. Another company's administrator gets the same 404 as a ticket that does not
    // exist. An observation of only spaces counts as missing.
    const std::vector<TCaso> casos{
        {"operador", aberto, digitacao, [&] { return O(); }, 403, ""},
        {"administrador de outra empresa", aberto, digitacao, [&] { return S.Com(Beta.Chave, AdminBeta); }, 404,
            "nao_encontrado"},
        {"ticket que não existe", 987654, digitacao, [&] { return A(); }, 404, "nao_encontrado"},
        {"fechado", fechado, digitacao, [&] { return A(); }, 409, "ticket_fechado"},
        {"aberto com pagamento", pago, digitacao, [&] { return A(); }, 409, "ticket_pago"},
        {"motivo desconhecido", aberto, {{"motivo", "cortesia"}}, [&] { return A(); }, 422, "motivo_invalido"},
        {"sem motivo", aberto, json::object(), [&] { return A(); }, 422, "motivo_invalido"},
        {"outro sem observação", aberto, {{"motivo", "outro"}, {"observacao", "   "}}, [&] { return A(); }, 422,
            "observacao_obrigatoria"},
        {"cancelado", aberto, digitacao, [&] { return A(); }, 200, ""},
        {"cancelado de novo", aberto, {{"motivo", "duplicado"}}, [&] { return A(); }, 409, "ticket_cancelado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        const auto r = Cancelar(c.Ticket, c.Corpo, c.Quem());
        // ASSERT stops the loop at the first wrong status, since each later case depends on the
        // earlier ones having had their effect.
        ASSERT_EQ(r.Status, c.Status) << r.Bruto;
        if (!c.Codigo.empty()) {
            EXPECT_EQ(r.Corpo["erro"]["codigo"], c.Codigo) << r.Bruto;
        }
    }
    EXPECT_EQ(Status(aberto), "cancelado");
    EXPECT_EQ(Status(fechado), "finalizado");
    EXPECT_EQ(Status(pago), "aberto");
    EXPECT_EQ(LinhasDeAuditoria(), 1) << "only the cancelling that happened is in the audit";
}

TEST_F(Cancelamento, CanceladoSaiDoPatioFicaNaAuditoriaENoRelatorioENadaMaisOMove)
{
    const int64_t id = Entrar("XYZ9A88");
    Entrar("OUT1A11");
    S.Relogio.Avancar(5 * 60); // within the access tokens' 15 minutes
    const auto r = Cancelar(id, json{{"motivo", "outro"}, {"observacao", " cliente desistiu na cancela "}}, A());
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    EXPECT_EQ(r.Corpo["data"]["ticket"]["status"], "cancelado");

    // The yard list drops the cancelled ticket, but the plate search below still finds it, showing
    // status "cancelado".
    const auto patio = S.Get("/patio", O()).Corpo["data"];
    ASSERT_EQ(patio.size(), 1u);
    EXPECT_EQ(patio[0]["placa"], "OUT1A11");
    const auto busca = S.Get("/patio/buscar?q=XYZ9", O()).Corpo["data"];
    ASSERT_EQ(busca.size(), 1u);
    EXPECT_EQ(busca[0]["status"], "cancelado");

    // Who, when and why.
    auto cmd = S.Banco->Conexao().Preparar(
        "SELECT c.campo, c.antes, c.depois, c.motivo, c.observacao, u.login, c.criado_em FROM correcoes c "
        "JOIN usuarios u ON u.id = c.usuario_id WHERE c.ticket_id = ?");
    cmd.Ligar(id);
    ASSERT_TRUE(cmd.Passo());
    EXPECT_EQ(cmd.Texto(0), "status");
    EXPECT_EQ(cmd.Texto(1), "aberto");
    EXPECT_EQ(cmd.Texto(2), "cancelado");
    EXPECT_EQ(cmd.Texto(3), "outro");
    // The observation was sent with spaces around it and is stored trimmed.
    EXPECT_EQ(cmd.Texto(4), "cliente desistiu na cancela");
    EXPECT_EQ(cmd.Texto(5), Alfa.Login);
    EXPECT_EQ(cmd.Inteiro(6), S.Relogio.Agora());

    const std::string rota = "/patio/" + std::to_string(id);
    // None of the three changing routes may touch a cancelled ticket. Each one must answer 409
    // with the same error code, and the status must still be "cancelado" afterwards.
    const std::vector<std::pair<const char*, std::function<TResultadoHttp()>>> recusas{
        {"fechar",
            [&] {
                return S.Post(rota + "/fechar",
                    json{{"pagamentos", json::array({{{"forma_pagamento_id", Dinheiro()}, {"valor", 50}}})}}, O());
            }},
        {"valor",
            [&] {
                return S.Put(rota + "/valor", json{{"valor", 1}, {"motivo", "acordo"}}, A());
            }},
        {"documento",
            [&] {
                return S.Put(rota + "/documento", json{{"documento", ""}}, A());
            }},
    };
    for (const auto& [nome, pedir] : recusas) {
        SCOPED_TRACE(nome);
        const auto recusa = pedir();
        EXPECT_EQ(recusa.Status, 409) << recusa.Bruto;
        EXPECT_EQ(recusa.Corpo["erro"]["codigo"], "ticket_cancelado");
    }
    EXPECT_EQ(Status(id), "cancelado");
    // The request has no modelo. The plate of the cancelled ticket is accepted again with 201.
    EXPECT_EQ(S.Post("/patio", json{{"placa", "XYZ9A88"}}, O()).Status, 201) << "the plate may come in again";

    // The date part of the ISO timestamp is used as both ends of the report's period.
    const std::string dia = Iso(S.Relogio.Agora()).substr(0, 10);
    const auto relatorio = S.Get("/relatorios/patio?de=" + dia + "&ate=" + dia, A());
    ASSERT_EQ(relatorio.Status, 200) << relatorio.Bruto;
    // The summary is a list of rotulo/valor pairs. Through operator[], a label that is missing
    // reads as an empty string and the comparison fails.
    std::map<std::string, std::string> resumo;
    for (const auto& item : relatorio.Corpo["data"]["resumo"])
        resumo[item["rotulo"]] = item["valor"];
    EXPECT_EQ(resumo["Cancelamentos"], "1");
    // joao is the operator whose session opened the ticket. The label is built from the first five
    // characters of DataBr for today.
    EXPECT_EQ(resumo["Cancelados em " + DataBr(S.Relogio.Agora()).substr(0, 5) + " de joao"], "1");
}

} // namespace
