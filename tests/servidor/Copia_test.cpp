// The online copy: made beside a serving server while workstations keep entering vehicles,
// it holds every entry acknowledged before it started and passes SQLite's integrity check;
// and it never overwrites a file or creates a database by mistake.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "Comandos.h"
#include "ServidorReal.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class CopiaOnline : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string erro;
        ASSERT_TRUE(Servidor.Iniciar(erro)) << erro;
        const auto login
            = Post("/auth/login", json{{"login", Servidor.Login()}, {"senha", Servidor.SenhaProvisoria()}});
        ASSERT_TRUE(login);
        // The token is set before the password change, so that request is already authenticated.
        Token = json::parse(login->body)["data"]["access_token"];
        const auto troca
            = Post("/auth/senha", json{{"senha_atual", Servidor.SenhaProvisoria()}, {"senha_nova", "senha-nova"}});
        ASSERT_TRUE(troca);
        ASSERT_EQ(troca->status, 200) << troca->body;
    }

    httplib::Result Post(const std::string& rota, const json& corpo, const std::string& chave = "")
    {
        // A new client on each call lets the workstation thread and the main thread post at the
        // same time without sharing a connection.
        httplib::Client c("127.0.0.1", Servidor.Porta());
        c.set_read_timeout(10);
        httplib::Headers cab{{"X-App-Key", Servidor.Chave()}, {"X-Estacao", "PC0-001122334455"}};
        if (!Token.empty())
            cab.emplace("Authorization", "Bearer " + Token);
        // Each entry gets its own key, so no request is taken for a repeat of another.
        if (!chave.empty())
            cab.emplace("Idempotency-Key", chave);
        return c.Post(("/api/v1" + rota).c_str(), cab, corpo.dump(), "application/json");
    }

    TServidorReal Servidor;
    std::string Token;
};

struct TBancoLido {
    // Holds the first row of the integrity check, or the open error message when the file cannot
    // be opened.
    std::string Integridade;
    std::set<int64_t> Tickets;
};

TBancoLido Ler(const std::string& caminho)
{
    TBancoLido lido;
    sqlite3* db = nullptr;
    // Read-only, so a missing path makes the open fail instead of creating an empty database in
    // the reader.
    if (sqlite3_open_v2(caminho.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        lido.Integridade = sqlite3_errmsg(db);
        sqlite3_close(db);
        return lido;
    }
    sqlite3_stmt* stmt = nullptr;
    // Only the first row is read; a healthy database answers with a single row "ok".
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW)
        lido.Integridade = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "SELECT id FROM tickets", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        lido.Tickets.insert(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return lido;
}

TEST_F(CopiaOnline, CopiaDuranteEntradasTemTodasAsConfirmadasAntesDela)
{
    std::mutex trava;
    std::vector<int64_t> confirmados;
    std::atomic<bool> parar{false};
    std::thread estacao([&] {
        // Bounded at 9999 so that "CPA" plus four digits is 7 characters and, with the NUL, fits
        // placa[8].
        for (int i = 0; !parar && i < 9999; ++i) {
            char placa[8];
            std::snprintf(placa, sizeof placa, "CPA%04d", i);
            const auto r = Post("/patio", json{{"placa", placa}, {"modelo", "Gol"}}, "copia-" + std::to_string(i));
            // A failing ASSERT here only leaves the thread's lambda, not the test.
            ASSERT_TRUE(r);
            ASSERT_EQ(r->status, 201) << r->body;
            std::lock_guard guarda(trava);
            // An id is recorded only after the 201, so confirmados holds acknowledged entries
            // only.
            confirmados.push_back(json::parse(r->body)["data"]["ticket"]["id"].get<int64_t>());
        }
    });
    const auto quantos = [&] {
        std::lock_guard guarda(trava);
        return confirmados.size();
    };
    // Waits for 50 acknowledged entries, so the database has content and the workstation is busy
    // when the copy starts.
    while (quantos() < 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<int64_t> antesDaCopia;
    {
        std::lock_guard guarda(trava);
        // Snapshot taken under the lock: these are exactly the entries acknowledged before the
        // command started.
        antesDaCopia = confirmados;
    }
    const std::string destino = Servidor.Pasta() + "/copia.db";
    std::string saida;
    const int codigo = Servidor.Comando({"copia", "--saida", destino}, saida);
    // Entries acknowledged while the command ran, which shows that the copy was taken with the
    // server still writing.
    const size_t duranteACopia = quantos() - antesDaCopia.size();
    // The thread is stopped and joined before any assertion, so it never outlives the server it
    // posts to.
    parar = true;
    estacao.join();

    ASSERT_EQ(codigo, 0) << saida;
    EXPECT_GT(duranteACopia, 0u) << "the workstation kept entering while the copy ran";
    const TBancoLido copia = Ler(destino);
    EXPECT_EQ(copia.Integridade, "ok");
    for (const int64_t id : antesDaCopia)
        EXPECT_TRUE(copia.Tickets.count(id)) << "ticket " << id << " acknowledged before the copy";
    // No WAL or partial file is left beside the copy.
    EXPECT_FALSE(fs::exists(destino + "-wal")) << "the copy is one file";
    EXPECT_FALSE(fs::exists(destino + ".parcial"));
}

class CopiaComando : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps concurrent test processes apart.
        Pasta = fs::temp_directory_path() / ("tarvola-copia-" + std::to_string(::getpid()));
        fs::create_directories(Pasta);
        std::ostringstream lixo;
        // The command builds the database the copy cases read, and its output is discarded.
        ASSERT_EQ(ExecutarComando({"criar-suporte", "--login", "suporte", "--banco", Banco()}, lixo, lixo), 0);
    }
    void TearDown() override { fs::remove_all(Pasta); }

    std::string Banco() const { return (Pasta / "t.db").string(); }
    std::string Caminho(const std::string& nome) const { return (Pasta / nome).string(); }

    fs::path Pasta;
};

