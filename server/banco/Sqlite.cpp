#include "Sqlite.h"

#include <sqlite3.h>

namespace {
[[noreturn]] void Falhar(sqlite3* Db, const std::string& Onde)
{
    throw TErroBanco(Onde + ": " + (Db ? sqlite3_errmsg(Db) : "sem conexão"));
}
} // namespace

namespace {
// Statement texts are fixed in the code, so this only bounds an unforeseen variety.
const size_t MaxGuardados = 512;
} // namespace

TComando::TComando(TSqlite& Db, const std::string& Sql)
    : FDono(Db)
    , FDb(Db.FDb)
    , FSql(Sql)
{
    FStmt = FDono.Retirar(FSql);
    if (FStmt)
        return;
    if (sqlite3_prepare_v2(FDb, Sql.c_str(), static_cast<int>(Sql.size()), &FStmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        Falhar(FDb, "preparar");
    }
}

TComando::~TComando()
{
    if (FStmt)
        FDono.Devolver(FSql, FStmt);
}

void TComando::LigarProximo(int64_t Valor)
{
    if (sqlite3_bind_int64(FStmt, FProximo++, Valor) != SQLITE_OK)
        Falhar(FDb, "ligar");
}

void TComando::LigarProximo(const std::string& Valor)
{
    if (sqlite3_bind_text(FStmt, FProximo++, Valor.data(), static_cast<int>(Valor.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        Falhar(FDb, "ligar");
}

void TComando::LigarProximo(const std::optional<int64_t>& Valor)
{
    if (Valor)
        LigarProximo(*Valor);
    else if (sqlite3_bind_null(FStmt, FProximo++) != SQLITE_OK)
        Falhar(FDb, "ligar");
}

bool TComando::Passo()
{
    const int Rc = sqlite3_step(FStmt);
    if (Rc == SQLITE_ROW)
        return true;
    if (Rc == SQLITE_DONE)
        return false;
    Falhar(FDb, "executar");
}

void TComando::Executar()
{
    while (Passo()) { }
}

int64_t TComando::Inteiro(int Coluna) const
{
    return sqlite3_column_int64(FStmt, Coluna);
}

std::string TComando::Texto(int Coluna) const
{
    const auto* Txt = sqlite3_column_text(FStmt, Coluna);
    if (!Txt)
        return {};
    return std::string(reinterpret_cast<const char*>(Txt), static_cast<size_t>(sqlite3_column_bytes(FStmt, Coluna)));
}

std::optional<int64_t> TComando::InteiroOpcional(int Coluna) const
{
    if (Nulo(Coluna))
        return std::nullopt;
    return Inteiro(Coluna);
}

std::vector<unsigned char> TComando::Blob(int Coluna) const
{
    const auto* Dados = static_cast<const unsigned char*>(sqlite3_column_blob(FStmt, Coluna));
    const int Tam = sqlite3_column_bytes(FStmt, Coluna);
    if (!Dados || Tam <= 0)
        return {};
    return std::vector<unsigned char>(Dados, Dados + Tam);
}

bool TComando::Nulo(int Coluna) const
{
    return sqlite3_column_type(FStmt, Coluna) == SQLITE_NULL;
}

TSqlite::TSqlite(const std::string& Caminho)
{
    if (sqlite3_open_v2(
            Caminho.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        const std::string Msg = FDb ? sqlite3_errmsg(FDb) : "sem memória";
        sqlite3_close(FDb);
        throw TErroBanco("abrir " + Caminho + ": " + Msg);
    }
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

sqlite3_stmt* TSqlite::Retirar(const std::string& Sql)
{
    std::lock_guard Guarda(FTravaGuardados);
    const auto It = FGuardados.find(Sql);
    if (It == FGuardados.end())
        return nullptr;
    // Taken out while in use, so a nested use of the same text compiles its own.
    sqlite3_stmt* Stmt = It->second;
    FGuardados.erase(It);
    return Stmt;
}

void TSqlite::Devolver(const std::string& Sql, sqlite3_stmt* Stmt)
{
    // Resetting ends the statement's read, so a kept statement holds no transaction open.
    sqlite3_reset(Stmt);
    sqlite3_clear_bindings(Stmt);
    std::lock_guard Guarda(FTravaGuardados);
    if (FGuardados.size() >= MaxGuardados || !FGuardados.emplace(Sql, Stmt).second)
        sqlite3_finalize(Stmt);
}

void TSqlite::Executar(const std::string& Sql)
{
    char* Erro = nullptr;
    if (sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &Erro) != SQLITE_OK) {
        const std::string Msg = Erro ? Erro : "erro desconhecido";
        sqlite3_free(Erro);
        throw TErroBanco("executar: " + Msg);
    }
}

int64_t TSqlite::UltimoId() const
{
    return sqlite3_last_insert_rowid(FDb);
}

int TSqlite::Alteradas() const
{
    return sqlite3_changes(FDb);
}

TTransacao::TTransacao(TSqlite& Db)
    : FDb(Db)
    , FNivel(Db.FTransacoes)
{
    FDb.Executar(FNivel == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT " + Savepoint());
    ++FDb.FTransacoes;
}

TTransacao::~TTransacao()
{
    if (!FConfirmada) {
        try {
            if (FNivel == 0)
                FDb.Executar("ROLLBACK");
            else
                FDb.Executar("ROLLBACK TO " + Savepoint() + "; RELEASE " + Savepoint());
        } catch (const TErroBanco&) {
            // Nothing more can be done from a destructor; the connection stays usable.
        }
    }
    --FDb.FTransacoes;
}

void TTransacao::Confirmar()
{
    FDb.Executar(FNivel == 0 ? "COMMIT" : "RELEASE " + Savepoint());
    FConfirmada = true;
}
