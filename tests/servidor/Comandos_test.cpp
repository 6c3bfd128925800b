// The command line's bulk company creation: every line is a usable company.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "BancoDeTeste.h"
#include "Comandos.h"
#include "Cripto.h"

namespace {
namespace fs = std::filesystem;

// Fixture that gives each test its own temporary folder and database address, so no two tests
// share companies, settings or published builds; TearDown removes the folder and everything the
// commands wrote into it.
class ComandosTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random six-character suffix keeps repeated or parallel runs from landing in the same
        // folder under the system temp directory.
        FPasta = fs::temp_directory_path() / ("tarvola-cmd-" + TokenAleatorio(6));
        fs::create_directories(FPasta);
        FBanco = EnderecoDeTeste(FPasta);
    }
    void TearDown() override { fs::remove_all(FPasta); }

    // Appends --banco and --pasta after the caller's own arguments, so every command reaches this
    // test's database and folder. Both streams are emptied first, so each check reads only what
    // this run printed. The tests below expect exit code 0 on success, 2 when the arguments
    // themselves are rejected, and 1 when valid arguments lead to a refused operation.
    int Rodar(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--banco", FBanco, "--pasta", FPasta.string()});
        FSaida.str("");
        FErros.str("");
        return ExecutarComando(args, FSaida, FErros);
    }

    // Splits the captured output into lines and each line into tab-separated fields. getline drops
    // a trailing empty field, so the size checks on a line also fail when its last field is empty.
    std::vector<std::vector<std::string>> Linhas() const
    {
        std::vector<std::vector<std::string>> resultado;
        std::istringstream texto(FSaida.str());
        for (std::string linha; std::getline(texto, linha);) {
            std::vector<std::string> campos;
            std::istringstream partes(linha);
            for (std::string campo; std::getline(partes, campo, '\t');)
                campos.push_back(campo);
            resultado.push_back(campos);
        }
        return resultado;
    }

    // Per-test folder, the database address derived from it, and the captured standard output and
    // error of the last run.
    fs::path FPasta;
    std::string FBanco;
    std::ostringstream FSaida, FErros;
};

TEST_F(ComandosTeste, LoteCriaUmaEmpresaPorLinhaComChavePropria)
{
    ASSERT_EQ(Rodar({"criar-empresa", "--nome", "Carga", "--login", "admin", "--quantidade", "3"}), 0) << FErros.str();
    const auto l = Linhas();
    ASSERT_EQ(l.size(), 3u) << FSaida.str();
    TBancoSql banco(AbrirConexao(FBanco));
    for (size_t i = 0; i < l.size(); ++i) {
        ASSERT_EQ(l[i].size(), 4u) << FSaida.str();
        EXPECT_EQ(l[i][2], "admin");
        EXPECT_FALSE(l[i][3].empty());
        // The key is looked up through its hash, not as printed.
        const auto empresa = banco.Empresas().PorChave(Sha256Hex(l[i][1]));
        ASSERT_TRUE(empresa) << "linha " << i;
        EXPECT_EQ(std::to_string(empresa->Id), l[i][0]);
        EXPECT_EQ(empresa->Cfg.NomeFantasia, "Carga " + std::to_string(i + 1));
    }
}

TEST_F(ComandosTeste, QuantidadeInvalidaNaoCriaNada)
{
    // Zero, negative, non-numeric, trailing garbage and 100001 must each exit 2 and print nothing.
    for (const std::string qtd : {"0", "-2", "abc", "3x", "100001"}) {
        EXPECT_EQ(Rodar({"criar-empresa", "--nome", "Carga", "--login", "admin", "--quantidade", qtd}), 2) << qtd;
        EXPECT_TRUE(FSaida.str().empty()) << qtd;
    }
    TBancoSql banco(AbrirConexao(FBanco));
    // Migrar runs first because a command refused at argument parsing may never have created the
    // tables, and listing would then fail instead of returning empty.
    banco.Migrar();
    EXPECT_TRUE(banco.Empresas().Listar().empty());
}

