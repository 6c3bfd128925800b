#include <algorithm>

#include "Campos.h"
#include "Rotas.h"

namespace {
struct TTipoForma {
    const char* Tipo;
    const char* Nome;
};

const TTipoForma Tipos[] = {
    {"dinheiro", "Dinheiro"},
    {"pix", "PIX"},
    {"debito", "Cartão de débito"},
    {"credito", "Cartão de crédito"},
    {"outros", "Outros"},
};

bool TipoConhecido(const std::string& Tipo)
{
    return std::any_of(std::begin(Tipos), std::end(Tipos), [&](const TTipoForma& T) { return Tipo == T.Tipo; });
}

nlohmann::json FormaJson(const TFormaPagamento& F)
{
    return {{"id", F.Id}, {"nome", F.Nome}, {"tipo", F.Tipo}, {"agrupa", F.Agrupa}, {"permite_troco", F.PermiteTroco},
        {"ordem", F.Ordem}, {"ativo", F.Ativo}};
}

// Fills F from the body; fields left out keep F's values.
std::optional<TResposta> LerForma(const nlohmann::json& Corpo, TFormaPagamento& F, bool Nova)
{
    TCampos C(Corpo);
    const auto Nome = C.Texto("nome", Nova);
    const auto Tipo = C.Texto("tipo", Nova);
    const auto Agrupa = C.Booleano("agrupa", false);
    const auto Troco = C.Booleano("permite_troco", false);
    const auto Ordem = C.Inteiro("ordem", false);
    const auto Ativo = C.Booleano("ativo", false);
    if (Nome) {
        const auto Inicio = Nome->find_first_not_of(' ');
        F.Nome = Inicio == std::string::npos ? "" : Nome->substr(Inicio, Nome->find_last_not_of(' ') - Inicio + 1);
    }
    if (Nome && F.Nome.empty())
        C.Recusar("Informe o nome da forma de pagamento.");
    if (F.Nome.size() > 120)
        C.Recusar("O nome da forma de pagamento é longo demais.");
    if (Tipo && !TipoConhecido(*Tipo))
        C.Recusar("Tipo de forma de pagamento desconhecido.");
    if (Ordem && (*Ordem < 0 || *Ordem > 9999))
        C.Recusar("A ordem deve ser um número de 0 a 9999.");
    if (!C.Ok())
        return C.Falha();
    F.Tipo = Tipo.value_or(F.Tipo);
    F.Agrupa = Agrupa.value_or(F.Agrupa);
    F.PermiteTroco = Troco.value_or(F.PermiteTroco);
    F.Ordem = Ordem.value_or(F.Ordem);
    F.Ativo = Ativo.value_or(F.Ativo);
    // Cash always gives change.
    if (F.Tipo == "dinheiro")
        F.PermiteTroco = true;
    return std::nullopt;
}
} // namespace

void RegistrarRotasFormasPagamento(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/formas-pagamento", TAcesso::Sessao, [&A](TPedido& P) {
        const bool Todas = P.Req.get_param_value("todas") == "1";
        if (Todas && P.Usuario->Perfil != "admin")
            return Falha(403, "sem_permissao", "Somente o administrador altera as formas de pagamento.");
        nlohmann::json Lista = nlohmann::json::array();
        for (const auto& F : A.Banco.FormasPagamento().Listar(P.Sessao->EmpresaId, Todas))
            Lista.push_back(FormaJson(F));
        return Ok(Lista);
    });

    Rotas.Get(Api + "/formas-pagamento/tipos", TAcesso::Admin, [](TPedido&) {
        nlohmann::json Lista = nlohmann::json::array();
        for (const auto& T : Tipos)
            Lista.push_back({{"tipo", T.Tipo}, {"nome", T.Nome}});
        return Ok(Lista);
    });

    Rotas.Post(Api + "/formas-pagamento", TAcesso::Admin, [&A](TPedido& P) {
        TFormaPagamento F;
        F.EmpresaId = P.Sessao->EmpresaId;
        if (auto Recusa = LerForma(P.Corpo, F, true))
            return *Recusa;
        F.Id = A.Banco.FormasPagamento().Criar(F);
        return Ok(FormaJson(F), 201);
    });

    Rotas.Put(Api + R"(/formas-pagamento/(\d{1,18}))", TAcesso::Admin, [&A](TPedido& P) {
        auto F = A.Banco.FormasPagamento().PorId(P.Sessao->EmpresaId, std::stoll(P.Parametro(1)));
        if (!F)
            return Falha(404, "nao_encontrada", "Forma de pagamento não encontrada.");
        if (auto Recusa = LerForma(P.Corpo, *F, false))
            return *Recusa;
        A.Banco.FormasPagamento().Salvar(*F);
        return Ok(FormaJson(*F));
    });
}
