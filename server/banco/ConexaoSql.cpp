/*
 * TTransacao nests by depth: depth 0 runs the engine's BEGIN, COMMIT or ROLLBACK, deeper levels
 * use savepoints named "t" plus the depth.
 */
#include "ConexaoSql.h"

TTransacao::TTransacao(TConexaoSql& db)
    : FDb(db)
    , FTrava(db.Travar())
    , FNivel(db.Transacoes())
{
    // FTrava is declared before FNivel, so the depth is read only while holding the lock.
    FDb.Executar(FNivel == 0 ? FDb.Iniciar() : "SAVEPOINT " + Savepoint());
    ++FDb.Transacoes();
}

TTransacao::~TTransacao()
{
    if (!FConfirmada) {
        try {
            if (FNivel == 0)
                FDb.Executar("ROLLBACK");
            else {
                FDb.Executar("ROLLBACK TO SAVEPOINT " + Savepoint());
                // ROLLBACK TO keeps the savepoint, so RELEASE removes it.
                FDb.Executar("RELEASE SAVEPOINT " + Savepoint());
            }
        } catch (const TErroBanco&) {
            // Nothing more can be done from a destructor; the connection stays usable.
        }
    }
    // Runs even when the rollback threw, so the depth stays right.
    --FDb.Transacoes();
}

void TTransacao::Confirmar()
{
    FDb.Executar(FNivel == 0 ? "COMMIT" : "RELEASE SAVEPOINT " + Savepoint());
    FConfirmada = true;
}
