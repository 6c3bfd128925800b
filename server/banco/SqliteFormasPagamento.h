/*
 * Declares the payment-method store, with every query scoped by company. Salvar reports its result
 * as a TDesfecho.
 */
#pragma once
// SQLite storage of payment methods per company.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteFormasPagamento : public IFormasPagamento {
public:
    explicit TSqliteFormasPagamento(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::vector<TFormaPagamento> Listar(int64_t EmpresaId, bool IncluirInativas) override;
    std::optional<TFormaPagamento> PorId(int64_t EmpresaId, int64_t Id) override;
    int64_t Criar(const TFormaPagamento& Forma) override;
    // Gives Feito, or Conflito when the change would leave no active method, or NaoEncontrado.
    TDesfecho Salvar(const TFormaPagamento& Forma) override;

private:
    TSqlite& FDb;
};
