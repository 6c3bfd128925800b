#include "Estacoes.h"

TResultado<TEstacao> EstacaoIdentificada(const std::optional<TEstacao>& Estacao)
{
    if (!Estacao)
        return Invalido("Esta estação não se identificou. Reinicie o programa e tente de novo.", "sem_estacao");
    return *Estacao;
}

TResultado<TEstacao> AlterarEstacao(
    TAmbiente& A, const std::optional<TEstacao>& Estacao, const TResultado<TAlteracaoEstacao>& Dados)
{
    const auto Atual = EstacaoIdentificada(Estacao);
    if (!Atual.Ok())
        return Atual;
    if (!Dados.Ok())
        return Dados.Recusa();
    const TAlteracaoEstacao& D = Dados.Valor();
    if (D.Apelido && D.Apelido->size() > 60)
        return Invalido("O apelido da estação pode ter até 60 caracteres.");
    if (D.Impressora && D.Impressora->size() > 200)
        return Invalido("O nome da impressora é longo demais.");
    if (D.Papel && *D.Papel != "80" && *D.Papel != "58")
        return Invalido("O papel deve ser \"80\" ou \"58\".");
    TEstacao E = Atual.Valor();
    E.Apelido = D.Apelido.value_or(E.Apelido);
    E.Impressora = D.Impressora.value_or(E.Impressora);
    E.Papel = D.Papel.value_or(E.Papel);
    A.Banco.Estacoes().Salvar(E);
    return E;
}
