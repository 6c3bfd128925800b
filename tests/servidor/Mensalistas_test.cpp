// Monthly customers over real HTTP against the in-process server: the record, its plates, the
// contract's situation, fees into the drawer, and their cars at the gate. The test clock starts on
// 2027-01-15 (UTC).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "ServidorTeste.h"

using nlohmann::json;

namespace {
std::string ParaUrl(const std::string& Texto)
{
    std::string Saida;
    for (unsigned char C : Texto) {
        char Codigo[4];
        std::snprintf(Codigo, sizeof Codigo, "%%%02X", C);
        Saida += std::isalnum(C) ? std::string(1, static_cast<char>(C)) : std::string(Codigo);
    }
    return Saida;
}

const std::string DataDeHoje = "2027-01-15";

class Mensalistas : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
        const json Tarifa{{"valor_30min", 5}, {"valor_1h", 10}, {"hora_1_ativa", true}, {"tolerancia_ativa", false}};
        for (int D = 0; D < 7; ++D)
            ASSERT_EQ(S.Put("/tarifas/" + std::to_string(D), Tarifa, A()).Status, 200);
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    static TCabecalhos ComChave(TCabecalhos C, const std::string& Chave)
    {
        C.emplace("Idempotency-Key", Chave);
        return C;
    }
    static std::string Rota(int64_t Id, const std::string& Resto = "")
    {
        return "/mensalistas/" + std::to_string(Id) + Resto;
    }

    // A customer as the record dialog sends it: due on the 10th, R$ 250,00, no limit of cars.
    static json Ficha(const std::string& Nome, const std::string& ValidoAte = "2027-01-31")
    {
        json F{{"nome", Nome}, {"cpf_cnpj", ""}, {"telefone", ""}, {"whatsapp", ""}, {"email", ""},
            {"valor_mensalidade", 250.0}, {"dia_vencimento", 10}};
        if (!ValidoAte.empty())
            F["valido_ate"] = ValidoAte;
        F["observacao"] = "";
        F["varios_veiculos"] = true;
        F["limite_veiculos"] = 0;
        return F;
    }
    int64_t Criar(const json& F)
    {
        const auto R = S.Post("/mensalistas", F, A());
        EXPECT_EQ(R.Status, 201) << R.Bruto;
        return R.Corpo["data"].value("id", int64_t{0});
    }
    TResultadoHttp Placa(int64_t Id, const std::string& Placa)
    {
        return S.Post(Rota(Id, "/veiculos"), json{{"placa", Placa}, {"modelo", "Onix"}, {"cor", "Prata"}}, A());
    }
    json Entrar(const std::string& Placa)
    {
        const auto R
            = S.Post("/patio", json{{"placa", Placa}, {"marca", ""}, {"modelo", "Onix"}, {"cor", "Prata"}}, O());
        EXPECT_EQ(R.Status, 201) << R.Bruto;
        return R.Corpo["data"]["ticket"];
    }
    json Portaria(const std::string& Placa) { return S.Get("/placas/" + Placa, O()).Corpo["data"]["mensalista"]; }
    int64_t FormaDo(const std::string& Tipo)
    {
        const auto Formas = S.Get("/formas-pagamento", O());
        for (const auto& F : Formas.Corpo["data"])
            if (F["tipo"] == Tipo)
                return F["id"];
        ADD_FAILURE() << Tipo;
        return 0;
    }
    json Mensalidade(const std::string& Competencia, double Valor, const std::string& Tipo = "dinheiro")
    {
        return {{"competencia", Competencia}, {"valor", Valor}, {"forma_pagamento_id", FormaDo(Tipo)}};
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
    const std::vector<TCaso> Casos{
        {"vence hoje", DataDeHoje, true, "vencendo", "em dia"},
        {"venceu ontem", "2027-01-14", true, "vencido", "vencido"},
        {"vence em cinco dias", "2027-01-20", true, "vencendo", "em dia"},
        {"vence em seis dias", "2027-01-21", true, "em_dia", "em dia"},
        {"sem data de fim", "", true, "em_dia", "em dia"},
        {"inativo com validade", "2027-06-30", false, "inativo", "nada"},
    };
    int N = 0;
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        json F = Ficha(Caso.Nome, Caso.ValidoAte);
        F["ativo"] = Caso.Ativo;
        const int64_t Id = Criar(F);
        const std::string P = "SIT" + std::to_string(1000 + N++);
        ASSERT_EQ(Placa(Id, P).Status, 200);
        const auto Detalhe = S.Get(Rota(Id), O());
        ASSERT_EQ(Detalhe.Status, 200);
        EXPECT_EQ(Detalhe.Corpo["data"]["situacao"], Caso.Situacao);
        EXPECT_EQ(Detalhe.Corpo["data"]["placas"], P);

        const auto Consulta = S.Get("/placas/" + P, O()).Corpo["data"];
        const json Bloco = Consulta["mensalista"];
        EXPECT_EQ(Consulta["modelo"], Caso.Ativo ? "Onix" : "") << "o carro de um contrato ativo vem do cadastro";
        const json Ticket = Entrar(P);
        if (std::string(Caso.NaPortaria) == "nada") {
            EXPECT_TRUE(Bloco.is_null()) << Bloco;
            EXPECT_FALSE(Ticket["is_mensalista"].get<bool>());
            continue;
        }
        ASSERT_TRUE(Bloco.is_object());
        EXPECT_EQ(Bloco["nome"], Caso.Nome);
        const bool EmDia = std::string(Caso.NaPortaria) == "em dia";
        EXPECT_EQ(Bloco["em_dia"], EmDia);
        EXPECT_EQ(Bloco["data_fim"], Caso.ValidoAte.empty() ? json() : json(Caso.ValidoAte));
        EXPECT_TRUE(Bloco["outro_no_patio"].is_null());
        EXPECT_EQ(Ticket["is_mensalista"], EmDia) << "vencido entra como avulso";
    }
    const auto Lista = S.Get("/mensalistas", O());
    ASSERT_EQ(Lista.Status, 200);
    EXPECT_EQ(Lista.Corpo["data"].size(), Casos.size());
}

