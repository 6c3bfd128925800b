// Station, company settings and payment methods: who may write, what is kept,
// and no company reaching another's data.
#include <gtest/gtest.h>

#include "ServidorTeste.h"

using nlohmann::json;

// Two companies, Alfa with an admin and an operator and Beta with an admin, to check roles and
// company separation.
class Empresa : public ::testing::Test {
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

    TServidorTeste S;
    // Initialised from S, which is declared first and so constructed first.
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    std::string Admin, Operador, AdminBeta;
};

TEST_F(Empresa, FormasIniciaisPorOrdemEDinheiroComTroco)
{
    const auto r = S.Get("/formas-pagamento", O());
    ASSERT_EQ(r.Status, 200);
    std::vector<std::string> nomes;
    for (const auto& f : r.Corpo["data"])
        nomes.push_back(f["nome"]);
    // The new company's methods in their display order.
    EXPECT_EQ(nomes, (std::vector<std::string>{"Dinheiro", "Pix", "Cartão de débito", "Cartão de crédito"}));
    // Cash allows change, Pix does not.
    EXPECT_EQ(r.Corpo["data"][0]["permite_troco"], true);
    EXPECT_EQ(r.Corpo["data"][1]["permite_troco"], false);
}

TEST_F(Empresa, EscritasDeAdministradorRecusadasAoOperador)
{
    struct TCaso {
        const char* Nome;
        std::function<TResultadoHttp()> Pedir;
    };
    const std::vector<TCaso> casos{
        {"configurações",
            [&] {
                return S.Put("/configuracoes", json{{"nome_fantasia", "x"}}, O());
            }},
        {"nova forma",
            [&] {
                return S.Post("/formas-pagamento", json{{"nome", "Vale"}, {"tipo", "outros"}}, O());
            }},
        {"editar forma",
            [&] {
                return S.Put("/formas-pagamento/1", json{{"ativo", false}}, O());
            }},
        {"inativas", [&] { return S.Get("/formas-pagamento?todas=1", O()); }},
        {"tipos", [&] { return S.Get("/formas-pagamento/tipos", O()); }},
    };
    for (const auto& c : casos) {
        const auto r = c.Pedir();
        EXPECT_EQ(r.Status, 403) << c.Nome << ": " << r.Bruto;
        EXPECT_EQ(r.Corpo["erro"]["codigo"], "sem_permissao") << c.Nome;
    }
    // The refused settings change left the name as the company was created.
    EXPECT_EQ(S.Get("/configuracoes", O()).Corpo["data"]["nome_fantasia"], "alfa");
    // Still the four initial methods: the refused create and edit changed nothing.
    EXPECT_EQ(S.Get("/formas-pagamento", O()).Corpo["data"].size(), 4u);
}

TEST_F(Empresa, ConfiguracoesGravamOQueEGravavelESenhaSoDeEscrita)
{
    // Mixes writable keys with read-only ones and a password padded with spaces.
    const json mudanca{{"nome_fantasia", "Alfa Estacionamento"}, {"vagas_total", 120}, {"flg_qr_code", true},
        {"imp_avulso_saida", "nunca"}, {"smtp_senha", " segredo "}, {"consulta_placa_online", true},
        {"tem_logo", true}};
    const auto r = S.Put("/configuracoes", mudanca, A());
    ASSERT_EQ(r.Status, 200) << r.Bruto;
    const auto d = S.Get("/configuracoes", O()).Corpo["data"];
    EXPECT_EQ(d["nome_fantasia"], "Alfa Estacionamento");
    EXPECT_EQ(d["vagas_total"], 120);
    EXPECT_EQ(d["flg_qr_code"], true);
    EXPECT_EQ(d["imp_avulso_saida"], "nunca");
    // A key the update did not send keeps its default.
    EXPECT_EQ(d["imp_avulso_entrada"], "sempre");
    EXPECT_EQ(d["consulta_placa_online"], false) << "chave só de leitura";
    EXPECT_EQ(d["tem_logo"], false) << "chave só de leitura";
    // The password is reported only as a flag that one exists.
    EXPECT_EQ(d["tem_smtp_senha"], true);
    EXPECT_EQ(d["smtp_porta"], 587);
    // The secret appears in neither the PUT reply nor a later GET.
    EXPECT_EQ(r.Bruto.find("segredo"), std::string::npos);
    EXPECT_EQ(S.Get("/configuracoes", O()).Bruto.find("segredo"), std::string::npos);
    // Stored encrypted: the cipher text does not contain it, yet the vault opens it back with its
    // spaces kept.
    const auto guardada = S.Banco->Empresas().PorId(Alfa.EmpresaId)->Cfg.SmtpSenhaCifrada;
    EXPECT_EQ(guardada.find("segredo"), std::string::npos);
    EXPECT_EQ(S.Cofre->Abrir(guardada), " segredo ");

    // A blank password leaves the stored one alone.
    ASSERT_EQ(S.Put("/configuracoes", json{{"smtp_senha", "   "}}, A()).Status, 200);
    EXPECT_EQ(S.Banco->Empresas().PorId(Alfa.EmpresaId)->Cfg.SmtpSenhaCifrada, guardada);
}

