#pragma once
// Online copy of a SQLite database that a server may be serving: the source is read in one
// read transaction (WAL lets the server keep writing meanwhile), so the copy is the database as
// it was at one instant. The copy is a single file (no -wal beside it) and is checked before it
// takes its final name, so a failed or interrupted copy never looks finished.
#include <string>

struct TOpcoesCopia {
    bool Substituir = false; // an existing destination is replaced instead of refused
};

// Throws TErroBanco with a message for the operator when the copy cannot be made.
void CopiarBancoSqlite(const std::string& origem, const std::string& destino, const TOpcoesCopia& opcoes);
