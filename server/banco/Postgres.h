#pragma once
// The PostgreSQL engine on libpqxx: a pool of connections, each leased to one thread for a whole
// operation (Travar), so a transaction and everything it reads run on the same connection.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConexaoSql.h"

// The statements are written with SQLite's `?`; PostgreSQL numbers its parameters.
std::string NumerarParametros(const std::string& sql);

class TPostgres : public TConexaoSql {
public:
    // url: postgresql://user@host/db (libpq's form, options included).
    explicit TPostgres(std::string url, size_t maximoConexoes = 8);
    ~TPostgres() override;
    TPostgres(const TPostgres&) = delete;
    TPostgres& operator=(const TPostgres&) = delete;

    TTrava Travar() override;
    void Executar(const std::string& sql) override;
    TComando Preparar(const std::string& sql) override;
    int Alteradas() override;

    std::string SemCaixa(const std::string& expressao) const override { return "lower(" + expressao + ")"; }
    std::string JuntarTextos(const std::string& expressao) const override
    {
        return "string_agg(" + expressao + ", ', ')";
    }
    std::string Agora() const override { return "CAST(EXTRACT(EPOCH FROM now()) AS BIGINT)"; }
    std::string ParaAtualizar() const override { return " FOR UPDATE"; }
    std::string ParaAtualizarLivres() const override { return " FOR UPDATE SKIP LOCKED"; }
    std::string Ddl(const std::string& passo) const override;
    void TravarNome(const std::string& nome) override;

    struct TLigacao;

private:
    friend class TExecucaoPostgres;
    std::string Iniciar() const override { return "BEGIN"; }
    int& Transacoes() override;
    // The connection leased to the calling thread; throws when it holds none.
    TLigacao& Atual();
    void Devolver();

    std::string FUrl;
    size_t FMaximo;
    std::mutex FTravaPool;
    std::condition_variable FLiberada;
    std::vector<std::unique_ptr<TLigacao>> FLivres;
    size_t FCriadas = 0;
    struct TAluguel {
        TLigacao* Ligacao;
        int Profundidade;
    };
    std::map<std::thread::id, TAluguel> FAlugadas;
};
