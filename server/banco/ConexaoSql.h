#pragma once
// The storage areas speak to the database through this engine-neutral pair: a connection that
// hands out commands and transactions, and a command with `?` parameters bound in order. Each
// engine (SQLite, PostgreSQL) supplies its own execution and the few SQL fragments they disagree on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Banco.h"

// What one engine does with one statement: binds, runs and reads the current row.
class IExecucao {
public:
    virtual ~IExecucao() = default;
    virtual void LigarInteiro(int64_t valor) = 0;
    virtual void LigarTexto(const std::string& valor) = 0;
    virtual void LigarNulo() = 0;
    virtual bool Passo() = 0;
    virtual int64_t Inteiro(int coluna) const = 0;
    virtual std::string Texto(int coluna) const = 0;
    virtual std::vector<unsigned char> Blob(int coluna) const = 0;
    virtual bool Nulo(int coluna) const = 0;
};

class TComando {
public:
    explicit TComando(std::unique_ptr<IExecucao> execucao)
        : FExecucao(std::move(execucao))
    {
    }

    // Binds the values to the next parameters in order: Ligar(a, b) then Ligar(c) fills the first three.
    template <typename... TValores> TComando& Ligar(const TValores&... valores)
    {
        (LigarProximo(valores), ...);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool Passo() { return FExecucao->Passo(); }
    // Runs a statement that returns no rows.
    void Executar()
    {
        while (Passo()) { }
    }

    // Runs an INSERT ... RETURNING id; 0 when it inserted nothing.
    int64_t Id() { return Passo() ? Inteiro(0) : 0; }

    int64_t Inteiro(int coluna) const { return FExecucao->Inteiro(coluna); }
    std::string Texto(int coluna) const { return FExecucao->Texto(coluna); }
    std::optional<int64_t> InteiroOpcional(int coluna) const
    {
        if (Nulo(coluna))
            return std::nullopt;
        return Inteiro(coluna);
    }
    std::vector<unsigned char> Blob(int coluna) const { return FExecucao->Blob(coluna); }
    bool Nulo(int coluna) const { return FExecucao->Nulo(coluna); }

private:
    void LigarProximo(int64_t valor) { FExecucao->LigarInteiro(valor); }
    void LigarProximo(int valor) { LigarProximo(int64_t{valor}); }
    void LigarProximo(bool valor) { LigarProximo(int64_t{valor}); }
    void LigarProximo(const std::string& valor) { FExecucao->LigarTexto(valor); }
    void LigarProximo(const std::optional<int64_t>& valor)
    {
        if (valor)
            LigarProximo(*valor);
        else
            FExecucao->LigarNulo();
    }

    std::unique_ptr<IExecucao> FExecucao;
};

// Held for a whole operation: the engine's lock on its one connection, or the lease of a pooled one.
class TTrava {
public:
    TTrava() = default;
    explicit TTrava(std::function<void()> soltar)
        : FSoltar(std::move(soltar))
    {
    }
    TTrava(TTrava&& outra) noexcept
        : FSoltar(std::exchange(outra.FSoltar, nullptr))
    {
    }
    TTrava& operator=(TTrava&& outra) noexcept
    {
        if (this != &outra) {
            Soltar();
            FSoltar = std::exchange(outra.FSoltar, nullptr);
        }
        return *this;
    }
    TTrava(const TTrava&) = delete;
    TTrava& operator=(const TTrava&) = delete;
    ~TTrava() { Soltar(); }

private:
    void Soltar()
    {
        if (FSoltar)
            std::exchange(FSoltar, nullptr)();
    }
    std::function<void()> FSoltar;
};

class TConexaoSql {
public:
    virtual ~TConexaoSql() = default;

    // Callers hold this for a whole operation; taking it again on the same thread nests.
    virtual TTrava Travar() = 0;
    virtual void Executar(const std::string& sql) = 0;
    virtual TComando Preparar(const std::string& sql) = 0;
    // Rows changed by the last statement run on the caller's connection.
    virtual int Alteradas() = 0;

    // --- Where the engines' SQL differs, the fragment ---
    // The expression compared and ordered without regard to letter case.
    virtual std::string SemCaixa(const std::string& expressao) const = 0;
    // The aggregate joining a group's texts with ", ".
    virtual std::string JuntarTextos(const std::string& expressao) const = 0;
    // The current time in UTC seconds.
    virtual std::string Agora() const = 0;
    // Appended to a SELECT that locks the rows it reads until the transaction ends (empty where
    // a transaction already holds the whole database).
    virtual std::string ParaAtualizar() const = 0;
    // The same lock, but rows another transaction holds are left out instead of waited for, so that
    // concurrent claimers each take different rows.
    virtual std::string ParaAtualizarLivres() const = 0;
    // Holds a lock named by the text until the transaction ends (nothing where the transaction already
    // holds the whole database), so that instances sharing the database take turns on one name.
    virtual void TravarNome(const std::string& nome) = 0;
    // A schema step written with SQLite's types, in this engine's types.
    virtual std::string Ddl(const std::string& passo) const = 0;

private:
    friend class TTransacao;
    virtual std::string Iniciar() const = 0;
    // Open TTransacao objects on the caller's connection, nested ones included.
    virtual int& Transacoes() = 0;
};

// BEGIN on construction, ROLLBACK unless Confirmar() was called. Inside another transaction it is
// a savepoint, so an operation that is atomic on its own can also be part of a larger unit (a keyed
// write and its idempotency record). Hold the connection's lock.
class TTransacao {
public:
    explicit TTransacao(TConexaoSql& db);
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;
    void Confirmar();

private:
    std::string Savepoint() const { return "t" + std::to_string(FNivel); }
    TConexaoSql& FDb;
    TTrava FTrava;
    int FNivel;
    bool FConfirmada = false;
};
