// The companion app's phones: a phone asks to join with the company's key, the administrator
// decides, a new key drops the waiting requests; nobody reaches another company's phones and
// an operator reaches none.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ServidorTeste.h"

using nlohmann::json;

// Same accounts as the cancelling tests, plus B() for Beta's administrator. It is used to show
// that one company cannot reach another's phones.
class Celulares : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        AdminBeta = S.EntrarETrocar(Beta)["access_token"];
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    TCabecalhos B() { return S.Com(Beta.Chave, AdminBeta); }

    std::string ChaveDaAlfa() { return S.Get("/celular", A()).Corpo["data"]["chave"]; }

    // A phone's request as the app sends it: no session, no company key.
    TResultadoHttp Pedir(const std::string& chave, const std::string& modelo = "Moto G")
    {
        // No headers are sent, so neither a session nor a company key is present.
        return S.Post("/celular/ativacao", json{{"chave", chave}, {"modelo", modelo}, {"versao", "1.4.0"}});
    }
    int64_t PedirOk(const std::string& chave, const std::string& modelo)
    {
        const auto r = Pedir(chave, modelo);
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"]["id"];
    }
    // Returns "ausente" when the id is not in the list. Tests use this to show that a request was
    // dropped, not just moved to another status.
    static std::string StatusDe(const json& lista, int64_t id)
    {
        for (const auto& c : lista)
            if (c["id"] == id)
                return c["status"];
        return "ausente";
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    std::string Admin, Operador, AdminBeta;
};

TEST_F(Celulares, PedidoComAChaveAguardaEOAdministradorLibera)
{
    const auto painel = S.Get("/celular", A());
    ASSERT_EQ(painel.Status, 200) << painel.Bruto;
    const std::string chave = painel.Corpo["data"]["chave"];
    ASSERT_EQ(chave.size(), 10u);
    // The QR payload contains the key, so scanning it gives the phone the same key as typing it.
    EXPECT_NE(std::string(painel.Corpo["data"]["qr"]).find(chave), std::string::npos);
    EXPECT_EQ(painel.Corpo["data"]["dispositivos"], json::array());
    EXPECT_EQ(ChaveDaAlfa(), chave) << "the key is made once and kept";

    // Typed as people read it off the screen: groups with hyphens, lower case.
    std::string digitada = chave.substr(0, 4) + "-" + chave.substr(4, 4) + "-" + chave.substr(8);
    // The key is sent in groups of 4, 4 and the rest, joined by hyphens and in lower case. It is
    // still accepted with 201, so the server ignores hyphens and case.
    for (char& c : digitada)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto pedido = Pedir(digitada);
    ASSERT_EQ(pedido.Status, 201) << pedido.Bruto;
    EXPECT_EQ(pedido.Corpo["data"]["status"], "pendente");
    const int64_t id = pedido.Corpo["data"]["id"];
    // The token is the phone's own credential. It is sent as X-Celular-Token to read its status.
    const std::string token = pedido.Corpo["data"]["token"];

    const auto lista = S.Get("/celular", A()).Corpo["data"]["dispositivos"];
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0]["modelo"], "Moto G");
    EXPECT_EQ(lista[0]["versao"], "1.4.0");
    EXPECT_EQ(lista[0]["status"], "pendente");
    EXPECT_TRUE(lista[0]["ultimo_uso"].is_null());
    EXPECT_EQ(S.Get("/celular/situacao", {{"X-Celular-Token", token}}).Corpo["data"]["status"], "pendente");

    const auto aprovado = S.Post("/celular/" + std::to_string(id) + "/aprovar", json::object(), A());
    ASSERT_EQ(aprovado.Status, 200) << aprovado.Bruto;
    EXPECT_EQ(aprovado.Corpo["data"][0]["status"], "aprovado");
    EXPECT_EQ(aprovado.Corpo["data"][0]["resolvido_por"], "Administrador");

    S.Relogio.Avancar(60);
    EXPECT_EQ(S.Get("/celular/situacao", {{"X-Celular-Token", token}}).Corpo["data"]["status"], "aprovado");
    EXPECT_FALSE(S.Get("/celular", A()).Corpo["data"]["dispositivos"][0]["ultimo_uso"].is_null());
    // A token no phone holds gets 404.
    EXPECT_EQ(S.Get("/celular/situacao", {{"X-Celular-Token", "outro"}}).Status, 404);
}

