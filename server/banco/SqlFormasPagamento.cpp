/*
 * Keeps each company's payment methods in formas_pagamento, and every read goes through
 * ColunasForma and LerForma in the same column order. Salvar updates in one guarded statement that
 * refuses to leave a company without an active method. A follow-up lookup tells that refusal apart
 * from an unknown id.
 */
#include "SqlFormasPagamento.h"

namespace {
const char* const ColunasForma = "id, empresa_id, nome, tipo, agrupa, permite_troco, ordem, ativo";

TFormaPagamento LerForma(const TComando& cmd)
{
    // The field order follows ColunasForma, and the integer flags read as true when nonzero.
    return TFormaPagamento{cmd.Inteiro(0), cmd.Inteiro(1), cmd.Texto(2), cmd.Texto(3), cmd.Inteiro(4) != 0,
        cmd.Inteiro(5) != 0, cmd.Inteiro(6), cmd.Inteiro(7) != 0};
}
} // namespace

std::vector<TFormaPagamento> TSqlFormasPagamento::Listar(int64_t empresaId, bool incluirInativas)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(std::string("SELECT ") + ColunasForma
        + " FROM formas_pagamento WHERE empresa_id = ? AND (ativo = 1 OR ?) ORDER BY ordem, id");
    cmd.Ligar(empresaId, incluirInativas);
    std::vector<TFormaPagamento> lista;
    while (cmd.Passo())
        lista.push_back(LerForma(cmd));
    return lista;
}

std::optional<TFormaPagamento> TSqlFormasPagamento::PorId(int64_t empresaId, int64_t id)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(
        std::string("SELECT ") + ColunasForma + " FROM formas_pagamento WHERE empresa_id = ? AND id = ?");
    cmd.Ligar(empresaId, id);
    if (!cmd.Passo())
        return std::nullopt;
    return LerForma(cmd);
}

int64_t TSqlFormasPagamento::Criar(const TFormaPagamento& f)
{
    auto trava = FDb.Travar();
    return FDb
        .Preparar("INSERT INTO formas_pagamento (empresa_id, nome, tipo, agrupa, permite_troco, ordem, ativo) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id")
        .Ligar(f.EmpresaId, f.Nome, f.Tipo, f.Agrupa, f.PermiteTroco, f.Ordem, f.Ativo)
        .Id();
}

TDesfecho TSqlFormasPagamento::Salvar(const TFormaPagamento& f)
{
    auto trava = FDb.Travar();
    // One statement, so that two methods deactivated at once cannot leave the exit with nothing.
    FDb.Preparar("UPDATE formas_pagamento SET nome = ?, tipo = ?, agrupa = ?, permite_troco = ?, ordem = ?, ativo = ? "
                 "WHERE id = ? AND empresa_id = ? AND (? = 1 OR EXISTS (SELECT 1 FROM formas_pagamento o "
                 "WHERE o.empresa_id = ? AND o.id <> ? AND o.ativo = 1))")
        .Ligar(
            f.Nome, f.Tipo, f.Agrupa, f.PermiteTroco, f.Ordem, f.Ativo, f.Id, f.EmpresaId, f.Ativo, f.EmpresaId, f.Id)
        .Executar();
    if (FDb.Alteradas() == 1)
        return TDesfecho::Feito;
    // No row changed, so either the id is missing from this company (NaoEncontrado) or the guard
    // refused (Conflito). Example: with method 1 active and method 2 inactive, saving 1 with Ativo
    // false finds no other active method and changes nothing; PorId still finds 1, so the result
    // is Conflito.
    return PorId(f.EmpresaId, f.Id) ? TDesfecho::Conflito : TDesfecho::NaoEncontrado;
}
