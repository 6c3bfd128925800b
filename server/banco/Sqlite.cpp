/*
 * Implements the SQLite connection. Each TComando wraps a TExecucaoSqlite, which takes a statement
 * from the connection's cache or compiles one, binds parameters left to right, steps rows, and
 * returns the statement to the cache when destroyed. Opening creates a missing file with
 * owner-only mode, then sets a five-second busy wait, WAL journaling and foreign keys. Each SQLite
 * failure becomes a TErroBanco carrying the step name and SQLite's message.
 */
#include "Sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {
// Marked noreturn, so callers such as Passo may end on this call with no return statement.
[[noreturn]] void Falhar(sqlite3* db, const std::string& onde)
{
    throw TErroBanco(onde + ": " + (db ? sqlite3_errmsg(db) : "sem conexão"));
}
} // namespace

namespace {
// Statement texts are fixed in the code, so this only bounds an unforeseen variety.
const size_t MaxGuardados = 512;
} // namespace

class TExecucaoSqlite : public IExecucao {
public:
    TExecucaoSqlite(TSqlite& dono, const std::string& sql);
    ~TExecucaoSqlite() override;
    TExecucaoSqlite(const TExecucaoSqlite&) = delete;
    TExecucaoSqlite& operator=(const TExecucaoSqlite&) = delete;

    void LigarInteiro(int64_t valor) override;
    void LigarTexto(const std::string& valor) override;
    void LigarNulo() override;
    bool Passo() override;
    int64_t Inteiro(int coluna) const override;
    std::string Texto(int coluna) const override;
    std::vector<unsigned char> Blob(int coluna) const override;
    bool Nulo(int coluna) const override;

private:
    TSqlite& FDono;
    sqlite3* FDb;
    std::string FSql;
    sqlite3_stmt* FStmt = nullptr;
    // SQLite numbers parameters from 1. Each Ligar call takes the next index, so values must be
    // bound in placeholder order.
    int FProximo = 1;
};

TExecucaoSqlite::TExecucaoSqlite(TSqlite& dono, const std::string& sql)
    : FDono(dono)
    , FDb(dono.FDb)
    , FSql(sql)
{
    // On a cache hit the statement was already reset and its bindings cleared by Devolver.
    FStmt = FDono.Retirar(FSql);
    if (FStmt)
        return;
    if (sqlite3_prepare_v2(FDb, sql.c_str(), static_cast<int>(sql.size()), &FStmt, nullptr) != SQLITE_OK) {
        // A constructor that throws never runs its destructor, so any statement left by a failed
        // prepare is finalized here.
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        Falhar(FDb, "preparar");
    }
}

// Hands the statement back to the cache instead of finalizing it.
TExecucaoSqlite::~TExecucaoSqlite()
{
    if (FStmt)
        FDono.Devolver(FSql, FStmt);
}

void TExecucaoSqlite::LigarInteiro(int64_t valor)
{
    if (sqlite3_bind_int64(FStmt, FProximo++, valor) != SQLITE_OK)
        Falhar(FDb, "ligar");
}