// An invalid login refuses the whole batch with exit 1, and no line is printed for any company of
// the batch.
TEST_F(ComandosTeste, LoteRecusadoFalhaSemLinhas)
{
    EXPECT_EQ(Rodar({"criar-empresa", "--nome", "Carga", "--login", "nome com espaço", "--quantidade", "4"}), 1);
    EXPECT_TRUE(FSaida.str().empty()) << FSaida.str();
    EXPECT_NE(FErros.str().find("Login inválido"), std::string::npos) << FErros.str();
}

// A small executable of this machine, and variants of it that no workstation could run.
class PublicarVersaoTeste : public ComandosTeste {
protected:
    // Copies /bin/true as a real executable for the machine running the tests; the variants below
    // patch single fields of its header.
    void SetUp() override
    {
        ComandosTeste::SetUp();
        FBuild = (FPasta / "build").string();
        fs::copy_file("/bin/true", FBuild);
    }

    // Reads the build whole and overwrites bytes.size() bytes at posicao, so the copy keeps its
    // length. With an empty bytes string it is a plain copy, which the tests then cut short or
    // enlarge.
    std::string Variante(const std::string& nome, size_t posicao, const std::string& bytes) const
    {
        std::string conteudo;
        {
            std::ifstream entrada(FBuild, std::ios::binary);
            conteudo.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
        }
        conteudo.replace(posicao, bytes.size(), bytes);
        const std::string caminho = (FPasta / nome).string();
        std::ofstream(caminho, std::ios::binary) << conteudo;
        return caminho;
    }

    // --forcar is passed only when asked for, so the version check applies by default.
    int Publicar(const std::string& arquivo, const std::string& versao, bool forcar = false)
    {
        std::vector<std::string> args{"publicar-versao", "--arquivo", arquivo, "--versao", versao};
        if (forcar)
            args.push_back("--forcar");
        return Rodar(args);
    }

    // Opens its own connection and migrates, so it also works before anything was published; it
    // returns "" when no version exists.
    std::string UltimaPublicada() const
    {
        TBancoSql banco(AbrirConexao(FBanco));
        banco.Migrar();
        const auto ultima = banco.Versoes().Ultima();
        return ultima ? ultima->Versao : "";
    }

    std::string FBuild;
};

// Each wrong file exits 1 with the same message and publishes nothing; then the untouched copy
// publishes normally.
TEST_F(PublicarVersaoTeste, SoAceitaExecutavelDestaArquitetura)
{
    const std::string texto = (FPasta / "notas.txt").string();
    std::ofstream(texto) << "#!/bin/sh\necho nao sou um programa\n";
    const std::string cortado = Variante("cortado", 0, "");
    // Ten bytes keep the start of the ELF identification but end before the machine field at
    // offset 18.
    fs::resize_file(cortado, 10); // the start of a header, cut before its machine field
    struct TCaso {
        const char* Nome;
        std::string Arquivo;
    };
    // Offsets are ELF header fields: 4 is the class byte, 16 the object type and 18 the machine.
    // Each variant changes one field only, so each case exercises a single check.
    const std::vector<TCaso> casos{
        {"texto", texto},
        {"outra maquina", Variante("arm", 18, std::string("\xB7\x00", 2))}, // EM_AARCH64
        {"outra classe", Variante("32bits", 4, "\x01")},
        {"objeto relocavel", Variante("objeto", 16, std::string("\x01\x00", 2))}, // ET_REL
        {"cabecalho cortado", cortado},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(Publicar(caso.Arquivo, "1.6.0"), 1) << caso.Nome;
        EXPECT_NE(FErros.str().find("não é um programa executável (ELF) para esta arquitetura"), std::string::npos)
            << caso.Nome << ": " << FErros.str();
    }
    EXPECT_EQ(UltimaPublicada(), "");
    EXPECT_EQ(Publicar(FBuild, "1.6.0"), 0) << FErros.str();
    EXPECT_EQ(UltimaPublicada(), "1.6.0");
}

