// The command line's bulk company creation: every line is a usable company.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BancoSqlite.h"
#include "Comandos.h"
#include "Cripto.h"

namespace {
namespace fs = std::filesystem;

class ComandosTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPasta = fs::temp_directory_path() / ("tarvola-cmd-" + TokenAleatorio(6));
        fs::create_directories(FPasta);
        FBanco = (FPasta / "t.db").string();
    }
    void TearDown() override { fs::remove_all(FPasta); }

    int Rodar(std::vector<std::string> Args)
    {
        Args.insert(Args.end(), {"--banco", FBanco});
        FSaida.str("");
        FErros.str("");
        return ExecutarComando(Args, FSaida, FErros);
    }

    std::vector<std::vector<std::string>> Linhas() const
    {
        std::vector<std::vector<std::string>> Resultado;
        std::istringstream Texto(FSaida.str());
        for (std::string Linha; std::getline(Texto, Linha);) {
            std::vector<std::string> Campos;
            std::istringstream Partes(Linha);
            for (std::string Campo; std::getline(Partes, Campo, '\t');)
                Campos.push_back(Campo);
            Resultado.push_back(Campos);
        }
        return Resultado;
    }

    fs::path FPasta;
    std::string FBanco;
    std::ostringstream FSaida, FErros;
};

TEST_F(ComandosTeste, LoteCriaUmaEmpresaPorLinhaComChavePropria)
{
    ASSERT_EQ(Rodar({"criar-empresa", "--nome", "Carga", "--login", "admin", "--quantidade", "3"}), 0) << FErros.str();
    const auto L = Linhas();
    ASSERT_EQ(L.size(), 3u) << FSaida.str();
    TBancoSqlite Banco(FBanco);
    for (size_t I = 0; I < L.size(); ++I) {
        ASSERT_EQ(L[I].size(), 4u) << FSaida.str();
        EXPECT_EQ(L[I][2], "admin");
        EXPECT_FALSE(L[I][3].empty());
        const auto Empresa = Banco.Empresas().PorChave(Sha256Hex(L[I][1]));
        ASSERT_TRUE(Empresa) << "linha " << I;
        EXPECT_EQ(std::to_string(Empresa->Id), L[I][0]);
        EXPECT_EQ(Empresa->Cfg.NomeFantasia, "Carga " + std::to_string(I + 1));
    }
}

TEST_F(ComandosTeste, QuantidadeInvalidaNaoCriaNada)
{
    for (const std::string Qtd : {"0", "-2", "abc", "3x", "100001"}) {
        EXPECT_EQ(Rodar({"criar-empresa", "--nome", "Carga", "--login", "admin", "--quantidade", Qtd}), 2) << Qtd;
        EXPECT_TRUE(FSaida.str().empty()) << Qtd;
    }
    TBancoSqlite Banco(FBanco);
    Banco.Migrar();
    EXPECT_TRUE(Banco.Empresas().Listar().empty());
}

TEST_F(ComandosTeste, LoteRecusadoFalhaSemLinhas)
{
    EXPECT_EQ(Rodar({"criar-empresa", "--nome", "Carga", "--login", "nome com espaço", "--quantidade", "4"}), 1);
    EXPECT_TRUE(FSaida.str().empty()) << FSaida.str();
    EXPECT_NE(FErros.str().find("Login inválido"), std::string::npos) << FErros.str();
}

// A small executable of this machine, and variants of it that no workstation could run.
class PublicarVersaoTeste : public ComandosTeste {
protected:
    void SetUp() override
    {
        ComandosTeste::SetUp();
        FBuild = (FPasta / "build").string();
        fs::copy_file("/bin/true", FBuild);
    }

    std::string Variante(const std::string& Nome, size_t Posicao, const std::string& Bytes) const
    {
        std::string Conteudo;
        {
            std::ifstream Entrada(FBuild, std::ios::binary);
            Conteudo.assign(std::istreambuf_iterator<char>(Entrada), std::istreambuf_iterator<char>());
        }
        Conteudo.replace(Posicao, Bytes.size(), Bytes);
        const std::string Caminho = (FPasta / Nome).string();
        std::ofstream(Caminho, std::ios::binary) << Conteudo;
        return Caminho;
    }

    int Publicar(const std::string& Arquivo, const std::string& Versao, bool Forcar = false)
    {
        std::vector<std::string> Args{"publicar-versao", "--arquivo", Arquivo, "--versao", Versao};
        if (Forcar)
            Args.push_back("--forcar");
        return Rodar(Args);
    }

    std::string UltimaPublicada() const
    {
        TBancoSqlite Banco(FBanco);
        Banco.Migrar();
        const auto Ultima = Banco.Versoes().Ultima();
        return Ultima ? Ultima->Versao : "";
    }

    std::string FBuild;
};

