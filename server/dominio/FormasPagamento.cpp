#include "FormasPagamento.h"

#include <algorithm>

namespace {
bool TipoConhecido(const std::string& Tipo)
{
    const auto& Tipos = TiposDeForma();
    return std::any_of(Tipos.begin(), Tipos.end(), [&](const TTipoForma& T) { return Tipo == T.Tipo; });
}

std::string SemEspacosNasPontas(const std::string& Texto)
{
    const auto Inicio = Texto.find_first_not_of(' ');
    return Inicio == std::string::npos ? "" : Texto.substr(Inicio, Texto.find_last_not_of(' ') - Inicio + 1);
}

// F with the changes, or the first problem.
TResultado<TFormaPagamento> Aplicar(TFormaPagamento F, const TAlteracaoForma& D)
{
    if (D.Nome) {
        F.Nome = SemEspacosNasPontas(*D.Nome);
        if (F.Nome.empty())
            return Invalido("Informe o nome da forma de pagamento.");
    }
    if (F.Nome.size() > 120)
        return Invalido("O nome da forma de pagamento é longo demais.");
    if (D.Tipo && !TipoConhecido(*D.Tipo))
        return Invalido("Tipo de forma de pagamento desconhecido.");
    if (D.Ordem && (*D.Ordem < 0 || *D.Ordem > 9999))
        return Invalido("A ordem deve ser um número de 0 a 9999.");
    F.Tipo = D.Tipo.value_or(F.Tipo);
    F.Agrupa = D.Agrupa.value_or(F.Agrupa);
    F.PermiteTroco = D.PermiteTroco.value_or(F.PermiteTroco);
    F.Ordem = D.Ordem.value_or(F.Ordem);
    F.Ativo = D.Ativo.value_or(F.Ativo);
    // Cash always gives change.
    if (F.Tipo == "dinheiro")
        F.PermiteTroco = true;
    return F;
}
} // namespace

const std::vector<TTipoForma>& TiposDeForma()
{
    static const std::vector<TTipoForma> Tipos = {
        {"dinheiro", "Dinheiro"},
        {"pix", "PIX"},
        {"debito", "Cartão de débito"},
        {"credito", "Cartão de crédito"},
        {"outros", "Outros"},
    };
    return Tipos;
}

TResultado<std::vector<TFormaPagamento>> ListarFormas(TAmbiente& A, int64_t EmpresaId, bool Todas, const TUsuario& Quem)
{
    if (Todas && Quem.Perfil != "admin")
        return Proibido("Somente o administrador altera as formas de pagamento.");
    return A.Banco.FormasPagamento().Listar(EmpresaId, Todas);
}

TResultado<TFormaPagamento> CriarForma(TAmbiente& A, int64_t EmpresaId, const TResultado<TAlteracaoForma>& Dados)
{
    if (!Dados.Ok())
        return Dados.Recusa();
    TFormaPagamento Nova;
    Nova.EmpresaId = EmpresaId;
    auto F = Aplicar(Nova, Dados.Valor());
    if (!F.Ok())
        return F;
    TFormaPagamento Criada = F.Valor();
    Criada.Id = A.Banco.FormasPagamento().Criar(Criada);
    return Criada;
}

TResultado<TFormaPagamento> AlterarForma(
    TAmbiente& A, int64_t EmpresaId, int64_t FormaId, const TResultado<TAlteracaoForma>& Dados)
{
    const auto Atual = A.Banco.FormasPagamento().PorId(EmpresaId, FormaId);
    if (!Atual)
        return TRecusa{TRecusa::TTipo::NaoEncontrado, "nao_encontrada", "Forma de pagamento não encontrada."};
    if (!Dados.Ok())
        return Dados.Recusa();
    auto F = Aplicar(*Atual, Dados.Valor());
    if (!F.Ok())
        return F;
    switch (A.Banco.FormasPagamento().Salvar(F.Valor())) {
    case TDesfecho::Feito:
        return F;
    case TDesfecho::Conflito:
        return Conflito("ultima_forma_ativa",
            "Esta é a única forma de pagamento ativa. Cadastre ou reative outra antes de desativá-la: sem nenhuma, "
            "a saída não teria como receber.");
    case TDesfecho::NaoEncontrado:
        break;
    }
    return TRecusa{TRecusa::TTipo::NaoEncontrado, "nao_encontrada", "Forma de pagamento não encontrada."};
}
