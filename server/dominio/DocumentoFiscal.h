#pragma once
// The customer's taxpayer number printed on a receipt: a CPF (11 digits) or a CNPJ (14 digits).
#include <optional>
#include <string>

#include "Resultado.h"

// The digits of a CPF or CNPJ whose check digits hold, written with or without its dots, slash,
// hyphen and blanks; "" for a blank text (no document); nothing for anything else.
std::optional<std::string> DocumentoFiscal(const std::string& texto);

// The same for what a workstation sent with a closing or a correction, refused with one answer.
TResultado<std::string> DocumentoDoCliente(const std::string& texto);
// As a receipt prints it: 529.982.247-25, 11.222.333/0001-81; anything else (rows stored before
// documents were checked) as it is.
std::string DocumentoComMascara(const std::string& digitos);