TEST_F(Empresa, ConfiguracoesRecusamValoresForaDoDominio)
{
    // Each body breaks one rule: a value outside that key's set, a port above 65535, a boolean
    // sent as text, a blank name.
    const json ruins[] = {{{"imp_fechamento_caixa", "sempre"}}, {{"imp_avulso_entrada", "talvez"}},
        {{"smtp_porta", 70000}}, {{"flg_cod_barras", "true"}}, {{"nome_fantasia", "  "}}};
    for (const auto& corpo : ruins)
        EXPECT_EQ(S.Put("/configuracoes", corpo, A()).Status, 422) << corpo;
    // The refused bodies left this setting at its default.
    EXPECT_EQ(S.Get("/configuracoes", A()).Corpo["data"]["imp_fechamento_caixa"], "resumido");
}

TEST_F(Empresa, EstacaoPorEstacaoDeTrabalho)
{
    // Builds operator headers that also name a workstation code.
    auto na = [&](const std::string& estacao) { return S.Com(Alfa.Chave, Operador, estacao); };
    ASSERT_EQ(S.Put("/estacao", json{{"apelido", "Caixa 1"}, {"impressora_ticket", "EPSON"}, {"papel", "58"}},
                   na("PC1-001122334455"))
                  .Status,
        200);
    const auto pc1 = S.Get("/estacao", na("PC1-001122334455")).Corpo["data"];
    // A saved workstation returns exactly its code and the three saved fields.
    EXPECT_EQ(pc1,
        (json{
            {"codigo", "PC1-001122334455"}, {"apelido", "Caixa 1"}, {"impressora_ticket", "EPSON"}, {"papel", "58"}}));
    // An unknown workstation gets defaults: its code as nickname and paper "80".
    const auto pc2 = S.Get("/estacao", na("PC2")).Corpo["data"];
    EXPECT_EQ(pc2["apelido"], "PC2");
    EXPECT_EQ(pc2["papel"], "80");
    // "76" is not an accepted paper width.
    EXPECT_EQ(S.Put("/estacao", json{{"papel", "76"}}, na("PC1-001122334455")).Status, 422);
    // The same workstation code in another company is another workstation.
    EXPECT_EQ(S.Get("/estacao", S.Com(Beta.Chave, AdminBeta, "PC1-001122334455")).Corpo["data"]["apelido"], "PC1");
}

TEST_F(Empresa, FormaNovaEditadaEDinheiroSempreComTroco)
{
    // The name's surrounding spaces are trimmed, so " Vale " is stored as "Vale".
    const auto nova = S.Post("/formas-pagamento",
        json{{"nome", " Vale "}, {"tipo", "outros"}, {"agrupa", false}, {"permite_troco", false}, {"ordem", 9},
            {"ativo", true}},
        A());
    ASSERT_EQ(nova.Status, 201) << nova.Bruto;
    const int64_t id = nova.Corpo["data"]["id"];
    EXPECT_EQ(nova.Corpo["data"]["nome"], "Vale");

    // Changing the type to dinheiro forces change to be allowed, even though false was sent.
    const auto editada = S.Put("/formas-pagamento/" + std::to_string(id),
        json{{"nome", "Vale"}, {"tipo", "dinheiro"}, {"agrupa", false}, {"permite_troco", false}, {"ordem", 9},
            {"ativo", false}},
        A());
    ASSERT_EQ(editada.Status, 200);
    EXPECT_EQ(editada.Corpo["data"]["permite_troco"], true);
    // The deactivated method drops out of the default list (4) but stays under todas=1 (5).
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"].size(), 4u);
    EXPECT_EQ(S.Get("/formas-pagamento?todas=1", A()).Corpo["data"].size(), 5u);

    // Refused: an empty name, an unknown type, and an order of 10000 or −1.
    const json ruins[] = {{{"nome", ""}, {"tipo", "pix"}}, {{"nome", "X"}, {"tipo", "cheque"}},
        {{"nome", "X"}, {"tipo", "pix"}, {"ordem", 10000}}, {{"nome", "X"}, {"tipo", "pix"}, {"ordem", -1}}};
    for (const auto& corpo : ruins)
        EXPECT_EQ(S.Post("/formas-pagamento", corpo, A()).Status, 422) << corpo;
    const auto tipos = S.Get("/formas-pagamento/tipos", A()).Corpo["data"];
    // Five types, dinheiro first.
    EXPECT_EQ(tipos.size(), 5u);
    EXPECT_EQ(tipos[0], (json{{"tipo", "dinheiro"}, {"nome", "Dinheiro"}}));
}

