#pragma once
#include "BancoSql.h"

// The embedded default storage: one SQLite file in WAL mode.
class TBancoSqlite : public TBancoSql {
public:
    explicit TBancoSqlite(const std::string& caminho);
};
