#pragma once
#include "Registros.h"

// How a user is named on tickets and drawers: the name, else the login.
inline std::string NomeDoOperador(const TUsuario& usuario)
{
    return usuario.Nome.empty() ? usuario.Login : usuario.Nome;
}
