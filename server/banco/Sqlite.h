#pragma once
// Thin RAII layer over sqlite3: one connection, prepared statements with bound
// parameters only (no text is ever spliced into SQL), and transactions.
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "Banco.h"

struct sqlite3;
struct sqlite3_stmt;

class TSqlite;

class TComando {
public:
    TComando(TSqlite& db, const std::string& sql);
    ~TComando();
    TComando(const TComando&) = delete;
    TComando& operator=(const TComando&) = delete;

    // Binds the values to the next parameters in order: Ligar(a, b) then Ligar(c) fills ?1, ?2, ?3.
    template <typename... TValores> TComando& Ligar(const TValores&... valores)
    {
        (LigarProximo(valores), ...);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool Passo();
    // Runs a statement that returns no rows.
    void Executar();

    int64_t Inteiro(int coluna) const;
    std::string Texto(int coluna) const;
    std::optional<int64_t> InteiroOpcional(int coluna) const;
    std::vector<unsigned char> Blob(int coluna) const;
    bool Nulo(int coluna) const;

private:
    void LigarProximo(int64_t valor);
    void LigarProximo(int valor) { LigarProximo(int64_t{valor}); }
    void LigarProximo(bool valor) { LigarProximo(int64_t{valor}); }
    void LigarProximo(const std::string& valor);
    void LigarProximo(const std::optional<int64_t>& valor);

    TSqlite& FDono;
    sqlite3* FDb;
    std::string FSql;
    sqlite3_stmt* FStmt = nullptr;
    int FProximo = 1;
};

class TSqlite {
public:
    explicit TSqlite(const std::string& caminho);
    ~TSqlite();
    TSqlite(const TSqlite&) = delete;
    TSqlite& operator=(const TSqlite&) = delete;

    // One connection serves every thread; callers hold this lock for a whole operation.
    std::unique_lock<std::recursive_mutex> Travar() { return std::unique_lock(FTrava); }

    void Executar(const std::string& sql);
    TComando Preparar(const std::string& sql) { return TComando(*this, sql); }
    int64_t UltimoId() const;
    int Alteradas() const;

private:
    friend class TComando;
    friend class TTransacao;
    // Compiling a statement costs more than running most of ours, so finished statements are
    // kept (reset, bindings cleared) for the next use of the same text.
    sqlite3_stmt* Retirar(const std::string& sql);
    void Devolver(const std::string& sql, sqlite3_stmt* stmt);

    sqlite3* FDb = nullptr;
    std::recursive_mutex FTrava;
    std::mutex FTravaGuardados;
    std::unordered_map<std::string, sqlite3_stmt*> FGuardados;
    int FTransacoes = 0; // open TTransacao objects, nested ones included; guarded by FTrava
};

// BEGIN IMMEDIATE on construction, ROLLBACK unless Confirmar() was called. Inside another
// transaction it is a savepoint, so an operation that is atomic on its own can also be part
// of a larger unit (a keyed write and its idempotency record). Hold the connection's lock.
class TTransacao {
public:
    explicit TTransacao(TSqlite& db);
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;
    void Confirmar();

private:
    std::string Savepoint() const { return "t" + std::to_string(FNivel); }
    TSqlite& FDb;
    int FNivel;
    bool FConfirmada = false;
};
