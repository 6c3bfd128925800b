#pragma once
#include "ConexaoSql.h"

#include <limits>

// Applies, in order and each in its own transaction, the numbered schema steps not yet applied,
// up to and including step `ate` (a database as an earlier version left it, for tests).
void AplicarMigracoes(TConexaoSql& db, int ate = std::numeric_limits<int>::max());
