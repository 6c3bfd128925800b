#pragma once
#include "Registros.h"

// How a user is named on tickets and drawers: the name, else the login.
inline std::string NomeDoOperador(const TUsuario& Usuario)
{
    return Usuario.Nome.empty() ? Usuario.Login : Usuario.Nome;
}