// Versions compare component by component as numbers. 1.6.0 (equal), 1.5.9, 1.6 and 1.5.10 must
// all be refused after 1.6.0. 1.10.0 is accepted because 10 > 6, even though "1.10.0" sorts before
// "1.6.0" as text.
TEST_F(PublicarVersaoTeste, VersaoPrecisaSerMaiorQueAUltimaSalvoComForcar)
{
    ASSERT_EQ(Publicar(FBuild, "1.6.0"), 0) << FErros.str();
    for (const std::string versao : {"1.6.0", "1.5.9", "1.6", "1.5.10"}) {
        EXPECT_EQ(Publicar(FBuild, versao), 1) << versao;
        EXPECT_NE(FErros.str().find("não é maior que a última publicada (1.6.0)"), std::string::npos)
            << versao << ": " << FErros.str();
        EXPECT_EQ(UltimaPublicada(), "1.6.0") << versao;
    }
    EXPECT_EQ(Publicar(FBuild, "1.10.0"), 0) << FErros.str();
    EXPECT_EQ(UltimaPublicada(), "1.10.0");
    // Going back to an older build is an operator's decision, made explicit.
    EXPECT_EQ(Publicar(FBuild, "1.6.0", true), 0) << FErros.str();
    // After a forced 1.6.0, Ultima returns 1.6.0, not 1.10.0: it reports the most recent
    // publication, not the highest number.
    EXPECT_EQ(UltimaPublicada(), "1.6.0");
}

// Without --quantidade the output keeps the labelled single-company form instead of tab-separated
// lines.
TEST_F(ComandosTeste, SemQuantidadeMantemOAvisoDeUmaEmpresa)
{
    ASSERT_EQ(Rodar({"criar-empresa", "--nome", "Uma", "--login", "admin"}), 0) << FErros.str();
    EXPECT_NE(FSaida.str().find("Chave da empresa: "), std::string::npos);
    EXPECT_NE(FSaida.str().find("Senha provisória: "), std::string::npos);
}
// Both settings accept only a scheme-and-host web address. A missing scheme, another scheme, an
// empty host, a space in the host, a query string or a script scheme each exit 2. The accepted
// value is stored exactly as given.
TEST_F(ComandosTeste, EnderecoPublicoEProvedorDeConsultasSoAceitamEnderecoWeb)
{
    for (const char* ajuste : {"url_publica", "consulta_url"}) {
        SCOPED_TRACE(ajuste);
        for (const char* ruim : {"estaciona.example", "ftp://estaciona.example", "https://", "https://a b.example",
                 "https://estaciona.example/?x=1", "javascript:alert(1)"})
            EXPECT_EQ(Rodar({"ajustar", ajuste, ruim}), 2) << ruim;
        EXPECT_EQ(Rodar({"ajustar", ajuste, "https://estaciona.example"}), 0) << FErros.str();
        TBancoSql banco(AbrirConexao(FBanco));
        EXPECT_EQ(banco.Ajustes().Ler(ajuste), "https://estaciona.example");
    }
}

