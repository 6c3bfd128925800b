#include "BancoSqlite.h"

#include "Migracoes.h"

TBancoSqlite::TBancoSqlite(const std::string& caminho)
    : FDb(caminho)
{
}

void TBancoSqlite::Migrar()
{
    AplicarMigracoes(FDb);
}

bool TBancoSqlite::Disponivel()
{
    try {
        auto trava = FDb.Travar();
        auto cmd = FDb.Preparar("SELECT 1");
        return cmd.Passo() && cmd.Inteiro(0) == 1;
    } catch (const TErroBanco&) {
        return false;
    }
}

void TBancoSqlite::EmUmaTransacao(const std::function<void()>& trabalho)
{
    // One connection serves every thread: the lock keeps other threads' statements out of this transaction.
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    trabalho();
    tx.Confirmar();
}
