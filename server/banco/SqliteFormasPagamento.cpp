#include "SqliteFormasPagamento.h"

namespace {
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
    FDb.Preparar("INSERT INTO formas_pagamento (empresa_id, nome, tipo, agrupa, permite_troco, ordem, ativo) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .Ligar(F.EmpresaId, F.Nome, F.Tipo, F.Agrupa, F.PermiteTroco, F.Ordem, F.Ativo)
        .Executar();
    return FDb.UltimoId();
}

bool TSqliteFormasPagamento::Salvar(const TFormaPagamento& F)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE formas_pagamento SET nome = ?, tipo = ?, agrupa = ?, permite_troco = ?, ordem = ?, ativo = ? "
                 "WHERE id = ? AND empresa_id = ?")
        .Ligar(F.Nome, F.Tipo, F.Agrupa, F.PermiteTroco, F.Ordem, F.Ativo, F.Id, F.EmpresaId)
        .Executar();
    return FDb.Alteradas() == 1;
}
