/*
 * Opens storage by handing TBancoSql a TSqlite on the path.
 */
#include "BancoSqlite.h"

#include "Sqlite.h"

TBancoSqlite::TBancoSqlite(const std::string& caminho)
    : TBancoSql(std::make_unique<TSqlite>(caminho))
{
}
