#pragma once
// Where every server test keeps its data: a SQLite file in the test's own folder, or, when
// TARVOLA_TESTE_PG names a PostgreSQL server (scripts/postgres-teste.sh sets it), an empty
// schema of the test's own on it. The same tests then run on both engines.
#include <filesystem>
#include <memory>
#include <string>

#include "BancoSql.h"

// What --banco takes: the file's path or the URL of the fresh schema.
std::string EnderecoDeTeste(const std::filesystem::path& pasta);
std::unique_ptr<TConexaoSql> ConexaoDeTeste(const std::filesystem::path& pasta);
std::unique_ptr<TBancoSql> BancoDeTeste(const std::filesystem::path& pasta);
// True when the tests run on PostgreSQL.
bool TestandoPostgres();
