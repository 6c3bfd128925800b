#include "Atualizacoes.h"
#include "Rotas.h"

namespace {
const char* const VersaoApi = "1";

nlohmann::json EmpresaResumo(const TEmpresa& E)
{
    return {{"id", E.Id}, {"nome_fantasia", E.Cfg.NomeFantasia}, {"cnpj", E.Cfg.CpfCnpj}};
}
} // namespace

void RegistrarRotasSaude(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/ping", TAcesso::Saude, [&A](TPedido&) {
        const bool Banco = A.Banco.Disponivel();
        return Ok({{"versao_api", VersaoApi}, {"banco", Banco ? "ok" : "indisponivel"},
            {"schema",
                !Banco               ? "desconhecido"
                    : A.SchemaPronto ? "ok"
                                     : "atualizando"},
            {"hora", A.Relogio.Agora()}});
    });

    Rotas.Get(Api + "/versao", TAcesso::Livre, [&A](TPedido& P) {
        return Responder(ConsultarVersao(A, P.Req.get_param_value("app")), [&P](const TConsultaVersao& C) {
            const auto& U = C.Ultima;
            nlohmann::json Dados{{"versao_app", C.VersaoApp}, {"versao_atual", U ? U->Versao : C.VersaoApp},
                {"app_min_versao", U ? U->VersaoMin : ""}, {"atualizacao_disponivel", C.Disponivel},
                {"atualizacao_obrigatoria", C.Obrigatoria}, {"sha256", U ? U->Sha256 : ""},
                {"tamanho", U ? U->Tamanho : 0}, {"notas", U ? U->Notas : ""}, {"assinatura", U ? U->Assinatura : ""}};
            if (P.EmpresaDaChave)
                Dados["empresa"] = EmpresaResumo(*P.EmpresaDaChave);
            return Dados;
        });
    });

    Rotas.Get(Api + "/app/download", TAcesso::Livre, [&A](TPedido&) {
        const auto Arquivo = ArquivoDaUltimaVersao(A);
        if (!Arquivo.Ok())
            return Falha(Arquivo.Recusa());
        TResposta R;
        R.Arquivo = Arquivo.Valor();
        return R;
    });
}