void TExecucaoSqlite::LigarTexto(const std::string& valor)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so valor may be destroyed right after this
    // call.
    if (sqlite3_bind_text(FStmt, FProximo++, valor.data(), static_cast<int>(valor.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        Falhar(FDb, "ligar");
}

void TExecucaoSqlite::LigarNulo()
{
    if (sqlite3_bind_null(FStmt, FProximo++) != SQLITE_OK)
        Falhar(FDb, "ligar");
}

bool TExecucaoSqlite::Passo()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Falhar(FDb, "executar");
}

int64_t TExecucaoSqlite::Inteiro(int coluna) const
{
    return sqlite3_column_int64(FStmt, coluna);
}

std::string TExecucaoSqlite::Texto(int coluna) const
{
    // A NULL column reads as an empty string. The length comes from column_bytes after
    // column_text, so text with embedded zero bytes is kept whole.
    const auto* txt = sqlite3_column_text(FStmt, coluna);
    if (!txt)
        return {};
    return std::string(reinterpret_cast<const char*>(txt), static_cast<size_t>(sqlite3_column_bytes(FStmt, coluna)));
}

std::vector<unsigned char> TExecucaoSqlite::Blob(int coluna) const
{
    const auto* dados = static_cast<const unsigned char*>(sqlite3_column_blob(FStmt, coluna));
    const int tam = sqlite3_column_bytes(FStmt, coluna);
    // A NULL blob and an empty blob both yield an empty vector.
    if (!dados || tam <= 0)
        return {};
    return std::vector<unsigned char>(dados, dados + tam);
}

bool TExecucaoSqlite::Nulo(int coluna) const
{
    return sqlite3_column_type(FStmt, coluna) == SQLITE_NULL;
}

void CriarArquivoDoDono(const std::string& caminho)
{
    // Empty, in-memory and URI names are not plain file paths, so nothing is created for them.
    if (caminho.empty() || caminho == ":memory:" || caminho.starts_with("file:"))
        return;
    // O_EXCL fails on an existing file, so that file's mode is never touched. Any failure here is
    // ignored and left for sqlite3_open_v2 to report.
    const int arquivo = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (arquivo >= 0)
        ::close(arquivo);
}

TSqlite::TSqlite(const std::string& caminho)
{
    CriarArquivoDoDono(caminho);
    // FULLMUTEX lets SQLite serialize calls made on this one handle from several threads.
    if (sqlite3_open_v2(
            caminho.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // A failed open can still return a handle that holds the message, so the message is read
        // first and the handle is closed before throwing.
        const std::string msg = FDb ? sqlite3_errmsg(FDb) : "sem memória";
        sqlite3_close(FDb);
        throw TErroBanco("abrir " + caminho + ": " + msg);
    }
    // Waits up to 5000 ms for a lock held by another process before a statement fails as busy.
    sqlite3_busy_timeout(FDb, 5000);
    Executar("PRAGMA journal_mode=WAL");
    Executar("PRAGMA foreign_keys=ON");
    Executar("PRAGMA synchronous=NORMAL");
}

TSqlite::~TSqlite()
{
    for (auto& [Sql, Stmt] : FGuardados)
        sqlite3_finalize(Stmt);
    sqlite3_close(FDb);
}

sqlite3_stmt* TSqlite::Retirar(const std::string& sql)
{
    std::lock_guard guarda(FTravaGuardados);
    const auto it = FGuardados.find(sql);
    if (it == FGuardados.end())
        return nullptr;
    // Taken out while in use, so a nested use of the same text compiles its own.
    sqlite3_stmt* stmt = it->second;
    FGuardados.erase(it);
    return stmt;
}

void TSqlite::Devolver(const std::string& sql, sqlite3_stmt* stmt)
{
    // Resetting ends the statement's read, so a kept statement holds no transaction open.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    std::lock_guard guarda(FTravaGuardados);
    // The statement is finalized instead of kept when 512 are already cached, or when a nested use
    // has already returned a copy of the same text.
    if (FGuardados.size() >= MaxGuardados || !FGuardados.emplace(sql, stmt).second)
        sqlite3_finalize(stmt);
}

void TSqlite::Executar(const std::string& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string msg = erro ? erro : "erro desconhecido";
        sqlite3_free(erro);
        throw TErroBanco("executar: " + msg);
    }
}

// Reports the rows changed by the last statement on this handle, so it must be read under the same
// lock as that statement.
int TSqlite::Alteradas()
{
    return sqlite3_changes(FDb);
}

// Locks the recursive mutex, so the same thread may nest calls. The returned TTrava holds the
// unlock call.
TTrava TSqlite::Travar()
{
    FTrava.lock();
    return TTrava([this] { FTrava.unlock(); });
}

TComando TSqlite::Preparar(const std::string& sql)
{
    return TComando(std::make_unique<TExecucaoSqlite>(*this, sql));
}
