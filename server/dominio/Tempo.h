#pragma once
// The lot's clock for the wire and the receipts: UTC seconds shown in the
// server's local time zone, and money in centavos written the Brazilian way.
#include <cstdint>
#include <optional>
#include <string>

int64_t ParaLocal(int64_t utc);
std::string Iso(int64_t utc);
std::string DataBr(int64_t utc);
std::string HoraBr(int64_t utc);
std::string Moeda(int64_t centavos); // "R$ 1.234,56"
// Local midnight of a "yyyy-mm-dd" day, as UTC seconds.
std::optional<int64_t> InicioDoDia(const std::string& data);