TEST_F(Mensalistas, MensalidadeEstendeUmaVezRepeticaoRegistraUmaVezECaixaSoma)
{
    ASSERT_EQ(S.Post("/caixa/abrir", json{{"valor_abertura", 50}}, O()).Status, 201);
    const int64_t Id = Criar(Ficha("Ana Souza", "2027-01-31"));

    const auto Primeira = S.Post(Rota(Id, "/pagamentos"), Mensalidade("2027-02", 250), ComChave(O(), "mens-1"));
    ASSERT_EQ(Primeira.Status, 200) << Primeira.Bruto;
    EXPECT_EQ(Primeira.Corpo["data"]["valido_ate"], "2027-03-10") << "até o vencimento do mês seguinte";
    ASSERT_EQ(Primeira.Corpo["data"]["pagamentos"].size(), 1u);
    EXPECT_EQ(Primeira.Corpo["data"]["pagamentos"][0]["competencia"], "2027-02");
    EXPECT_EQ(Primeira.Corpo["data"]["pagamentos"][0]["forma"], "Dinheiro");

    // The reply was lost and the client sends the same receipt again under its key.
    const auto Repeticao = S.Post(Rota(Id, "/pagamentos"), Mensalidade("2027-02", 250), ComChave(O(), "mens-1"));
    ASSERT_EQ(Repeticao.Status, 200);
    EXPECT_TRUE(Repeticao.Corpo["data"].value("repetido", false));
    const auto Detalhe = S.Get(Rota(Id), O());
    EXPECT_EQ(Detalhe.Corpo["data"]["pagamentos"].size(), 1u);
    EXPECT_EQ(Detalhe.Corpo["data"]["valido_ate"], "2027-03-10");

    // A new click on the same month without a key is refused unless asked for on purpose.
    const auto Segunda = S.Post(Rota(Id, "/pagamentos"), Mensalidade("2027-02", 250), O());
    EXPECT_EQ(Segunda.Status, 409);
    EXPECT_EQ(Segunda.Corpo["erro"]["codigo"], "competencia_recebida");
    EXPECT_EQ(Segunda.Corpo["erro"]["mensagem"],
        "A mensalidade de 02/2027 já foi recebida. Para receber de novo a mesma competência, confirme o "
        "recebimento repetido.");
    json Proposital = Mensalidade("2027-02", 100, "pix");
    Proposital["repetir_competencia"] = true;
    const auto Terceira = S.Post(Rota(Id, "/pagamentos"), Proposital, O());
    ASSERT_EQ(Terceira.Status, 200) << Terceira.Bruto;
    EXPECT_EQ(Terceira.Corpo["data"]["pagamentos"].size(), 2u);
    EXPECT_EQ(Terceira.Corpo["data"]["valido_ate"], "2027-03-10") << "o mesmo mês não estende de novo";

    // The drawer adds the fees up like ticket payments, by method, and its closing counts them.
    const auto Caixa = S.Get("/caixa/atual", O()).Corpo["data"];
    EXPECT_DOUBLE_EQ(Caixa["resumo"]["entradas"].get<double>(), 350);
    EXPECT_DOUBLE_EQ(Caixa["resumo"]["esperado_dinheiro"].get<double>(), 300);
    ASSERT_EQ(Caixa["resumo"]["por_forma"].size(), 2u);
    EXPECT_EQ(Caixa["resumo"]["por_forma"][0], (json{{"forma", "Dinheiro"}, {"total", 250.0}}));
    ASSERT_EQ(Caixa["movimentos"].size(), 2u);
    EXPECT_EQ(Caixa["movimentos"][0]["descricao"], "Mensalidade 02/2027 Ana Souza - Dinheiro");
    const auto Fechamento = S.Post("/caixa/" + std::to_string(Caixa["id"].get<int64_t>()) + "/fechar",
        json{{"valor_informado", 300}, {"observacao", ""}}, O());
    ASSERT_EQ(Fechamento.Status, 200) << Fechamento.Bruto;
    EXPECT_DOUBLE_EQ(Fechamento.Corpo["data"]["diferenca"].get<double>(), 0);
}

