/*
 * Serves the health probe, the app version check and the installer download. Only the probe uses
 * Saude access, which the router passes straight to the handler without schema or key checks.
 */
#include "Atualizacoes.h"
#include "Rotas.h"

namespace {
const char* const VersaoApi = "1";

nlohmann::json EmpresaResumo(const TEmpresa& e)
{
    return {{"id", e.Id}, {"nome_fantasia", e.Cfg.NomeFantasia}, {"cnpj", e.Cfg.CpfCnpj}};
}
} // namespace

void RegistrarRotasSaude(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();

    // With Saude access, Atender calls this handler directly, so ping answers even while the
    // schema is still being prepared.
    rotas.Get(Api + "/ping", TAcesso::Saude, [&a](TPedido&) {
        const bool banco = a.Banco.Disponivel();
        // The schema state is reported only when the database answers; otherwise it is
        // desconhecido.
        return Ok({{"versao_api", VersaoApi}, {"banco", banco ? "ok" : "indisponivel"},
            {"schema",
                !banco               ? "desconhecido"
                    : a.SchemaPronto ? "ok"
                                     : "atualizando"},
            {"hora", a.Relogio.Agora()}});
    });

    rotas.Get(Api + "/versao", TAcesso::Livre, [&a](TPedido& p) {
        return Responder(ConsultarVersao(a, p.Req.get_param_value("app")), [&p](const TConsultaVersao& c) {
            const auto& u = c.Ultima;
            // When there is no latest release, versao_atual echoes the caller's own version and
            // the file fields are empty or 0.
            nlohmann::json dados{{"versao_app", c.VersaoApp}, {"versao_atual", u ? u->Versao : c.VersaoApp},
                {"app_min_versao", u ? u->VersaoMin : ""}, {"atualizacao_disponivel", c.Disponivel},
                {"atualizacao_obrigatoria", c.Obrigatoria}, {"sha256", u ? u->Sha256 : ""},
                {"tamanho", u ? u->Tamanho : 0}, {"notas", u ? u->Notas : ""}, {"assinatura", u ? u->Assinatura : ""}};
            // EmpresaDaChave is set only when Identificar accepted an X-App-Key header.
            if (p.EmpresaDaChave)
                dados["empresa"] = EmpresaResumo(*p.EmpresaDaChave);
            return dados;
        });
    });

    rotas.Get(Api + "/app/download", TAcesso::Livre, [&a](TPedido&) {
        const auto arquivo = ArquivoDaUltimaVersao(a);
        if (!arquivo.Ok())
            return Falha(arquivo.Recusa());
        TResposta r;
        // A reply with Arquivo set is streamed by Escrever, which also answers single-range
        // requests with 206.
        r.Arquivo = arquivo.Valor();
        return r;
    });
}