TEST_F(Celulares, PedidosRecusados)
{
    const std::string chave = ChaveDaAlfa();
    struct TCaso {
        const char* Nome;
        json Corpo;
        int Status;
    };
    // Each malformed request fails, with 404 for keys that do not match and 422 for missing or bad
    // fields. A prefix of the real key is also refused. None of them adds a phone.
    const std::vector<TCaso> casos{
        {"chave errada", {{"chave", "AAAA-BBBB-CC"}, {"modelo", "X"}}, 404},
        {"chave da metade", {{"chave", chave.substr(0, 5)}, {"modelo", "X"}}, 404},
        {"sem modelo", {{"chave", chave}, {"modelo", "  "}}, 422},
        {"modelo com controle", {{"chave", chave}, {"modelo", "X\x1b[2J"}}, 422},
        {"sem chave", {{"modelo", "X"}}, 422},
    };
    for (const auto& c : casos) {
        const auto r = S.Post("/celular/ativacao", c.Corpo);
        EXPECT_EQ(r.Status, c.Status) << c.Nome << ": " << r.Bruto;
    }
    EXPECT_EQ(S.Get("/celular", A()).Corpo["data"]["dispositivos"].size(), 0u);
}

TEST_F(Celulares, NovaChaveCancelaOsQueAguardamEMantemOsLiberados)
{
    const std::string antiga = ChaveDaAlfa();
    const int64_t liberado = PedirOk(antiga, "Liberado");
    const int64_t aguardando = PedirOk(antiga, "Aguardando");
    ASSERT_EQ(S.Post("/celular/" + std::to_string(liberado) + "/aprovar", json::object(), A()).Status, 200);

    // A new key keeps the approved phone and drops the one still waiting. Approving that one then
    // gives 404, and the old key no longer takes requests.
    const auto troca = S.Post("/celular/chave", json::object(), A());
    ASSERT_EQ(troca.Status, 200) << troca.Bruto;
    const std::string nova = troca.Corpo["data"]["chave"];
    EXPECT_NE(nova, antiga);
    const auto lista = troca.Corpo["data"]["dispositivos"];
    EXPECT_EQ(StatusDe(lista, liberado), "aprovado");
    EXPECT_EQ(StatusDe(lista, aguardando), "ausente");
    EXPECT_EQ(S.Post("/celular/" + std::to_string(aguardando) + "/aprovar", json::object(), A()).Status, 404);

    EXPECT_EQ(Pedir(antiga).Status, 404);
    EXPECT_EQ(Pedir(nova).Status, 201);
    EXPECT_EQ(ChaveDaAlfa(), nova);
}

TEST_F(Celulares, DecisoesSegundoASituacao)
{
    const int64_t id = PedirOk(ChaveDaAlfa(), "Galaxy");
    const std::string rota = "/celular/" + std::to_string(id) + "/";
    struct TPasso {
        const char* Acao;
        int Status;
        const char* Depois;
    };
    // The steps run in order on one phone. Each refused action answers 409 and leaves the status
    // unchanged. Shown here: revoking works only from "aprovado", refusing only from "pendente",
    // and approving works from "recusado" and "revogado".
    const std::vector<TPasso> passos{
        {"revogar", 409, "pendente"}, // only an accepted phone is blocked
        {"recusar", 200, "recusado"},
        {"recusar", 409, "recusado"},
        {"aprovar", 200, "aprovado"}, // a refused phone may be accepted later
        {"aprovar", 409, "aprovado"},
        {"recusar", 409, "aprovado"},
        {"revogar", 200, "revogado"},
        {"aprovar", 200, "aprovado"},
    };
    for (const auto& p : passos) {
        const auto r = S.Post(rota + p.Acao, json::object(), A());
        EXPECT_EQ(r.Status, p.Status) << p.Acao << ": " << r.Bruto;
        EXPECT_EQ(StatusDe(S.Get("/celular", A()).Corpo["data"]["dispositivos"], id), p.Depois) << p.Acao;
    }
}