TEST_F(Mensalistas, MensalidadeRecusada)
{
    const int64_t Id = Criar(Ficha("Bruno"));
    json Inativo = Ficha("Carla");
    Inativo["ativo"] = false;
    const int64_t IdInativo = Criar(Inativo);
    struct TCaso {
        const char* Nome;
        int64_t Id;
        json Corpo;
        int Status;
        const char* Mensagem;
    };
    json FormaDesconhecida = Mensalidade("2027-02", 250);
    FormaDesconhecida["forma_pagamento_id"] = 9999;
    const std::vector<TCaso> Casos{
        {"mes 13", Id, Mensalidade("2027-13", 250), 422, "Informe a competência no formato aaaa-mm."},
        {"competencia com barra", Id, Mensalidade("02/2027", 250), 422, "Informe a competência no formato aaaa-mm."},
        {"valor zero", Id, Mensalidade("2027-02", 0), 422, "Informe o valor recebido."},
        {"forma desconhecida", Id, FormaDesconhecida, 422, "Forma de pagamento não encontrada."},
        {"contrato inativo", IdInativo, Mensalidade("2027-02", 250), 409,
            "Este mensalista está inativo. Reative o contrato antes de receber."},
        {"mensalista inexistente", 999999, Mensalidade("2027-02", 250), 404, "Mensalista não encontrado."},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        const auto R = S.Post(Rota(Caso.Id, "/pagamentos"), Caso.Corpo, O());
        EXPECT_EQ(R.Status, Caso.Status) << R.Bruto;
        EXPECT_EQ(R.Corpo["erro"]["mensagem"], Caso.Mensagem);
    }
    EXPECT_EQ(S.Get(Rota(Id), O()).Corpo["data"]["pagamentos"].size(), 0u);
    EXPECT_EQ(S.Get(Rota(Id), O()).Corpo["data"]["valido_ate"], "2027-01-31");
}

