/*
 * Implements listing, creating and changing a company's users and resetting their passwords. Each
 * action on an existing user first checks that the user belongs to the caller's company. Creating
 * a user or resetting a password produces a provisional password, returned in plain text, and
 * stores only its hash. Changes that cost a user access or rights, and password resets, revoke
 * that user's sessions in the same transaction as the change.
 */
#include "Usuarios.h"

#include "Contas.h"

namespace {
// The limit is in bytes, not characters.
const size_t NomeMaximo = 120;

std::string SemEspacosNasPontas(const std::string& texto)
{
    const auto inicio = texto.find_first_not_of(' ');
    // Only the space character is trimmed: "  Ana " gives "Ana", and text made only of spaces
    // gives "".
    return inicio == std::string::npos ? "" : texto.substr(inicio, texto.find_last_not_of(' ') - inicio + 1);
}

bool PerfilValido(const std::string& perfil)
{
    return perfil == "admin" || perfil == "operador";
}

std::optional<TRecusa> RecusarNome(const std::string& nome)
{
    if (nome.empty())
        return Invalido("Informe o nome.");
    if (nome.size() > NomeMaximo)
        return Invalido("O nome é longo demais.");
    return std::nullopt;
}

TRecusa UsuarioNaoEncontrado()
{
    return NaoEncontrado("Usuário não encontrado.");
}

// The user of that id when he belongs to the company.
std::optional<TUsuario> DaEmpresa(TAmbiente& A, int64_t empresaId, int64_t usuarioId)
{
    auto usuario = A.Banco.Usuarios().PorId(usuarioId);
    // A user of another company gets the same answer as a missing user.
    if (!usuario || usuario->EmpresaId != empresaId)
        return std::nullopt;
    return usuario;
}
} // namespace

std::vector<TUsuario> ListarUsuarios(TAmbiente& A, int64_t empresaId)
{
    return A.Banco.Usuarios().DaEmpresa(empresaId);
}

TResultado<TUsuarioComSenha> CriarUsuario(TAmbiente& A, int64_t empresaId, const TResultado<TNovoUsuario>& dados)
{
    // A request body that was already refused is passed on before any field is looked at.
    if (!dados.Ok())
        return dados.Recusa();
    TUsuarioComSenha criado;
    TUsuario& novo = criado.Usuario;
    novo.EmpresaId = empresaId;
    // The login and the name are trimmed before validation, so that " ana " is stored and checked
    // as "ana".
    novo.Login = SemEspacosNasPontas(dados->Login);
    novo.Nome = SemEspacosNasPontas(dados->Nome);
    novo.Perfil = dados->Perfil;
    if (!LoginValido(novo.Login))
        return Invalido(MsgLoginInvalido);
    if (auto recusa = RecusarNome(novo.Nome))
        return *recusa;
    if (!PerfilValido(novo.Perfil))
        return Invalido("Perfil inválido: use \"admin\" ou \"operador\".");
    criado.SenhaProvisoria = SenhaProvisoria(A.Banco.Ajustes());
    novo.SenhaHash = A.Senhas.Hash(criado.SenhaProvisoria);
    // Criar returning 0 is taken to mean the login is already in use.
    novo.Id = A.Banco.Usuarios().Criar(novo);
    if (novo.Id == 0)
        return Conflito("login_em_uso", "Já existe um usuário com o login \"" + novo.Login + "\".");
    return criado;
}

TResultado<TUsuario> AlterarUsuario(TAmbiente& A, int64_t empresaId, const TUsuario& quem, int64_t usuarioId,
    const TResultado<TAlteracaoUsuario>& dados)
{
    // The user's existence is checked before the body, so an unknown id answers "not found" even
    // when the body is invalid.
    const auto atual = DaEmpresa(A, empresaId, usuarioId);
    if (!atual)
        return UsuarioNaoEncontrado();
    if (!dados.Ok())
        return dados.Recusa();
    TUsuario alterado = *atual;
    if (dados->Nome) {
        alterado.Nome = SemEspacosNasPontas(*dados->Nome);
        if (auto recusa = RecusarNome(alterado.Nome))
            return *recusa;
    }
    if (dados->Perfil && !PerfilValido(*dados->Perfil))
        return Invalido("Perfil inválido: use \"admin\" ou \"operador\".");
    // Fields that were not sent keep their current values.
    alterado.Perfil = dados->Perfil.value_or(alterado.Perfil);
    alterado.Ativo = dados->Ativo.value_or(alterado.Ativo);
    // These self-checks compare the result of the change, so a self-edit that keeps the user
    // active and admin passes.
    if (quem.Id == alterado.Id && !alterado.Ativo)
        return Invalido("Você não pode desativar o seu próprio usuário.", "proprio_usuario");
    if (quem.Id == alterado.Id && alterado.Perfil != "admin")
        return Invalido("Você não pode tirar o perfil de administrador do seu próprio usuário.", "proprio_usuario");
    // Whoever lost access or rights must sign in again to get what is left of them.
    const bool derrubaSessoes = (atual->Ativo && !alterado.Ativo) || atual->Perfil != alterado.Perfil;
    TDesfecho desfecho = TDesfecho::NaoEncontrado;
    // The change and the session revocation run in one transaction, so they take effect together.
    A.Banco.EmUmaTransacao([&] {
        desfecho = A.Banco.Usuarios().Alterar(alterado);
        if (desfecho == TDesfecho::Feito && derrubaSessoes)
            A.Banco.Sessoes().RevogarDoUsuario(alterado.Id, std::nullopt);
    });
    switch (desfecho) {
    case TDesfecho::Feito:
        return alterado;
    // The Conflito outcome from Alterar is reported as the rule that a company keeps at least one
    // active administrator.
    case TDesfecho::Conflito:
        return Conflito("ultimo_administrador",
            "A empresa precisa de ao menos um administrador ativo. Torne outro usuário administrador antes de "
            "desativar este ou mudar o perfil dele.");
    case TDesfecho::NaoEncontrado:
        break;
    }
    return UsuarioNaoEncontrado();
}

TResultado<TUsuarioComSenha> RedefinirSenhaDoUsuario(TAmbiente& A, int64_t empresaId, int64_t usuarioId)
{
    const auto atual = DaEmpresa(A, empresaId, usuarioId);
    if (!atual)
        return UsuarioNaoEncontrado();
    TUsuarioComSenha redefinido{*atual, SenhaProvisoria(A.Banco.Ajustes())};
    // The hash is computed before the transaction opens.
    const std::string hash = A.Senhas.Hash(redefinido.SenhaProvisoria);
    A.Banco.EmUmaTransacao([&] {
        // The true flag makes the user change the provisional password at the next sign-in.
        A.Banco.Usuarios().DefinirSenha(usuarioId, hash, true);
        A.Banco.Sessoes().RevogarDoUsuario(usuarioId, std::nullopt);
    });
    // The flag is set on the returned copy by hand because that copy was read before the password
    // was set.
    redefinido.Usuario.DeveTrocarSenha = true;
    return redefinido;
}
