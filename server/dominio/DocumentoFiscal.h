#pragma once
// The customer's taxpayer number printed on a receipt: a CPF (11 digits) or a CNPJ (14 digits).
#include <optional>
#include <string>

// The digits of a CPF or CNPJ whose check digits hold, written with or without its dots, slash,
// hyphen and blanks; "" for a blank text (no document); nothing for anything else.
std::optional<std::string> DocumentoFiscal(const std::string& texto);
