#pragma once
#include "ConexaoSql.h"

// Applies, in order and each in its own transaction, the numbered schema steps not yet applied.
void AplicarMigracoes(TConexaoSql& db);