TEST_F(CopiaComando, RecusasDeixamTudoComoEstava)
{
    std::ofstream(Caminho("existente.db")) << "não é banco";
    struct TCaso {
        const char* Nome;
        std::vector<std::string> Argumentos;
        int Codigo;
        const char* Erro;
    };
    // A missing argument exits with 2, a refused path with 1. Each case also names its error text.
    const TCaso casos[] = {
        {"sem destino", {"copia", "--banco", Banco()}, 2, "Informe --saida"},
        {"destino existente", {"copia", "--banco", Banco(), "--saida", Caminho("existente.db")}, 1, "já existe"},
        {"banco inexistente", {"copia", "--banco", Caminho("nao-ha.db"), "--saida", Caminho("c.db")}, 1, "não existe"},
        {"sobre o próprio banco", {"copia", "--banco", Banco(), "--saida", Banco(), "--substituir"}, 1,
            "próprio banco"},
    };
    for (const auto& caso : casos) {
        std::ostringstream saida, erros;
        EXPECT_EQ(ExecutarComando(caso.Argumentos, saida, erros), caso.Codigo) << caso.Nome;
        EXPECT_NE(erros.str().find(caso.Erro), std::string::npos) << caso.Nome << ": " << erros.str();
    }
    std::ifstream existente(Caminho("existente.db"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(existente), {}), "não é banco");
    EXPECT_FALSE(fs::exists(Caminho("nao-ha.db"))) << "a wrong path must not become an empty database";
    EXPECT_FALSE(fs::exists(Caminho("c.db")));
    // The source database still passes the check after the refused overwrite of itself.
    EXPECT_EQ(Ler(Banco()).Integridade, "ok");
}

TEST_F(CopiaComando, SubstituirTrocaOArquivoPelaCopia)
{
    std::ofstream(Caminho("existente.db")) << "não é banco";
    std::ostringstream saida, erros;
    ASSERT_EQ(ExecutarComando(
                  {"copia", "--banco", Banco(), "--saida", Caminho("existente.db"), "--substituir"}, saida, erros),
        0)
        << erros.str();
    // The placeholder file has been replaced by a database that passes the check.
    EXPECT_EQ(Ler(Caminho("existente.db")).Integridade, "ok");
}
// The database keeps people's data and sealed secrets: the file, its WAL and a copy are made
// readable by their owner only, whatever the umask.
TEST_F(CopiaComando, BancoECopiaSoParaODono)
{
    // Under umask 022, group and others would normally get read bits. The umask is restored before
    // the checks so later tests see the process's own value.
    const mode_t antes = ::umask(022);
    std::ostringstream saida, erros;
    ASSERT_EQ(ExecutarComando({"criar-suporte", "--login", "outro", "--banco", Caminho("novo.db")}, saida, erros), 0)
        << erros.str();
    ASSERT_EQ(ExecutarComando({"copia", "--banco", Banco(), "--saida", Caminho("copia.db")}, saida, erros), 0)
        << erros.str();
    ::umask(antes);
    // t.db was created in SetUp under the process umask, and the other two under 022; all three
    // must end up closed to group and others.
    for (const char* nome : {"t.db", "novo.db", "copia.db"}) {
        const auto modo = fs::status(Caminho(nome)).permissions();
        EXPECT_EQ(modo & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << nome;
    }
}
} // namespace