TEST_F(Celulares, CelularDeOutraEmpresaNaoEncontradoEOperadorRecusado)
{
    const int64_t id = PedirOk(ChaveDaAlfa(), "Da Alfa");
    const std::string rota = "/celular/" + std::to_string(id) + "/";
    for (const char* acao : {"aprovar", "recusar", "revogar"}) {
        // For another company's administrator the phone does not exist (404, the same as an
        // unknown id), while Alfa's operator is refused with 403. None of these calls changes the
        // phone, which is still "pendente" at the end.
        EXPECT_EQ(S.Post(rota + acao, json::object(), B()).Status, 404) << acao;
        EXPECT_EQ(S.Post(rota + acao, json::object(), O()).Status, 403) << acao;
    }
    EXPECT_EQ(S.Post("/celular/999999/aprovar", json::object(), A()).Status, 404);
    EXPECT_EQ(S.Get("/celular", O()).Status, 403);
    EXPECT_EQ(S.Post("/celular/chave", json::object(), O()).Status, 403);
    EXPECT_EQ(S.Get("/celular", B()).Corpo["data"]["dispositivos"], json::array());
    EXPECT_EQ(StatusDe(S.Get("/celular", A()).Corpo["data"]["dispositivos"], id), "pendente");
}

TEST_F(Celulares, EnderecoDoDownloadEPublicacaoVemDosAjustes)
{
    auto painel = S.Get("/celular", A()).Corpo["data"];
    EXPECT_EQ(painel["download_url"], "");
    EXPECT_EQ(painel["download_disponivel"], false);
    // All three settings come from the database and show on the next read of the panel.
    S.Banco->Ajustes().Definir("celular_download_url", "https://app.exemplo.com.br/android");
    S.Banco->Ajustes().Definir("celular_publicado", "sim");
    S.Banco->Ajustes().Definir("url_publica", "https://estac.exemplo.com.br");
    painel = S.Get("/celular", A()).Corpo["data"];
    EXPECT_EQ(painel["download_url"], "https://app.exemplo.com.br/android");
    EXPECT_EQ(painel["download_disponivel"], true);
    // The servidor parameter is url_publica plus "/api/v1", percent-encoded. For example, ':'
    // becomes %3A and each '/' becomes %2F.
    EXPECT_EQ(painel["qr"],
        "tarvola-celular://ativar?chave=" + std::string(painel["chave"])
            + "&servidor=https%3A%2F%2Festac.exemplo.com.br%2Fapi%2Fv1");
}

TEST_F(Celulares, ChaveNaoFicaEmClaroNoBanco)
{
    // The test reads SQLite's own files, so it cannot run on Postgres.
    if (TestandoPostgres())
        GTEST_SKIP() << "lê os arquivos do SQLite";
    const std::string chave = ChaveDaAlfa();
    std::string bytes;
    for (const char* sufixo : {"", "-wal"}) {
        // Reads the raw bytes of the database and of its write-ahead log. A log file that does not
        // exist adds nothing.
        std::ifstream arquivo(S.Pasta / (std::string("t.db") + sufixo), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(arquivo), {});
    }
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(chave), std::string::npos);
}

