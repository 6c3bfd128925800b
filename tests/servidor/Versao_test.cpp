#include <gtest/gtest.h>

#include <fstream>

#include "ServidorTeste.h"
#include "Versao.h"

using nlohmann::json;

TEST(CompararVersoes, ComparaNumeroANumero)
{
    struct TCaso {
        const char *A, *B;
        int Esperado;
    } Casos[] = {
        {"1.5.4", "1.5.4", 0},
        {"1.10.0", "1.9.9", 1},
        {"1.5", "1.5.0", 0},
        {"1.5.4", "1.5.10", -1},
        {"2", "1.99.99", 1},
        {"1.5.4.1", "1.5.4", 1},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(CompararVersoes(C.A, C.B), C.Esperado) << C.A << " x " << C.B;
}

class VersaoPublicada : public ::testing::Test {
protected:
    void Publicar(const std::string& Versao, const std::string& Minima)
    {
        std::filesystem::create_directories(S.Ambiente->PastaVersoes);
        std::ofstream(std::filesystem::path(S.Ambiente->PastaVersoes) / "build", std::ios::binary) << Conteudo;
        S.Banco->Versoes().Publicar(TVersaoPublicada{0, Versao, Minima, "Correções", Sha256Hex(Conteudo),
            static_cast<int64_t>(Conteudo.size()), "build", "", 1});
    }
    TServidorTeste S;
    TContaCriada Conta = S.NovaEmpresa("alfa");
    const std::string Conteudo = std::string("MZ\0\x01 programa", 13);
};

TEST_F(VersaoPublicada, SemVersaoPublicadaNadaAAtualizarEDownload404)
{
    const auto R = S.Get("/versao?app=1.5.4", S.Com(Conta.Chave));
    ASSERT_EQ(R.Status, 200);
    EXPECT_FALSE(R.Corpo["data"]["atualizacao_disponivel"]);
    EXPECT_FALSE(R.Corpo["data"]["atualizacao_obrigatoria"]);
    EXPECT_EQ(R.Corpo["data"]["empresa"]["nome_fantasia"], "alfa");
    EXPECT_EQ(S.Get("/app/download").Status, 404);
}

TEST_F(VersaoPublicada, DisponivelEObrigatoriaSegundoAVersaoDoApp)
{
    Publicar("1.10.0", "1.5.0");
    struct TCaso {
        const char* App;
        bool Disponivel, Obrigatoria;
    } Casos[] = {{"1.4.9", true, true}, {"1.5.0", true, false}, {"1.9.9", true, false}, {"1.10.0", false, false}};
    for (const auto& C : Casos) {
        const auto R = S.Get(std::string("/versao?app=") + C.App, S.Com(Conta.Chave));
        ASSERT_EQ(R.Status, 200) << R.Bruto;
        const auto& D = R.Corpo["data"];
        EXPECT_EQ(D["atualizacao_disponivel"], C.Disponivel) << C.App;
        EXPECT_EQ(D["atualizacao_obrigatoria"], C.Obrigatoria) << C.App;
        EXPECT_EQ(D["versao_atual"], "1.10.0");
        EXPECT_EQ(D["app_min_versao"], "1.5.0");
        EXPECT_EQ(D["sha256"], Sha256Hex(Conteudo));
        EXPECT_EQ(D["tamanho"], Conteudo.size());
    }
}

TEST_F(VersaoPublicada, DownloadEntregaOsBytesDoBuild)
{
    Publicar("1.6.0", "");
    const auto R = S.Get("/app/download", S.Com(Conta.Chave));
    EXPECT_EQ(R.Status, 200);
    EXPECT_EQ(R.Bruto, Conteudo);
}

TEST_F(VersaoPublicada, TrechoForaDoArquivoRespondeComOEnvelope)
{
    Publicar("1.6.0", "");
    auto Cab = S.Com(Conta.Chave);
    Cab.emplace("Range", "bytes=" + std::to_string(Conteudo.size() + 10) + "-");
    const auto R = S.Get("/app/download", Cab);
    EXPECT_EQ(R.Status, 416);
    EXPECT_EQ(R.Corpo["ok"], false) << R.Bruto;
    EXPECT_EQ(R.Corpo["erro"]["codigo"], "faixa_invalida");
    Cab.erase("Range");
    Cab.emplace("Range", "bytes=2-4");
    const auto Parte = S.Get("/app/download", Cab);
    EXPECT_EQ(Parte.Status, 206);
    EXPECT_EQ(Parte.Bruto, Conteudo.substr(2, 3));
}

TEST_F(VersaoPublicada, VersaoDoAppInvalidaERecusada)
{
    EXPECT_EQ(S.Get("/versao?app=abc", S.Com(Conta.Chave)).Status, 422);
    EXPECT_EQ(S.Get("/versao", S.Com(Conta.Chave)).Status, 422);
}
