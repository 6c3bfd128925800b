#include "BancoSqlite.h"

#include "Migracoes.h"

TBancoSqlite::TBancoSqlite(const std::string& Caminho)
    : FDb(Caminho)
{
}

void TBancoSqlite::Migrar()
{
    AplicarMigracoes(FDb);
}

bool TBancoSqlite::Disponivel()
{
    try {
        auto Trava = FDb.Travar();
        auto Cmd = FDb.Preparar("SELECT 1");
        return Cmd.Passo() && Cmd.Inteiro(0) == 1;
    } catch (const TErroBanco&) {
        return false;
    }
}

void TBancoSqlite::EmUmaTransacao(const std::function<void()>& Trabalho)
{
    // One connection serves every thread: the lock keeps other threads' statements out of this transaction.
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    Trabalho();
    Tx.Confirmar();
}
