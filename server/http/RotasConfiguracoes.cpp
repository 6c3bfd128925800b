#include <algorithm>

#include "Campos.h"
#include "Rotas.h"

namespace {
nlohmann::json ConfiguracoesJson(const TEmpresa& E)
{
    nlohmann::json J{{"id", E.Id}};
    for (const auto& C : CamposTexto())
        J[C.Nome] = E.Cfg.*C.Membro;
    for (const auto& C : CamposInteiros())
        J[C.Nome] = E.Cfg.*C.Membro;
    for (const auto& C : CamposBooleanos())
        J[C.Nome] = E.Cfg.*C.Membro;
    J["tem_smtp_senha"] = !E.Cfg.SmtpSenhaCifrada.empty();
    J["tem_logo"] = E.Cfg.LogoBytes > 0;
    return J;
}

// Applies the writable keys present in the body; read-only keys are ignored.
void AplicarCampos(TCampos& C, TConfigEmpresa& Cfg)
{
    for (const auto& F : CamposTexto()) {
        if (!F.Gravavel)
            continue;
        const auto V = C.Texto(F.Nome, false);
        if (!V)
            continue;
        if (!F.Permitidos.empty() && std::find(F.Permitidos.begin(), F.Permitidos.end(), *V) == F.Permitidos.end())
            C.Recusar(std::string("O campo \"") + F.Nome + "\" tem um valor inválido.");
        else if (V->size() > 300)
            C.Recusar(std::string("O campo \"") + F.Nome + "\" é longo demais.");
        else
            Cfg.*F.Membro = *V;
    }
    for (const auto& F : CamposInteiros()) {
        if (!F.Gravavel)
            continue;
        const auto V = C.Inteiro(F.Nome, false);
        if (!V)
            continue;
        if (*V < F.Minimo || *V > F.Maximo)
            C.Recusar(std::string("O campo \"") + F.Nome + "\" está fora do intervalo permitido.");
        else
            Cfg.*F.Membro = *V;
    }
    for (const auto& F : CamposBooleanos()) {
        if (!F.Gravavel)
            continue;
        if (const auto V = C.Booleano(F.Nome, false))
            Cfg.*F.Membro = *V;
    }
}

bool Vazio(const std::string& Texto)
{
    return Texto.find_first_not_of(" \t\r\n") == std::string::npos;
}
} // namespace

void RegistrarRotasConfiguracoes(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/configuracoes", TAcesso::Sessao, [&A](TPedido& P) {
        const auto E = A.Banco.Empresas().PorId(P.Sessao->EmpresaId);
        if (!E)
            return Falha(404, "nao_encontrada", "Empresa não encontrada.");
        return Ok(ConfiguracoesJson(*E));
    });

    Rotas.Put(Api + "/configuracoes", TAcesso::Admin, [&A](TPedido& P) {
        auto E = A.Banco.Empresas().PorId(P.Sessao->EmpresaId);
        if (!E)
            return Falha(404, "nao_encontrada", "Empresa não encontrada.");
        TCampos C(P.Corpo);
        AplicarCampos(C, E->Cfg);
        const auto Senha = C.Texto("smtp_senha", false);
        if (Vazio(E->Cfg.NomeFantasia))
            C.Recusar("Informe o nome fantasia.");
        if (!C.Ok())
            return C.Falha();
        // The mail password is write-only: kept sealed, never answered back.
        if (Senha && !Vazio(*Senha))
            E->Cfg.SmtpSenhaCifrada = A.Cofre.Selar(*Senha);
        A.Banco.Empresas().SalvarConfig(E->Id, E->Cfg);
        return Ok(ConfiguracoesJson(*E));
    });
}
