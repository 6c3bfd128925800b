/*
 * Manages payment methods: a fixed list of known types, listing, creating and changing methods.
 * CriarForma and AlterarForma both send the request through Aplicar, which checks and merges the
 * optional fields onto a method. The store refuses to deactivate the last active method.
 */
#include "FormasPagamento.h"

#include <algorithm>

namespace {
bool TipoConhecido(const std::string& tipo)
{
    const auto& tipos = TiposDeForma();
    return std::any_of(tipos.begin(), tipos.end(), [&](const TTipoForma& t) { return tipo == t.Tipo; });
}

std::string SemEspacosNasPontas(const std::string& texto)
{
    const auto inicio = texto.find_first_not_of(' ');
    // Only spaces are trimmed; tabs or line breaks at the ends stay in the name.
    return inicio == std::string::npos ? "" : texto.substr(inicio, texto.find_last_not_of(' ') - inicio + 1);
}

// F with the changes, or the first problem.
TResultado<TFormaPagamento> Aplicar(TFormaPagamento f, const TAlteracaoForma& d)
{
    if (d.Nome) {
        f.Nome = SemEspacosNasPontas(*d.Nome);
        if (f.Nome.empty())
            return Invalido("Informe o nome da forma de pagamento.");
    }
    // Checks the name after any change, so a name that is not being changed is measured too.
    if (f.Nome.size() > 120)
        return Invalido("O nome da forma de pagamento é longo demais.");
    if (d.Tipo && !TipoConhecido(*d.Tipo))
        return Invalido("Tipo de forma de pagamento desconhecido.");
    if (d.Ordem && (*d.Ordem < 0 || *d.Ordem > 9999))
        return Invalido("A ordem deve ser um número de 0 a 9999.");
    // All checks run before any field is assigned, so a refusal returns before partial changes
    // matter.
    f.Tipo = d.Tipo.value_or(f.Tipo);
    f.Agrupa = d.Agrupa.value_or(f.Agrupa);
    f.PermiteTroco = d.PermiteTroco.value_or(f.PermiteTroco);
    f.Ordem = d.Ordem.value_or(f.Ordem);
    f.Ativo = d.Ativo.value_or(f.Ativo);
    // Cash always gives change.
    if (f.Tipo == "dinheiro")
        f.PermiteTroco = true;
    return f;
}
} // namespace

const std::vector<TTipoForma>& TiposDeForma()
{
    // Built once on first call and shared afterwards; TipoConhecido accepts only these five keys.
    static const std::vector<TTipoForma> tipos = {
        {"dinheiro", "Dinheiro"},
        {"pix", "PIX"},
        {"debito", "Cartão de débito"},
        {"credito", "Cartão de crédito"},
        {"outros", "Outros"},
    };
    return tipos;
}

TResultado<std::vector<TFormaPagamento>> ListarFormas(TAmbiente& a, int64_t empresaId, bool todas, const TUsuario& quem)
{
    // Asking for all methods needs the "admin" profile; the default listing is open to any user.
    if (todas && quem.Perfil != "admin")
        return Proibido("Somente o administrador altera as formas de pagamento.");
    return a.Banco.FormasPagamento().Listar(empresaId, todas);
}

TResultado<TFormaPagamento> CriarForma(TAmbiente& a, int64_t empresaId, const TResultado<TAlteracaoForma>& dados)
{
    if (!dados.Ok())
        return dados.Recusa();
    TFormaPagamento nova;
    nova.EmpresaId = empresaId;
    auto f = Aplicar(nova, dados.Valor());
    if (!f.Ok())
        return f;
    TFormaPagamento criada = f.Valor();
    // The store assigns the id; the answer carries it back to the client.
    criada.Id = a.Banco.FormasPagamento().Criar(criada);
    return criada;
}

TResultado<TFormaPagamento> AlterarForma(
    TAmbiente& a, int64_t empresaId, int64_t formaId, const TResultado<TAlteracaoForma>& dados)
{
    const auto atual = a.Banco.FormasPagamento().PorId(empresaId, formaId);
    if (!atual)
        return TRecusa{TRecusa::TTipo::NaoEncontrado, "nao_encontrada", "Forma de pagamento não encontrada."};
    if (!dados.Ok())
        return dados.Recusa();
    auto f = Aplicar(*atual, dados.Valor());
    if (!f.Ok())
        return f;
    switch (a.Banco.FormasPagamento().Salvar(f.Valor())) {
    case TDesfecho::Feito:
        return f;
    case TDesfecho::Conflito:
        return Conflito("ultima_forma_ativa",
            "Esta é a única forma de pagamento ativa. Cadastre ou reative outra antes de desativá-la: sem nenhuma, "
            "a saída não teria como receber.");
    // A method removed between the read and the save falls through to the same "not found" answer
    // as a missing one.
    case TDesfecho::NaoEncontrado:
        break;
    }
    return TRecusa{TRecusa::TTipo::NaoEncontrado, "nao_encontrada", "Forma de pagamento não encontrada."};
}