// Without a session, a company's key (which every workstation carries) makes no rows: no
// workstation for each made-up name, no retry record for a refusal; and one address makes only
// so many pairing requests per window.
TEST_F(Celulares, ChamadasSemSessaoNaoCriamLinhas)
{
    // Returns -1 when the count yields no row.
    const auto contar = [this](const char* tabela) {
        auto cmd = S.Banco->Conexao().Preparar(std::string("SELECT COUNT(*) FROM ") + tabela);
        return cmd.Passo() ? cmd.Inteiro(0) : -1;
    };
    const int64_t estacoes = contar("estacoes");
    // Thirty made-up workstation names are used with the company key and no token. Activation is
    // tried only while i is below the per-address limit, so exactly that many refused writes are
    // made.
    for (int i = 0; i < 30; ++i) {
        const auto nome = "INVENTADA-" + std::to_string(i);
        S.Get("/celular/situacao", S.Com(Alfa.Chave, "", nome));
        auto c = S.Com(Alfa.Chave, "", nome);
        c.emplace("Idempotency-Key", "k-" + std::to_string(i));
        if (i < S.Ambiente->Prazos.EscritasSemSessaoPorEndereco) {
            EXPECT_EQ(S.Post("/celular/ativacao", json{{"chave", "AAAA-BBBB-CC"}, {"modelo", "X"}}, c).Status, 404);
        }
    }
    EXPECT_EQ(contar("estacoes"), estacoes);
    EXPECT_EQ(contar("idempotencia"), 0);
    // A request signed in as the operator adds the workstation CAIXA9.
    ASSERT_EQ(S.Get("/estacao", S.Com(Alfa.Chave, Operador, "CAIXA9")).Status, 200);
    EXPECT_EQ(contar("estacoes"), estacoes + 1) << "a signed-in request makes its workstation known";

    const std::string chave = ChaveDaAlfa();
    EXPECT_EQ(Pedir(chave).Status, 429) << "the refusals above used up this address's window";
    EXPECT_EQ(S.Get("/celular", A()).Corpo["data"]["dispositivos"].size(), 0u);
    S.Relogio.Avancar(S.Ambiente->Prazos.JanelaFalhas + 1);
    EXPECT_EQ(Pedir(chave).Status, 201);
}

// Replies kept for a retry are sealed: the phone's token and the pairing key are not in the row,
// and the retry still gets them.
TEST_F(Celulares, RespostasGuardadasSemSegredoEmClaro)
{
    // The key change is sent with an idempotency key, and so is the phone's request (company key,
    // no token, no workstation). Each keyed request stores one reply.
    auto chaveada = A();
    chaveada.emplace("Idempotency-Key", "k-troca");
    const auto troca = S.Post("/celular/chave", json::object(), chaveada);
    ASSERT_EQ(troca.Status, 200) << troca.Bruto;
    const std::string chave = troca.Corpo["data"]["chave"];

    auto doCelular = S.Com(Alfa.Chave, "", "");
    doCelular.emplace("Idempotency-Key", "k-celular");
    const json corpo{{"chave", chave}, {"modelo", "Moto G"}};
    const auto pedido = S.Post("/celular/ativacao", corpo, doCelular);
    ASSERT_EQ(pedido.Status, 201) << pedido.Bruto;
    const std::string token = pedido.Corpo["data"]["token"];

    // Neither the pairing key nor the phone's token may appear in any stored reply.
    auto cmd = S.Banco->Conexao().Preparar("SELECT resposta FROM idempotencia");
    int linhas = 0;
    while (cmd.Passo()) {
        ++linhas;
        EXPECT_EQ(cmd.Texto(0).find(chave), std::string::npos);
        EXPECT_EQ(cmd.Texto(0).find(token), std::string::npos);
    }
    EXPECT_EQ(linhas, 2);
    // Repeating either keyed request gives back the stored reply, which is unsealed again. The
    // phone gets the same token, marked repetido, and the key change returns the same key without
    // making a new one.
    const auto repetido = S.Post("/celular/ativacao", corpo, doCelular);
    EXPECT_EQ(repetido.Corpo["data"]["token"], token) << repetido.Bruto;
    EXPECT_EQ(repetido.Corpo["data"]["repetido"], true);
    EXPECT_EQ(S.Post("/celular/chave", json::object(), chaveada).Corpo["data"]["chave"], chave);
}