TEST_F(Mensalistas, UmaPlacaFicaEmUmSoContratoAtivo)
{
    const int64_t Ana = Criar(Ficha("Ana"));
    const int64_t Bia = Criar(Ficha("Bia"));
    const auto Primeira = Placa(Ana, "abc-1d23");
    ASSERT_EQ(Primeira.Status, 200) << Primeira.Bruto;
    EXPECT_EQ(Primeira.Corpo["data"]["veiculos"][0]["placa"], "ABC1D23") << "placa normalizada como na entrada";

    const auto DeOutro = Placa(Bia, "ABC1D23");
    EXPECT_EQ(DeOutro.Status, 409);
    EXPECT_EQ(DeOutro.Corpo["erro"]["mensagem"], "A placa ABC1D23 já é do mensalista Ana.");
    const auto Repetida = Placa(Ana, "ABC 1D23");
    EXPECT_EQ(Repetida.Status, 409);
    EXPECT_EQ(Repetida.Corpo["erro"]["mensagem"], "Esta placa já está neste mensalista.");
    EXPECT_EQ(Placa(Ana, "AB-1").Status, 422) << "placa curta demais";

    // Ana's contract ends: the plate is free for Bia, and Ana cannot come back holding it.
    json Fim = Ficha("Ana");
    Fim["ativo"] = false;
    ASSERT_EQ(S.Put(Rota(Ana), Fim, A()).Status, 200);
    ASSERT_EQ(Placa(Bia, "ABC1D23").Status, 200);
    EXPECT_EQ(Portaria("ABC1D23")["nome"], "Bia");
    Fim["ativo"] = true;
    const auto Volta = S.Put(Rota(Ana), Fim, A());
    EXPECT_EQ(Volta.Status, 409);
    EXPECT_EQ(Volta.Corpo["erro"]["mensagem"], "A placa ABC1D23 já é do mensalista Bia.");
    EXPECT_EQ(S.Get(Rota(Ana), A()).Corpo["data"]["ativo"], false);

    // Removing the plate from Bia frees it again.
    const int64_t VeiculoDaBia = S.Get(Rota(Bia), A()).Corpo["data"]["veiculos"][0]["id"];
    const auto Removida = S.Delete(Rota(Bia, "/veiculos/" + std::to_string(VeiculoDaBia)), A());
    ASSERT_EQ(Removida.Status, 200) << Removida.Bruto;
    EXPECT_TRUE(Removida.Corpo["data"]["veiculos"].empty());
    EXPECT_EQ(S.Put(Rota(Ana), Fim, A()).Status, 200);
    EXPECT_EQ(S.Delete(Rota(Bia, "/veiculos/" + std::to_string(VeiculoDaBia)), A()).Status, 404);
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
    const std::vector<TCaso> Casos{
        {"um carro por vez", false, 0, {true, false}, 1},
        {"dois ao mesmo tempo", true, 2, {true, true, false}, 2},
        {"sem limite", true, 0, {true, true, true}, 0},
    };
    int N = 0;
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        json F = Ficha(Caso.Nome);
        F["varios_veiculos"] = Caso.Varios;
        F["limite_veiculos"] = Caso.Limite;
        const int64_t Id = Criar(F);
        std::vector<std::string> Placas;
        for (size_t I = 0; I < Caso.Mensalista.size(); ++I) {
            Placas.push_back("LIM" + std::to_string(1000 + N++));
            ASSERT_EQ(Placa(Id, Placas.back()).Status, 200);
        }
        std::string PrimeiroNumero;
        for (size_t I = 0; I < Placas.size(); ++I) {
            SCOPED_TRACE(Placas[I]);
            const json Bloco = Portaria(Placas[I]);
            EXPECT_EQ(Bloco["em_dia"], true);
            EXPECT_EQ(Bloco["limite_veiculos"], Caso.LimiteNaPortaria);
            if (Caso.Mensalista[I])
                EXPECT_TRUE(Bloco["outro_no_patio"].is_null()) << Bloco;
            else {
                EXPECT_EQ(Bloco["outro_no_patio"]["placa"], Placas[0]);
                EXPECT_EQ(Bloco["outro_no_patio"]["numero"], PrimeiroNumero);
                EXPECT_EQ(Bloco["outro_no_patio"]["dentro"], I);
            }
            const json Ticket = Entrar(Placas[I]);
            if (I == 0)
                PrimeiroNumero = Ticket["numero"];
            EXPECT_EQ(Ticket["is_mensalista"], Caso.Mensalista[I]);
        }
    }
}

