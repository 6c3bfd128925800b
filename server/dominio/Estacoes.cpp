/*
 * Identifies the workstation behind a request and changes its nickname, printer and paper width,
 * keeping what the request leaves out.
 */
#include "Estacoes.h"

TResultado<TEstacao> EstacaoIdentificada(const std::optional<TEstacao>& estacao)
{
    if (!estacao)
        return Invalido("Esta estação não se identificou. Reinicie o programa e tente de novo.", "sem_estacao");
    return *estacao;
}

TResultado<TEstacao> AlterarEstacao(
    TAmbiente& a, const std::optional<TEstacao>& estacao, const TResultado<TAlteracaoEstacao>& dados)
{
    const auto atual = EstacaoIdentificada(estacao);
    if (!atual.Ok())
        return atual;
    if (!dados.Ok())
        return dados.Recusa();
    const TAlteracaoEstacao& d = dados.Valor();
    // The limits count bytes of std::string, so accented UTF-8 letters count as two.
    if (d.Apelido && d.Apelido->size() > 60)
        return Invalido("O apelido da estação pode ter até 60 caracteres.");
    if (d.Impressora && d.Impressora->size() > 200)
        return Invalido("O nome da impressora é longo demais.");
    if (d.Papel && *d.Papel != "80" && *d.Papel != "58")
        return Invalido("O papel deve ser \"80\" ou \"58\".");
    // Every check has passed before this point, so a refused request saves nothing.
    TEstacao e = atual.Valor();
    e.Apelido = d.Apelido.value_or(e.Apelido);
    e.Impressora = d.Impressora.value_or(e.Impressora);
    e.Papel = d.Papel.value_or(e.Papel);
    // Saves the whole record, including the fields the request did not change.
    a.Banco.Estacoes().Salvar(e);
    return e;
}
