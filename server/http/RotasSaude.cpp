#include <filesystem>

#include "Rotas.h"
#include "Versao.h"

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
        const std::string App = P.Req.get_param_value("app");
        if (!VersaoValida(App))
            return Falha(422, "dados_invalidos", "Informe a versão do aplicativo em \"app\" (por exemplo 1.5.4).");
        const auto Ultima = A.Banco.Versoes().Ultima();
        nlohmann::json Dados{{"versao_app", App}, {"versao_atual", Ultima ? Ultima->Versao : App},
            {"app_min_versao", Ultima ? Ultima->VersaoMin : ""},
            {"atualizacao_disponivel", Ultima && CompararVersoes(Ultima->Versao, App) > 0},
            {"atualizacao_obrigatoria",
                Ultima && !Ultima->VersaoMin.empty() && CompararVersoes(App, Ultima->VersaoMin) < 0},
            {"sha256", Ultima ? Ultima->Sha256 : ""}, {"tamanho", Ultima ? Ultima->Tamanho : 0},
            {"notas", Ultima ? Ultima->Notas : ""}, {"assinatura", Ultima ? Ultima->Assinatura : ""}};
        if (P.EmpresaDaChave)
            Dados["empresa"] = EmpresaResumo(*P.EmpresaDaChave);
        return Ok(Dados);
    });

    Rotas.Get(Api + "/app/download", TAcesso::Livre, [&A](TPedido&) {
        const auto Ultima = A.Banco.Versoes().Ultima();
        if (!Ultima)
            return Falha(404, "sem_versao", "Nenhuma versão publicada.");
        const auto Caminho = std::filesystem::path(A.PastaVersoes) / Ultima->Arquivo;
        if (!std::filesystem::is_regular_file(Caminho))
            return Falha(404, "sem_arquivo", "O arquivo da versão publicada não está no servidor.");
        TResposta R;
        R.Arquivo = Caminho.string();
        return R;
    });
}