TEST_F(Mensalistas, CarroDoContratoSaiSemPagarEstacionamentoOExcedentePaga)
{
    json F = Ficha("Davi");
    F["varios_veiculos"] = false;
    const int64_t Id = Criar(F);
    ASSERT_EQ(Placa(Id, "DAV1A11").Status, 200);
    ASSERT_EQ(Placa(Id, "DAV2B22").Status, 200);
    const int64_t DoContrato = Entrar("DAV1A11")["id"];
    const int64_t Excedente = Entrar("DAV2B22")["id"];
    S.Relogio.Avancar(50 * 60);
    Admin = S.Entrar(Alfa.Chave, Alfa.Login, "nova-senha")["access_token"];
    Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];

    const auto Detalhe = S.Get("/patio/" + std::to_string(DoContrato), O());
    EXPECT_DOUBLE_EQ(Detalhe.Corpo["data"]["calculo"]["valor_total"].get<double>(), 0);
    const auto Saida
        = S.Post("/patio/" + std::to_string(DoContrato) + "/fechar", json{{"pagamentos", json::array()}}, O());
    ASSERT_EQ(Saida.Status, 200) << Saida.Bruto;
    EXPECT_DOUBLE_EQ(Saida.Corpo["data"]["calculo"]["valor_total"].get<double>(), 0);

    const auto SemPagar
        = S.Post("/patio/" + std::to_string(Excedente) + "/fechar", json{{"pagamentos", json::array()}}, O());
    EXPECT_EQ(SemPagar.Status, 422) << "o segundo carro entrou como avulso e paga";
    // With the first car gone, the second plate would now enter under the contract.
    EXPECT_TRUE(Portaria("DAV2B22")["outro_no_patio"].is_null());
}

TEST_F(Mensalistas, PutDoRegistroInteiroSemValidoAteApagaADataDeFim)
{
    const int64_t Id = Criar(Ficha("Eva", "2027-01-14"));
    EXPECT_EQ(S.Get(Rota(Id), A()).Corpo["data"]["situacao"], "vencido");
    json SemFim = Ficha("Eva Lima", "");
    SemFim["ativo"] = true;
    const auto R = S.Put(Rota(Id), SemFim, A());
    ASSERT_EQ(R.Status, 200) << R.Bruto;
    EXPECT_TRUE(R.Corpo["data"]["valido_ate"].is_null());
    EXPECT_EQ(R.Corpo["data"]["situacao"], "em_dia");
    EXPECT_EQ(S.Get(Rota(Id), A()).Corpo["data"]["nome"], "Eva Lima");
}

TEST_F(Mensalistas, FichaRecusada)
{
    struct TCaso {
        const char* Nome;
        const char* Campo;
        json Valor;
        const char* Mensagem;
    };
    const std::vector<TCaso> Casos{
        {"nome em branco", "nome", "   ", "Informe o nome."},
        {"dia zero", "dia_vencimento", 0, "O dia de vencimento deve ficar entre 1 e 28."},
        {"dia 29", "dia_vencimento", 29, "O dia de vencimento deve ficar entre 1 e 28."},
        {"data que não existe", "valido_ate", "2027-02-30", "Data de validade inválida. Use aaaa-mm-dd."},
        {"data brasileira", "valido_ate", "31/01/2027", "Data de validade inválida. Use aaaa-mm-dd."},
        {"limite 100", "limite_veiculos", 100, "Quantidade de carros inválida. Use 0 (sem limite) ou de 2 a 99."},
        {"mensalidade negativa", "valor_mensalidade", -1, "Mensalidade inválida."},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        json F = Ficha("Fabio");
        F[Caso.Campo] = Caso.Valor;
        const auto R = S.Post("/mensalistas", F, A());
        EXPECT_EQ(R.Status, 422) << R.Bruto;
        EXPECT_EQ(R.Corpo["erro"]["mensagem"], Caso.Mensagem);
    }
    json Dia28 = Ficha("Fabio");
    Dia28["dia_vencimento"] = 28;
    EXPECT_EQ(S.Post("/mensalistas", Dia28, A()).Status, 201);
    EXPECT_EQ(S.Get("/mensalistas", A()).Corpo["data"].size(), 1u);
}

