/*
 * Opens storage on one SQL connection picked by the text's prefix, and adds schema migration, a
 * health probe and a transaction wrapper that all go through that single connection.
 */
#include "BancoSql.h"

#include "Migracoes.h"
#include "Postgres.h"
#include "Sqlite.h"

TBancoSql::TBancoSql(std::unique_ptr<TConexaoSql> conexao)
    : FConexao(std::move(conexao))
{
}

bool EhPostgres(const std::string& texto)
{
    return texto.starts_with("postgresql://") || texto.starts_with("postgres://");
}

std::unique_ptr<TConexaoSql> AbrirConexao(const std::string& texto)
{
    if (EhPostgres(texto))
        return std::make_unique<TPostgres>(texto);
    return std::make_unique<TSqlite>(texto);
}

std::unique_ptr<TBancoSql> AbrirBanco(const std::string& texto)
{
    return std::make_unique<TBancoSql>(AbrirConexao(texto));
}

void TBancoSql::Migrar()
{
    AplicarMigracoes(FDb);
}

bool TBancoSql::Disponivel()
{
    try {
        auto trava = FDb.Travar();
        auto cmd = FDb.Preparar("SELECT 1");
        // A TErroBanco from the lock, the prepare or the step reports false; any other exception
        // still propagates.
        return cmd.Passo() && cmd.Inteiro(0) == 1;
    } catch (const TErroBanco&) {
        return false;
    }
}

void TBancoSql::EmUmaTransacao(const std::function<void()>& trabalho)
{
    // The lock keeps this thread on one connection, and other threads' statements out of this transaction.
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // If the work throws, Confirmar is skipped and the transaction's destructor rolls it back, or
    // rolls back to its savepoint when nested.
    trabalho();
    tx.Confirmar();
}
