// Station, company settings and payment methods: who may write, what is kept,
// and no company reaching another's data.
#include <gtest/gtest.h>

#include "ServidorTeste.h"

using nlohmann::json;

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
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    TContaCriada Beta = S.NovaEmpresa("beta");
    std::string Admin, Operador, AdminBeta;
};

TEST_F(Empresa, FormasIniciaisPorOrdemEDinheiroComTroco)
{
    const auto R = S.Get("/formas-pagamento", O());
    ASSERT_EQ(R.Status, 200);
    std::vector<std::string> Nomes;
    for (const auto& F : R.Corpo["data"])
        Nomes.push_back(F["nome"]);
    EXPECT_EQ(Nomes, (std::vector<std::string>{"Dinheiro", "Pix", "Cartão de débito", "Cartão de crédito"}));
    EXPECT_EQ(R.Corpo["data"][0]["permite_troco"], true);
    EXPECT_EQ(R.Corpo["data"][1]["permite_troco"], false);
}

TEST_F(Empresa, EscritasDeAdministradorRecusadasAoOperador)
{
    struct TCaso {
        const char* Nome;
        std::function<TResultadoHttp()> Pedir;
    };
    const std::vector<TCaso> Casos{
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
    for (const auto& C : Casos) {
        const auto R = C.Pedir();
        EXPECT_EQ(R.Status, 403) << C.Nome << ": " << R.Bruto;
        EXPECT_EQ(R.Corpo["erro"]["codigo"], "sem_permissao") << C.Nome;
    }
    EXPECT_EQ(S.Get("/configuracoes", O()).Corpo["data"]["nome_fantasia"], "alfa");
    EXPECT_EQ(S.Get("/formas-pagamento", O()).Corpo["data"].size(), 4u);
}

TEST_F(Empresa, ConfiguracoesGravamOQueEGravavelESenhaSoDeEscrita)
{
    const json Mudanca{{"nome_fantasia", "Alfa Estacionamento"}, {"vagas_total", 120}, {"flg_qr_code", true},
        {"imp_avulso_saida", "nunca"}, {"smtp_senha", " segredo "}, {"consulta_placa_online", true},
        {"tem_logo", true}};
    const auto R = S.Put("/configuracoes", Mudanca, A());
    ASSERT_EQ(R.Status, 200) << R.Bruto;
    const auto D = S.Get("/configuracoes", O()).Corpo["data"];
    EXPECT_EQ(D["nome_fantasia"], "Alfa Estacionamento");
    EXPECT_EQ(D["vagas_total"], 120);
    EXPECT_EQ(D["flg_qr_code"], true);
    EXPECT_EQ(D["imp_avulso_saida"], "nunca");
    EXPECT_EQ(D["imp_avulso_entrada"], "sempre");
    EXPECT_EQ(D["consulta_placa_online"], false) << "chave só de leitura";
    EXPECT_EQ(D["tem_logo"], false) << "chave só de leitura";
    EXPECT_EQ(D["tem_smtp_senha"], true);
    EXPECT_EQ(D["smtp_porta"], 587);
    EXPECT_EQ(R.Bruto.find("segredo"), std::string::npos);
    EXPECT_EQ(S.Get("/configuracoes", O()).Bruto.find("segredo"), std::string::npos);
    const auto Guardada = S.Banco->Empresas().PorId(Alfa.EmpresaId)->Cfg.SmtpSenhaCifrada;
    EXPECT_EQ(Guardada.find("segredo"), std::string::npos);
    EXPECT_EQ(S.Cofre->Abrir(Guardada), " segredo ");

    // A blank password leaves the stored one alone.
    ASSERT_EQ(S.Put("/configuracoes", json{{"smtp_senha", "   "}}, A()).Status, 200);
    EXPECT_EQ(S.Banco->Empresas().PorId(Alfa.EmpresaId)->Cfg.SmtpSenhaCifrada, Guardada);
}

TEST_F(Empresa, ConfiguracoesRecusamValoresForaDoDominio)
{
    const json Ruins[] = {{{"imp_fechamento_caixa", "sempre"}}, {{"imp_avulso_entrada", "talvez"}},
        {{"smtp_porta", 70000}}, {{"flg_cod_barras", "true"}}, {{"nome_fantasia", "  "}}};
    for (const auto& Corpo : Ruins)
        EXPECT_EQ(S.Put("/configuracoes", Corpo, A()).Status, 422) << Corpo;
    EXPECT_EQ(S.Get("/configuracoes", A()).Corpo["data"]["imp_fechamento_caixa"], "resumido");
}

TEST_F(Empresa, EstacaoPorEstacaoDeTrabalho)
{
    auto Na = [&](const std::string& Estacao) { return S.Com(Alfa.Chave, Operador, Estacao); };
    ASSERT_EQ(S.Put("/estacao", json{{"apelido", "Caixa 1"}, {"impressora_ticket", "EPSON"}, {"papel", "58"}},
                   Na("PC1-001122334455"))
                  .Status,
        200);
    const auto Pc1 = S.Get("/estacao", Na("PC1-001122334455")).Corpo["data"];
    EXPECT_EQ(Pc1,
        (json{
            {"codigo", "PC1-001122334455"}, {"apelido", "Caixa 1"}, {"impressora_ticket", "EPSON"}, {"papel", "58"}}));
    const auto Pc2 = S.Get("/estacao", Na("PC2")).Corpo["data"];
    EXPECT_EQ(Pc2["apelido"], "PC2");
    EXPECT_EQ(Pc2["papel"], "80");
    EXPECT_EQ(S.Put("/estacao", json{{"papel", "76"}}, Na("PC1-001122334455")).Status, 422);
    // The same workstation code in another company is another workstation.
    EXPECT_EQ(S.Get("/estacao", S.Com(Beta.Chave, AdminBeta, "PC1-001122334455")).Corpo["data"]["apelido"], "PC1");
}

TEST_F(Empresa, FormaNovaEditadaEDinheiroSempreComTroco)
{
    const auto Nova = S.Post("/formas-pagamento",
        json{{"nome", " Vale "}, {"tipo", "outros"}, {"agrupa", false}, {"permite_troco", false}, {"ordem", 9},
            {"ativo", true}},
        A());
    ASSERT_EQ(Nova.Status, 201) << Nova.Bruto;
    const int64_t Id = Nova.Corpo["data"]["id"];
    EXPECT_EQ(Nova.Corpo["data"]["nome"], "Vale");

    const auto Editada = S.Put("/formas-pagamento/" + std::to_string(Id),
        json{{"nome", "Vale"}, {"tipo", "dinheiro"}, {"agrupa", false}, {"permite_troco", false}, {"ordem", 9},
            {"ativo", false}},
        A());
    ASSERT_EQ(Editada.Status, 200);
    EXPECT_EQ(Editada.Corpo["data"]["permite_troco"], true);
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"].size(), 4u);
    EXPECT_EQ(S.Get("/formas-pagamento?todas=1", A()).Corpo["data"].size(), 5u);

    const json Ruins[] = {{{"nome", ""}, {"tipo", "pix"}}, {{"nome", "X"}, {"tipo", "cheque"}},
        {{"nome", "X"}, {"tipo", "pix"}, {"ordem", 10000}}, {{"nome", "X"}, {"tipo", "pix"}, {"ordem", -1}}};
    for (const auto& Corpo : Ruins)
        EXPECT_EQ(S.Post("/formas-pagamento", Corpo, A()).Status, 422) << Corpo;
    const auto Tipos = S.Get("/formas-pagamento/tipos", A()).Corpo["data"];
    EXPECT_EQ(Tipos.size(), 5u);
    EXPECT_EQ(Tipos[0], (json{{"tipo", "dinheiro"}, {"nome", "Dinheiro"}}));
}

TEST_F(Empresa, UmaEmpresaNaoLeNemMudaADaOutra)
{
    const int64_t FormaAlfa = S.Get("/formas-pagamento", A()).Corpo["data"][1]["id"];
    const auto R = S.Put("/formas-pagamento/" + std::to_string(FormaAlfa), json{{"ativo", false}}, B());
    EXPECT_EQ(R.Status, 404);
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"][1]["ativo"], true);

    ASSERT_EQ(S.Put("/configuracoes", json{{"nome_fantasia", "Beta Nova"}}, B()).Status, 200);
    EXPECT_EQ(S.Get("/configuracoes", A()).Corpo["data"]["nome_fantasia"], "alfa");
    const auto FormasBeta = S.Get("/formas-pagamento?todas=1", B());
    for (const auto& F : FormasBeta.Corpo["data"])
        EXPECT_EQ(S.Banco->FormasPagamento().PorId(Beta.EmpresaId, F["id"]).has_value(), true);
    // Beta's token with Alfa's key is refused, not served from either company.
    EXPECT_EQ(S.Get("/configuracoes", S.Com(Alfa.Chave, AdminBeta)).Status, 403);
}

TEST_F(Empresa, PostRepetidoComAMesmaChaveDevolveOPrimeiroResultado)
{
    auto Com = [&](TCabecalhos Cab, const std::string& Chave) {
        Cab.emplace("Idempotency-Key", Chave);
        return Cab;
    };
    const json Corpo{{"nome", "Vale"}, {"tipo", "outros"}};
    const auto Primeira = S.Post("/formas-pagamento", Corpo, Com(A(), "4b3c1f0e-1111-2222-3333-444455556666"));
    const auto Segunda = S.Post("/formas-pagamento", Corpo, Com(A(), "4b3c1f0e-1111-2222-3333-444455556666"));
    ASSERT_EQ(Primeira.Status, 201);
    EXPECT_EQ(Segunda.Status, 200) << "a replayed creation creates nothing";
    EXPECT_EQ(Segunda.Corpo["data"]["id"], Primeira.Corpo["data"]["id"]);
    EXPECT_EQ(Segunda.Corpo["data"]["repetido"], true);
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"].size(), 5u);

    // The same key from another company is that company's own first request.
    const auto DaBeta = S.Post("/formas-pagamento", Corpo, Com(B(), "4b3c1f0e-1111-2222-3333-444455556666"));
    EXPECT_EQ(DaBeta.Status, 201);
    EXPECT_FALSE(DaBeta.Corpo["data"].contains("repetido"));
    EXPECT_EQ(S.Get("/formas-pagamento", B()).Corpo["data"].size(), 5u);

    // A refused request is an outcome too: replaying it answers the refusal without running again.
    const json Ruim{{"nome", ""}, {"tipo", "pix"}};
    const auto Recusa = S.Post("/formas-pagamento", Ruim, Com(A(), "k2"));
    const auto RecusaDeNovo = S.Post("/formas-pagamento", Ruim, Com(A(), "k2"));
    EXPECT_EQ(Recusa.Status, 422);
    EXPECT_EQ(RecusaDeNovo.Status, 422);
    EXPECT_EQ(RecusaDeNovo.Corpo["erro"]["codigo"], Recusa.Corpo["erro"]["codigo"]);
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"].size(), 5u);
}

TEST_F(Empresa, UltimaFormaAtivaNaoSeDesativa)
{
    const auto Formas = S.Get("/formas-pagamento", A()).Corpo["data"];
    ASSERT_EQ(Formas.size(), 4u);
    for (size_t I = 1; I < Formas.size(); ++I)
        ASSERT_EQ(
            S.Put("/formas-pagamento/" + std::to_string(Formas[I]["id"].get<int64_t>()), json{{"ativo", false}}, A())
                .Status,
            200);
    const std::string Ultima = "/formas-pagamento/" + std::to_string(Formas[0]["id"].get<int64_t>());
    const auto Recusa = S.Put(Ultima, json{{"ativo", false}}, A());
    EXPECT_EQ(Recusa.Status, 409);
    EXPECT_EQ(Recusa.Corpo["erro"]["codigo"], "ultima_forma_ativa");
    EXPECT_NE(
        Recusa.Corpo["erro"]["mensagem"].get<std::string>().find("única forma de pagamento ativa"), std::string::npos);
    EXPECT_EQ(S.Get("/formas-pagamento", A()).Corpo["data"].size(), 1u);
    // Other changes of the last active method still go through.
    EXPECT_EQ(S.Put(Ultima, json{{"nome", "Espécie"}, {"ativo", true}}, A()).Status, 200);
}