TEST_F(Mensalistas, BuscaPorNomeOuPlaca)
{
    const int64_t Jose = Criar(Ficha("José da Silva"));
    ASSERT_EQ(Placa(Jose, "QWE1R23").Status, 200);
    Criar(Ficha("Maria Souza"));
    const std::vector<std::pair<std::string, std::vector<std::string>>> Casos{
        {"", {"José da Silva", "Maria Souza"}},
        {"JOSÉ", {"José da Silva"}},
        {"souza", {"Maria Souza"}},
        {"1R2", {"José da Silva"}},
        {"qwe-1", {"José da Silva"}},
        {"PEDRO", {}},
    };
    for (const auto& [Termo, Nomes] : Casos) {
        SCOPED_TRACE(Termo);
        const auto R = S.Get("/mensalistas?q=" + ParaUrl(Termo), O());
        ASSERT_EQ(R.Status, 200);
        std::vector<std::string> Achados;
        for (const auto& M : R.Corpo["data"])
            Achados.push_back(M["nome"]);
        EXPECT_EQ(Achados, Nomes);
    }
}

TEST_F(Mensalistas, OperadorNaoCadastraEIdsDeOutraEmpresaNaoExistem)
{
    const int64_t Id = Criar(Ficha("Gil"));
    ASSERT_EQ(Placa(Id, "GIL1A23").Status, 200);
    const int64_t Veiculo = S.Get(Rota(Id), A()).Corpo["data"]["veiculos"][0]["id"];
    const std::string RotaVeiculo = Rota(Id, "/veiculos/" + std::to_string(Veiculo));

    EXPECT_EQ(S.Post("/mensalistas", Ficha("Outro"), O()).Status, 403);
    EXPECT_EQ(S.Put(Rota(Id), Ficha("Outro"), O()).Status, 403);
    EXPECT_EQ(Placa(Id, "GIL2B34").Status, 200) << "o administrador cadastra";
    EXPECT_EQ(S.Post(Rota(Id, "/veiculos"), json{{"placa", "GIL3C45"}}, O()).Status, 403);
    EXPECT_EQ(S.Delete(RotaVeiculo, O()).Status, 403);
    EXPECT_EQ(S.Get("/mensalistas", O()).Status, 200);
    EXPECT_EQ(S.Get(Rota(Id), O()).Status, 200);
    EXPECT_EQ(S.Post(Rota(Id, "/pagamentos"), Mensalidade("2027-02", 250), O()).Status, 200)
        << "qualquer usuário recebe mensalidade";

    const TContaCriada Beta = S.NovaEmpresa("beta", "chefe");
    const TCabecalhos B = S.Com(Beta.Chave, S.EntrarETrocar(Beta)["access_token"]);
    std::string FormaBeta;
    const auto Formas = S.Get("/formas-pagamento", B);
    for (const auto& F : Formas.Corpo["data"])
        if (F["tipo"] == "dinheiro")
            FormaBeta = std::to_string(F["id"].get<int64_t>());
    EXPECT_EQ(S.Get(Rota(Id), B).Status, 404);
    EXPECT_EQ(S.Put(Rota(Id), Ficha("Roubado"), B).Status, 404);
    EXPECT_EQ(S.Post(Rota(Id, "/veiculos"), json{{"placa", "BET1A23"}}, B).Status, 404);
    EXPECT_EQ(S.Delete(RotaVeiculo, B).Status, 404);
    EXPECT_EQ(S.Post(Rota(Id, "/pagamentos"),
                   json{{"competencia", "2027-03"}, {"valor", 250}, {"forma_pagamento_id", std::stoll(FormaBeta)}}, B)
                  .Status,
        404);
    EXPECT_TRUE(S.Get("/mensalistas", B).Corpo["data"].empty());
    EXPECT_TRUE(S.Get("/placas/GIL1A23", B).Corpo["data"]["mensalista"].is_null());
    EXPECT_EQ(S.Get(Rota(Id), A()).Corpo["data"]["nome"], "Gil");
}
