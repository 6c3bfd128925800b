#pragma once
// The SQLite engine: one connection shared by every thread (a recursive lock held for a whole
// operation), prepared statements with bound parameters only (no text is ever spliced into SQL).
#include <mutex>
#include <string>
#include <unordered_map>

#include "ConexaoSql.h"

struct sqlite3;
struct sqlite3_stmt;

// Creates a missing database file readable by its owner only: it holds sealed secrets and people's
// data, and SQLite gives the -wal and -shm files beside it the same mode. An existing file is kept as is.
void CriarArquivoDoDono(const std::string& caminho);

class TSqlite : public TConexaoSql {
public:
    explicit TSqlite(const std::string& caminho);
    ~TSqlite() override;
    TSqlite(const TSqlite&) = delete;
    TSqlite& operator=(const TSqlite&) = delete;

    TTrava Travar() override;
    void Executar(const std::string& sql) override;
    TComando Preparar(const std::string& sql) override;
    int Alteradas() override;

    std::string SemCaixa(const std::string& expressao) const override { return expressao + " COLLATE NOCASE"; }
    std::string JuntarTextos(const std::string& expressao) const override
    {
        return "group_concat(" + expressao + ", ', ')";
    }
    std::string Agora() const override { return "unixepoch()"; }
    std::string ParaAtualizar() const override { return ""; }
    std::string ParaAtualizarLivres() const override { return ""; }
    std::string Ddl(const std::string& passo) const override { return passo; }
    void TravarNome(const std::string&) override { }

private:
    friend class TExecucaoSqlite;
    std::string Iniciar() const override { return "BEGIN IMMEDIATE"; }
    int& Transacoes() override { return FTransacoes; }
    // Compiling a statement costs more than running most of ours, so finished statements are
    // kept (reset, bindings cleared) for the next use of the same text.
    sqlite3_stmt* Retirar(const std::string& sql);
    void Devolver(const std::string& sql, sqlite3_stmt* stmt);

    sqlite3* FDb = nullptr;
    std::recursive_mutex FTrava;
    std::mutex FTravaGuardados;
    std::unordered_map<std::string, sqlite3_stmt*> FGuardados;
    int FTransacoes = 0; // guarded by FTrava
};
