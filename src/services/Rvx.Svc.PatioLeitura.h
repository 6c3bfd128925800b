#pragma once
// The yard list read straight from the reply body into records, without the JSON tree
// the other replies go through: a refresh of a large yard spent most of its time
// building and freeing that tree.

#include <optional>
#include <string>
#include <vector>

#include "Rvx.Svc.Patio.h"

// The tickets of a success envelope ("ok" true, "data" an array), read with the same
// rules as the general readers of Rvx.Json: the last of repeated keys counts, absent and
// null keys give the defaults, elements that are not objects are skipped. Nothing when the
// body is anything else, or when a ticket carries a value kind the server never writes
// there (a number with a fraction as a text, an object as the entry...): the caller then
// reads the reply the general way, which gives those cases their meaning.
std::optional<std::vector<TTicketResumo>> LerPatioDireto(const std::string& corpo);
