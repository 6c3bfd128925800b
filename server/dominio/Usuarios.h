#pragma once
// The company's users as its administrators keep them: what a user may be changed to, the
// administrators the company cannot lose, and the sessions a change ends. Support users
// belong to no company, so they are never listed nor changed here.
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Resultado.h"

struct TNovoUsuario {
    std::string Login, Nome, Perfil;
};

// Values left out keep the user's.
struct TAlteracaoUsuario {
    std::optional<std::string> Nome, Perfil;
    std::optional<bool> Ativo;
};

// A user with the provisional password just given: answered once to the administrator, stored
// only as its hash.
struct TUsuarioComSenha {
    TUsuario Usuario;
    std::string SenhaProvisoria;
};

std::vector<TUsuario> ListarUsuarios(TAmbiente& A, int64_t empresaId);

// Dados is the body as read; a refusal there comes back as it is.
TResultado<TUsuarioComSenha> CriarUsuario(TAmbiente& A, int64_t empresaId, const TResultado<TNovoUsuario>& dados);

// Quem is the administrator asking: he cannot deactivate or demote himself.
TResultado<TUsuario> AlterarUsuario(TAmbiente& A, int64_t empresaId, const TUsuario& quem, int64_t usuarioId,
    const TResultado<TAlteracaoUsuario>& dados);

// Back to a provisional password that must be changed at the next sign-in; every session ends.
TResultado<TUsuarioComSenha> RedefinirSenhaDoUsuario(TAmbiente& A, int64_t empresaId, int64_t usuarioId);