TEST_F(PublicarVersaoTeste, SoAceitaExecutavelDestaArquitetura)
{
    const std::string Texto = (FPasta / "notas.txt").string();
    std::ofstream(Texto) << "#!/bin/sh\necho nao sou um programa\n";
    const std::string Cortado = Variante("cortado", 0, "");
    fs::resize_file(Cortado, 10); // the start of a header, cut before its machine field
    struct TCaso {
        const char* Nome;
        std::string Arquivo;
    };
    const std::vector<TCaso> Casos{
        {"texto", Texto},
        {"outra maquina", Variante("arm", 18, std::string("\xB7\x00", 2))}, // EM_AARCH64
        {"outra classe", Variante("32bits", 4, "\x01")},
        {"objeto relocavel", Variante("objeto", 16, std::string("\x01\x00", 2))}, // ET_REL
        {"cabecalho cortado", Cortado},
    };
    for (const auto& Caso : Casos) {
        EXPECT_EQ(Publicar(Caso.Arquivo, "1.6.0"), 1) << Caso.Nome;
        EXPECT_NE(FErros.str().find("não é um programa executável (ELF) para esta arquitetura"), std::string::npos)
            << Caso.Nome << ": " << FErros.str();
    }
    EXPECT_EQ(UltimaPublicada(), "");
    EXPECT_EQ(Publicar(FBuild, "1.6.0"), 0) << FErros.str();
    EXPECT_EQ(UltimaPublicada(), "1.6.0");
}

TEST_F(PublicarVersaoTeste, VersaoPrecisaSerMaiorQueAUltimaSalvoComForcar)
{
    ASSERT_EQ(Publicar(FBuild, "1.6.0"), 0) << FErros.str();
    for (const std::string Versao : {"1.6.0", "1.5.9", "1.6", "1.5.10"}) {
        EXPECT_EQ(Publicar(FBuild, Versao), 1) << Versao;
        EXPECT_NE(FErros.str().find("não é maior que a última publicada (1.6.0)"), std::string::npos)
            << Versao << ": " << FErros.str();
        EXPECT_EQ(UltimaPublicada(), "1.6.0") << Versao;
    }
    EXPECT_EQ(Publicar(FBuild, "1.10.0"), 0) << FErros.str();
    EXPECT_EQ(UltimaPublicada(), "1.10.0");
    // Going back to an older build is an operator's decision, made explicit.
    EXPECT_EQ(Publicar(FBuild, "1.6.0", true), 0) << FErros.str();
    EXPECT_EQ(UltimaPublicada(), "1.6.0");
}

TEST_F(ComandosTeste, SemQuantidadeMantemOAvisoDeUmaEmpresa)
{
    ASSERT_EQ(Rodar({"criar-empresa", "--nome", "Uma", "--login", "admin"}), 0) << FErros.str();
    EXPECT_NE(FSaida.str().find("Chave da empresa: "), std::string::npos);
    EXPECT_NE(FSaida.str().find("Senha provisória: "), std::string::npos);
}
TEST_F(ComandosTeste, EnderecoPublicoEProvedorDeConsultasSoAceitamEnderecoWeb)
{
    for (const char* ajuste : {"url_publica", "consulta_url"}) {
        SCOPED_TRACE(ajuste);
        for (const char* ruim : {"estaciona.example", "ftp://estaciona.example", "https://", "https://a b.example",
                 "https://estaciona.example/?x=1", "javascript:alert(1)"})
            EXPECT_EQ(Rodar({"ajustar", ajuste, ruim}), 2) << ruim;
        EXPECT_EQ(Rodar({"ajustar", ajuste, "https://estaciona.example"}), 0) << FErros.str();
        TBancoSqlite banco(FBanco);
        EXPECT_EQ(banco.Ajustes().Ler(ajuste), "https://estaciona.example");
    }
}

TEST_F(ComandosTeste, AjustesDoCelularEDosBancosConferidos)
{
    const std::string Bom = R"([{"nome": "inter", "rotulo": "Banco Inter", "sandbox": "https://sb.example/pix/v2",
        "producao": "https://api.example/pix/v2"}])";
    struct TCaso {
        const char* Nome;
        std::string Valor;
        int Codigo;
    };
    const std::vector<TCaso> Casos{
        {"pix_provedores", "não é json", 2},
        {"pix_provedores", R"({"nome": "inter"})", 2},
        {"pix_provedores", R"([{"nome": "inter", "sandbox": "https://a", "producao": "https://b"}])", 2},
        {"pix_provedores", R"([{"nome": "x", "rotulo": "X", "sandbox": "http://a", "producao": "https://b"}])", 2},
        {"pix_provedores", Bom, 0},
        {"celular_publicado", "talvez", 2},
        {"celular_publicado", "sim", 0},
        {"celular_download_url", "app.example/android", 2},
        {"celular_download_url", "https://app.example/android", 0},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(Rodar({"ajustar", C.Nome, C.Valor}), C.Codigo) << C.Nome << " " << C.Valor;
    TBancoSqlite Banco(FBanco);
    EXPECT_EQ(Banco.Ajustes().Ler("pix_provedores"), Bom);
    EXPECT_EQ(Banco.Ajustes().Ler("celular_publicado"), "sim");
    EXPECT_EQ(Banco.Ajustes().Ler("celular_download_url"), "https://app.example/android");
}
} // namespace
