/*
 * Tests version comparison by numeric parts, then the /versao and /app/download routes against a
 * build published through Publicar. Publicar writes the bytes to the versions folder and records
 * the version, the minimum version, the hash and the size in the database. The checks compare the
 * answers with those same bytes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ServidorTeste.h"
#include "Versao.h"

using nlohmann::json;

// Parts compare as numbers, not text, so 1.10.0 is newer than 1.9.9. A missing part counts as
// zero, so 1.5 equals 1.5.0.
TEST(CompararVersoes, ComparaNumeroANumero)
{
    struct TCaso {
        const char *A, *B;
        int Esperado;
    } casos[] = {
        {"1.5.4", "1.5.4", 0},
        {"1.10.0", "1.9.9", 1},
        {"1.5", "1.5.0", 0},
        {"1.5.4", "1.5.10", -1},
        {"2", "1.99.99", 1},
        {"1.5.4.1", "1.5.4", 1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CompararVersoes(c.A, c.B), c.Esperado) << c.A << " x " << c.B;
}

class VersaoPublicada : public ::testing::Test {
protected:
    // The recorded file name "build", hash and size all match the file written, so download and
    // /versao agree.
    void Publicar(const std::string& versao, const std::string& minima)
    {
        std::filesystem::create_directories(S.Ambiente->PastaVersoes);
        std::ofstream(std::filesystem::path(S.Ambiente->PastaVersoes) / "build", std::ios::binary) << Conteudo;
        S.Banco->Versoes().Publicar(TVersaoPublicada{0, versao, minima, "Correções", Sha256Hex(Conteudo),
            static_cast<int64_t>(Conteudo.size()), "build", "", 1});
    }
    TServidorTeste S;
    TContaCriada Conta = S.NovaEmpresa("alfa");
    // The length 13 is given explicitly so the embedded NUL byte is kept: 2 letters, NUL, \x01, a
    // space and 8 letters.
    const std::string Conteudo = std::string("MZ\0\x01 programa", 13);
};

TEST_F(VersaoPublicada, SemVersaoPublicadaNadaAAtualizarEDownload404)
{
    const auto r = S.Get("/versao?app=1.5.4", S.Com(Conta.Chave));
    ASSERT_EQ(r.Status, 200);
    EXPECT_FALSE(r.Corpo["data"]["atualizacao_disponivel"]);
    EXPECT_FALSE(r.Corpo["data"]["atualizacao_obrigatoria"]);
    EXPECT_EQ(r.Corpo["data"]["empresa"]["nome_fantasia"], "alfa");
    EXPECT_EQ(S.Get("/app/download").Status, 404);
}

TEST_F(VersaoPublicada, DisponivelEObrigatoriaSegundoAVersaoDoApp)
{
    Publicar("1.10.0", "1.5.0");
    struct TCaso {
        const char* App;
        bool Disponivel, Obrigatoria;
    } casos[] = {{"1.4.9", true, true}, {"1.5.0", true, false}, {"1.9.9", true, false}, {"1.10.0", false, false}};
    for (const auto& c : casos) {
        const auto r = S.Get(std::string("/versao?app=") + c.App, S.Com(Conta.Chave));
        ASSERT_EQ(r.Status, 200) << r.Bruto;
        const auto& d = r.Corpo["data"];
        EXPECT_EQ(d["atualizacao_disponivel"], c.Disponivel) << c.App;
        EXPECT_EQ(d["atualizacao_obrigatoria"], c.Obrigatoria) << c.App;
        EXPECT_EQ(d["versao_atual"], "1.10.0");
        EXPECT_EQ(d["app_min_versao"], "1.5.0");
        EXPECT_EQ(d["sha256"], Sha256Hex(Conteudo));
        EXPECT_EQ(d["tamanho"], Conteudo.size());
    }
}

TEST_F(VersaoPublicada, DownloadEntregaOsBytesDoBuild)
{
    Publicar("1.6.0", "");
    const auto r = S.Get("/app/download", S.Com(Conta.Chave));
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Bruto, Conteudo);
}

TEST_F(VersaoPublicada, TrechoForaDoArquivoRespondeComOEnvelope)
{
    Publicar("1.6.0", "");
    auto cab = S.Com(Conta.Chave);
    // The range starts at byte 23, ten past the end of the 13-byte file, so the answer is 416 in
    // the JSON envelope.
    cab.emplace("Range", "bytes=" + std::to_string(Conteudo.size() + 10) + "-");
    const auto r = S.Get("/app/download", cab);
    EXPECT_EQ(r.Status, 416);
    EXPECT_EQ(r.Corpo["ok"], false) << r.Bruto;
    EXPECT_EQ(r.Corpo["erro"]["codigo"], "faixa_invalida");
    // The old Range is erased first, because emplace would not replace an existing entry.
    cab.erase("Range");
    cab.emplace("Range", "bytes=2-4");
    const auto parte = S.Get("/app/download", cab);
    EXPECT_EQ(parte.Status, 206);
    // The range bytes=2-4 is inclusive, so 3 bytes come back with status 206.
    EXPECT_EQ(parte.Bruto, Conteudo.substr(2, 3));
}

TEST_F(VersaoPublicada, VersaoDoAppInvalidaERecusada)
{
    EXPECT_EQ(S.Get("/versao?app=abc", S.Com(Conta.Chave)).Status, 422);
    // A missing app parameter is refused the same way as one that is not a version.
    EXPECT_EQ(S.Get("/versao", S.Com(Conta.Chave)).Status, 422);
}