TEST_F(ComandosTeste, AjustesDoCelularEDosBancosConferidos)
{
    // The accepted provider list is a JSON array of objects, each with nome, rotulo, sandbox and
    // production addresses and a token address, all https.
    const std::string bom = R"([{"nome": "inter", "rotulo": "Banco Inter", "sandbox": "https://sb.example/pix/v2",
        "producao": "https://api.example/pix/v2", "token": "https://api.example/oauth/token"}])";
    struct TCaso {
        const char* Nome;
        std::string Valor;
        int Codigo;
    };
    // Refused provider lists: text that is not JSON, an object instead of an array, a missing
    // rotulo, an http address, no token address, an http token, and only a sandbox token. The
    // conciliation interval must be a number and cannot be empty. celular_publicado rejects
    // "talvez", and the download address needs a scheme.
    const std::vector<TCaso> casos{
        {"pix_provedores", "não é json", 2},
        {"pix_provedores", R"({"nome": "inter"})", 2},
        {"pix_provedores", R"([{"nome": "inter", "sandbox": "https://a", "producao": "https://b"}])", 2},
        {"pix_provedores", R"([{"nome": "x", "rotulo": "X", "sandbox": "http://a", "producao": "https://b"}])", 2},
        {"pix_provedores", R"([{"nome": "x", "rotulo": "X", "sandbox": "https://a", "producao": "https://b"}])",
            2}, // no token address
        {"pix_provedores",
            R"([{"nome": "x", "rotulo": "X", "sandbox": "https://a", "producao": "https://b", "token": "http://t"}])",
            2},
        {"pix_provedores",
            R"([{"nome": "x", "rotulo": "X", "sandbox": "https://a", "producao": "https://b", "token_sandbox": "https://t"}])",
            2}, // production's token address missing
        {"pix_provedores", bom, 0},
        {"pix_conciliacao_segundos", "um minuto", 2},
        {"pix_conciliacao_segundos", "", 2},
        {"pix_conciliacao_segundos", "30", 0},
        {"celular_publicado", "talvez", 2},
        {"celular_publicado", "sim", 0},
        {"celular_download_url", "app.example/android", 2},
        {"celular_download_url", "https://app.example/android", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Rodar({"ajustar", c.Nome, c.Valor}), c.Codigo) << c.Nome << " " << c.Valor;
    TBancoSql banco(AbrirConexao(FBanco));
    EXPECT_EQ(banco.Ajustes().Ler("pix_provedores"), bom);
    EXPECT_EQ(banco.Ajustes().Ler("celular_publicado"), "sim");
    EXPECT_EQ(banco.Ajustes().Ler("celular_download_url"), "https://app.example/android");
}

TEST_F(ComandosTeste, ConsultaDePlacasLigadaPorEmpresaComTokenCifrado)
{
    ASSERT_EQ(Rodar({"criar-empresa", "--nome", "Placas", "--login", "admin", "--quantidade", "2"}), 0) << FErros.str();
    // Linhas reparses FSaida on each call; both calls read the output of the batch run, since
    // nothing ran in between.
    const std::string id = Linhas().at(0).at(0), outra = Linhas().at(1).at(0);
    struct TCaso {
        std::vector<std::string> Argumentos;
        int Codigo;
    };
    // In order: "sim" is not an accepted flag value, flg_qr_code is not an accepted setting, a
    // missing --empresa is rejected, and an unknown company exits 1. Only then does "1" turn the
    // flag on. Address and token are global settings, not per company.
    const std::vector<TCaso> casos{
        {{"ajustar-empresa", "--empresa", id, "consulta_placa_online", "sim"}, 2},
        {{"ajustar-empresa", "--empresa", id, "flg_qr_code", "1"}, 2},
        {{"ajustar-empresa", "consulta_placa_online", "1"}, 2},
        {{"ajustar-empresa", "--empresa", "987654", "consulta_placa_online", "1"}, 1},
        {{"ajustar-empresa", "--empresa", id, "consulta_placa_online", "1"}, 0},
        {{"ajustar", "consulta_placa_url", "placas.example"}, 2},
        {{"ajustar", "consulta_placa_url", "https://placas.example/v1"}, 0},
        {{"ajustar", "consulta_placa_token", "segredo-do-provedor"}, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Rodar(c.Argumentos), c.Codigo) << c.Argumentos.at(1) << " " << c.Argumentos.back() << FErros.str();
    TBancoSql banco(AbrirConexao(FBanco));
    EXPECT_TRUE(banco.Empresas().PorId(std::stoll(id))->Cfg.ConsultaPlaca);
    EXPECT_FALSE(banco.Empresas().PorId(std::stoll(outra))->Cfg.ConsultaPlaca) << "only the company named";
    EXPECT_EQ(banco.Ajustes().Ler("consulta_placa_url"), "https://placas.example/v1");
    const auto token = banco.Ajustes().Ler("consulta_placa_token").value_or("");
    // The stored token must be non-empty and must not contain the plain secret, so it is stored
    // transformed.
    EXPECT_EQ(token.find("segredo"), std::string::npos) << "kept sealed";
    EXPECT_FALSE(token.empty());

    ASSERT_EQ(Rodar({"ajustar-empresa", "--empresa", id, "consulta_placa_online", "0"}), 0);
    // A fresh connection reads the flag after it was turned off, so the "0" was persisted.
    TBancoSql depois(AbrirConexao(FBanco));
    EXPECT_FALSE(depois.Empresas().PorId(std::stoll(id))->Cfg.ConsultaPlaca);
}
} // namespace

// Workstations fetch every published build: one past 40 MB (a build with its debugging symbols)
// is published with a warning, and the size is always shown.
TEST_F(PublicarVersaoTeste, BuildGrandeAvisaMasPublica)
{
    ASSERT_EQ(Publicar(FBuild, "1.6.0"), 0) << FErros.str();
    // Sizes print in MB with a comma decimal; a small build shows "0,0 MB" and writes nothing to
    // the error stream.
    EXPECT_NE(FSaida.str().find(" bytes (0,0 MB)"), std::string::npos) << FSaida.str();
    EXPECT_EQ(FErros.str(), "");
    const std::string grande = Variante("grande", 0, "");
    // 41 × 1024 × 1024 = 42991616 bytes, printed as "41,0 MB", so MB here means 1048576 bytes.
    // Being over 40,0 MB adds a warning on the error stream, but the exit code stays 0 and the
    // version is published.
    fs::resize_file(grande, 41 * 1024 * 1024); // sparse: the header stays, the rest reads as zeros
    ASSERT_EQ(Publicar(grande, "1.7.0"), 0) << FErros.str();
    EXPECT_NE(FSaida.str().find("Tamanho: 42991616 bytes (41,0 MB)"), std::string::npos) << FSaida.str();
    EXPECT_NE(FErros.str().find("mais de 40,0 MB"), std::string::npos) << FErros.str();
    EXPECT_EQ(UltimaPublicada(), "1.7.0");
}

// The configuration file gives any option; the command line wins; a wrong file is refused
// before anything is done.
TEST_F(ComandosTeste, ArquivoDeConfiguracaoComALinhaDeComandoVencendo)
{
    const std::string conf = (FPasta / "servidor.conf").string();
    // Truncates on each write, so every case's file holds only its own text.
    const auto escrever = [&](const std::string& texto) { std::ofstream(conf, std::ios::trunc) << texto; };
    // Unlike Rodar, this passes only --configuracao, so the file is the sole source of banco and
    // pasta unless a case adds them itself.
    const auto rodar = [&](std::vector<std::string> args) {
        FSaida.str("");
        FErros.str("");
        args.insert(args.end(), {"--configuracao", conf});
        return ExecutarComando(args, FSaida, FErros);
    };
    const auto empresas = [&](const std::string& endereco) {
        TBancoSql banco(AbrirConexao(endereco));
        banco.Migrar();
        return banco.Empresas().Listar().size();
    };
    // Comment lines starting with '#', blank lines, and spaces around '=' or around the value must
    // all be ignored; the pasta line has none.
    escrever("# comentário\n\n  banco = " + FBanco + "  \npasta=" + FPasta.string() + "\nnome = Do Arquivo\n");
    ASSERT_EQ(rodar({"criar-empresa", "--login", "admin"}), 0) << FErros.str();
    ASSERT_EQ(empresas(FBanco), 1u);
    // --nome on the command line overrides the file's nome, so the second company is "Da Linha".
    ASSERT_EQ(rodar({"criar-empresa", "--login", "admin", "--nome", "Da Linha"}), 0) << FErros.str();
    std::set<std::string> nomes;
    for (const auto& e : TBancoSql(AbrirConexao(FBanco)).Empresas().Listar())
        nomes.insert(e.Cfg.NomeFantasia);
    EXPECT_EQ(nomes, (std::set<std::string>{"Do Arquivo", "Da Linha"}));

    struct TCaso {
        const char* Texto;
        const char* Erro;
    };
    for (const TCaso& caso : {TCaso{"bnaco = outro.db\n", "opção desconhecida: bnaco"},
             TCaso{"banco outro.db\n", "linha 2: use nome = valor"},
             TCaso{"login = a\nlogin = b\n", "linha 3: login aparece mais de uma vez"}}) {
        escrever(std::string("nome = X\n") + caso.Texto);
        EXPECT_EQ(rodar({"criar-empresa", "--login", "admin", "--banco", FBanco, "--pasta", FPasta.string()}), 2)
            << caso.Texto;
        EXPECT_NE(FErros.str().find(caso.Erro), std::string::npos) << FErros.str();
    }
    // A missing configuration file is an error, not an empty one. The company count is still 2, so
    // none of the refused runs created a company.
    fs::remove(conf);
    EXPECT_EQ(rodar({"criar-empresa", "--login", "admin", "--nome", "Y", "--banco", FBanco}), 2);
    EXPECT_NE(FErros.str().find("Não foi possível ler o arquivo de configuração"), std::string::npos);
    EXPECT_EQ(empresas(FBanco), 2u);
}
