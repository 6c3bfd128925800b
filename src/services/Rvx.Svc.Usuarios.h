#pragma once
// The company's users on the server, as an administrator keeps them: list, create, change
// name, profile and active flag, and reset a password. Every operation is one blocking
// exchange (run it through TAsync::Run) mapped into a plain record; failures are records.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Resultado.h"

inline constexpr char PerfilAdmin[] = "admin";
inline constexpr char PerfilOperador[] = "operador";

struct TUsuario {
    int32_t Id = 0;
    QString Login;
    QString Nome;
    QString Perfil; // PerfilAdmin or PerfilOperador
    bool Ativo = false;
    bool DeveTrocarSenha = false; // still on the provisional password
    QDateTime UltimoAcesso; // invalid: never signed in
};

struct TResultadoUsuarios : TResultadoBase {
    std::vector<TUsuario> Lista; // in the server's order
};

struct TResultadoUsuario : TResultadoBase {
    TUsuario Usuario; // as stored after the operation
    // The password the server has just set (creation and reset), to be told once to the
    // administrator; empty otherwise.
    QString SenhaProvisoria;
};

class TUsuariosService {
public:
    static TResultadoUsuarios Listar();
    static TResultadoUsuario Criar(const QString& login, const QString& nome, const QString& perfil);
    // The login of an existing user never changes.
    static TResultadoUsuario Atualizar(int32_t id, const QString& nome, const QString& perfil, bool ativo);
    static TResultadoUsuario RedefinirSenha(int32_t id);
};
