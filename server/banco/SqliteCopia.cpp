#include "SqliteCopia.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "Banco.h"
#include "Sqlite.h"

namespace fs = std::filesystem;

namespace {
using TConexaoCopia = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

TConexaoCopia Abrir(const std::string& caminho, int modo)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(caminho.c_str(), &db, modo, nullptr);
    TConexaoCopia conexao(db, &sqlite3_close);
    if (rc != SQLITE_OK)
        throw TErroBanco("não foi possível abrir " + caminho + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db, 5000);
    return conexao;
}

void Executar(sqlite3* db, const std::string& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : sqlite3_errmsg(db);
        sqlite3_free(erro);
        throw TErroBanco(texto);
    }
}

// "ok", or the first problem integrity_check reports.
std::string VerificarIntegridade(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    std::string resultado = sqlite3_errmsg(db);
    if (sqlite3_step(stmt) == SQLITE_ROW)
        resultado = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return resultado;
}

// The whole source in one step: a step that copies part of it restarts whenever the server
// writes, and under steady load would never end. Busy or locked only while a writer checkpoints.
void CopiarPaginas(sqlite3* origem, sqlite3* destino)
{
    sqlite3_backup* copia = sqlite3_backup_init(destino, "main", origem, "main");
    if (!copia)
        throw TErroBanco(sqlite3_errmsg(destino));
    int rc;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((rc = sqlite3_backup_step(copia, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (std::chrono::steady_clock::now() > limite)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    sqlite3_backup_finish(copia);
    if (rc != SQLITE_DONE)
        throw TErroBanco(std::string("a cópia não terminou: ") + sqlite3_errstr(rc));
}
} // namespace

void CopiarBancoSqlite(const std::string& origem, const std::string& destino, const TOpcoesCopia& opcoes)
{
    std::error_code falha;
    if (!fs::is_regular_file(origem, falha))
        throw TErroBanco("o banco " + origem + " não existe.");
    if (fs::exists(destino, falha) && !opcoes.Substituir)
        throw TErroBanco("o arquivo " + destino + " já existe (use --substituir para trocá-lo).");
    if (fs::equivalent(origem, destino, falha))
        throw TErroBanco("a cópia não pode ser gravada sobre o próprio banco.");

    // Opened for writing though only read: a reader of a WAL database must be able to update its
    // shared-memory index. Without SQLITE_OPEN_CREATE a wrong path is an error, not a new database.
    const auto fonte = Abrir(origem, SQLITE_OPEN_READWRITE);
    const std::string parcial = destino + ".parcial";
    fs::remove(parcial, falha);
    try {
        {
            CriarArquivoDoDono(parcial);
            const auto alvo = Abrir(parcial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            CopiarPaginas(fonte.get(), alvo.get());
            // The pages carry the source's WAL mode; a backup is one self-contained file.
            Executar(alvo.get(), "PRAGMA journal_mode=DELETE");
            const std::string integridade = VerificarIntegridade(alvo.get());
            if (integridade != "ok")
                throw TErroBanco("a cópia não passou na verificação de integridade: " + integridade);
        }
        fs::rename(parcial, destino);
    } catch (const fs::filesystem_error& e) {
        fs::remove(parcial, falha);
        throw TErroBanco("não foi possível gravar " + destino + ": " + e.code().message());
    } catch (...) {
        fs::remove(parcial, falha);
        throw;
    }
}