TEST_F(Empresa, UmaEmpresaNaoLeNemMudaADaOutra)
{
    // Id of Alfa's second method, which Beta's admin will try to switch off.
    const int64_t formaAlfa = S.Get("/formas-pagamento", A()).Corpo["data"][1]["id"];
    const auto r = S.Put("/formas-pagamento/" + std::to_string(formaAlfa), json{{"ativo", false}}, B());
    // 404 rather than 403: Alfa's method does not exist for Beta.
    EXPECT_EQ(r.Status, 404);
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"][1]["ativo"], true);

    ASSERT_EQ(S.Put("/configuracoes", json{{"nome_fantasia", "Beta Nova"}}, B()).Status, 200);
    // Beta's settings change did not touch Alfa's.
    EXPECT_EQ(S.Get("/configuracoes", A()).Corpo["data"]["nome_fantasia"], "alfa");
    const auto formasBeta = S.Get("/formas-pagamento?todas=1", B());
    // Every method Beta lists is Beta's own in the database.
    for (const auto& f : formasBeta.Corpo["data"])
        EXPECT_EQ(S.Banco->FormasPagamento().PorId(Beta.EmpresaId, f["id"]).has_value(), true);
    // Beta's token with Alfa's key is refused, not served from either company.
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Alfa.Chave, AdminBeta)).Status, 403);
}

TEST_F(Empresa, PostRepetidoComAMesmaChaveDevolveOPrimeiroResultado)
{
    // Copies the headers and adds the idempotency key.
    auto com = [&](TCabecalhos cab, const std::string& chave) {
        cab.emplace("Idempotency-Key", chave);
        return cab;
    };
    const json corpo{{"nome", "Vale"}, {"tipo", "outros"}};
    const auto primeira = S.Post("/formas-pagamento", corpo, com(A(), "4b3c1f0e-1111-2222-3333-444455556666"));
    const auto segunda = S.Post("/formas-pagamento", corpo, com(A(), "4b3c1f0e-1111-2222-3333-444455556666"));
    ASSERT_EQ(primeira.Status, 201);
    // The replay returns the first result's id with "repetido" set, and status 200 instead of 201.
    EXPECT_EQ(segunda.Status, 200) << "a replayed creation creates nothing";
    EXPECT_EQ(segunda.Corpo["data"]["id"], primeira.Corpo["data"]["id"]);
    EXPECT_EQ(segunda.Corpo["data"]["repetido"], true);
    // Four initial methods plus one created: five, not six.
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"].size(), 5u);

    // The same key from another company is that company's own first request.
    const auto daBeta = S.Post("/formas-pagamento", corpo, com(B(), "4b3c1f0e-1111-2222-3333-444455556666"));
    EXPECT_EQ(daBeta.Status, 201);
    EXPECT_FALSE(daBeta.Corpo["data"].contains("repetido"));
    // Beta likewise ends with 4 + 1 = 5.
    EXPECT_EQ(S.Get("/formas-pagamento", B()).Corpo["data"].size(), 5u);

    // A refused request is an outcome too: replaying it answers the refusal without running again.
    const json ruim{{"nome", ""}, {"tipo", "pix"}};
    const auto recusa = S.Post("/formas-pagamento", ruim, com(A(), "k2"));
    const auto recusaDeNovo = S.Post("/formas-pagamento", ruim, com(A(), "k2"));
    EXPECT_EQ(recusa.Status, 422);
    EXPECT_EQ(recusaDeNovo.Status, 422);
    EXPECT_EQ(recusaDeNovo.Corpo["erro"]["codigo"], recusa.Corpo["erro"]["codigo"]);
    // The refused replays created nothing, so Alfa still has five.
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"].size(), 5u);
}

TEST_F(Empresa, UltimaFormaAtivaNaoSeDesativa)
{
    const auto formas = S.Get("/formas-pagamento", A()).Corpo["data"];
    ASSERT_EQ(formas.size(), 4u);
    // Switches off methods 1 to 3, leaving only the first active.
    for (size_t i = 1; i < formas.size(); ++i)
        ASSERT_EQ(
            S.Put("/formas-pagamento/" + std::to_string(formas[i]["id"].get<int64_t>()), json{{"ativo", false}}, A())
                .Status,
            200);
    const std::string ultima = "/formas-pagamento/" + std::to_string(formas[0]["id"].get<int64_t>());
    const auto recusa = S.Put(ultima, json{{"ativo", false}}, A());
    // Switching off the last active method is a conflict (409), with its own code and message.
    EXPECT_EQ(recusa.Status, 409);
    EXPECT_EQ(recusa.Corpo["erro"]["codigo"], "ultima_forma_ativa");
    EXPECT_NE(
        recusa.Corpo["erro"]["mensagem"].get<std::string>().find("única forma de pagamento ativa"), std::string::npos);
    // The refusal left that one method active.
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"].size(), 1u);
    // Other changes of the last active method still go through.
    EXPECT_EQ(S.Put(ultima, json{{"nome", "Espécie"}, {"ativo", true}}, A()).Status, 200);
}
