/*
 * Stores each company's payment methods. Every read uses ColunasForma, which LerForma decodes by
 * position. Salvar keeps at least one method active per company and reports which check stopped a
 * save.
 */
#include "SqliteFormasPagamento.h"

namespace {
// The column order here is the index order that LerForma reads.
const char* const ColunasForma = "id, empresa_id, nome, tipo, agrupa, permite_troco, ordem, ativo";

TFormaPagamento LerForma(const TComando& Cmd)
{
    return TFormaPagamento{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Inteiro(4) != 0,
        Cmd.Inteiro(5) != 0, Cmd.Inteiro(6), Cmd.Inteiro(7) != 0};
}
} // namespace

std::vector<TFormaPagamento> TSqliteFormasPagamento::Listar(int64_t EmpresaId, bool IncluirInativas)
{
    auto Trava = FDb.Travar();
    // The bound flag makes "OR ?" true when inactive methods are wanted, so one statement serves
    // both lists. Rows are sorted by ordem, then id.
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasForma
        + " FROM formas_pagamento WHERE empresa_id = ? AND (ativo = 1 OR ?) ORDER BY ordem, id");
    Cmd.Ligar(EmpresaId, IncluirInativas);
    std::vector<TFormaPagamento> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerForma(Cmd));
    return Lista;
}

std::optional<TFormaPagamento> TSqliteFormasPagamento::PorId(int64_t EmpresaId, int64_t Id)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(
        std::string("SELECT ") + ColunasForma + " FROM formas_pagamento WHERE empresa_id = ? AND id = ?");
    Cmd.Ligar(EmpresaId, Id);
    if (!Cmd.Passo())
        return std::nullopt;
    return LerForma(Cmd);
}

int64_t TSqliteFormasPagamento::Criar(const TFormaPagamento& F)
{
    auto Trava = FDb.Travar();
    // Booleans and ordem are bound as given. The new row's id is the last insert id on this
    // connection.
    FDb.Preparar("INSERT INTO formas_pagamento (empresa_id, nome, tipo, agrupa, permite_troco, ordem, ativo) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .Ligar(F.EmpresaId, F.Nome, F.Tipo, F.Agrupa, F.PermiteTroco, F.Ordem, F.Ativo)
        .Executar();
    return FDb.UltimoId();
}

TDesfecho TSqliteFormasPagamento::Salvar(const TFormaPagamento& F)
{
    auto Trava = FDb.Travar();
    // One statement, so that two methods deactivated at once cannot leave the exit with nothing.
    FDb.Preparar("UPDATE formas_pagamento SET nome = ?, tipo = ?, agrupa = ?, permite_troco = ?, ordem = ?, ativo = ? "
                 "WHERE id = ? AND empresa_id = ? AND (? = 1 OR EXISTS (SELECT 1 FROM formas_pagamento o "
                 "WHERE o.empresa_id = ? AND o.id <> ? AND o.ativo = 1))")
        .Ligar(
            F.Nome, F.Tipo, F.Agrupa, F.PermiteTroco, F.Ordem, F.Ativo, F.Id, F.EmpresaId, F.Ativo, F.EmpresaId, F.Id)
        .Executar();
    // Exactly one changed row means the save went through. Otherwise the row either exists and was
    // refused, because it would leave the company with no active method (for example, turning off
    // its only active one), giving Conflito. Or it does not exist for this company, giving
    // NaoEncontrado.
    if (FDb.Alteradas() == 1)
        return TDesfecho::Feito;
    return PorId(F.EmpresaId, F.Id) ? TDesfecho::Conflito : TDesfecho::NaoEncontrado;
}
