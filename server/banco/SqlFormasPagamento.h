/*
 * Declares TSqlFormasPagamento over a TConexaoSql held by reference; TSqlEmpresas::Criar builds
 * one on its own connection to add a new company's methods.
 */
#pragma once
// Storage of payment methods per company.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlFormasPagamento : public IFormasPagamento {
public:
    explicit TSqlFormasPagamento(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::vector<TFormaPagamento> Listar(int64_t empresaId, bool incluirInativas) override;
    std::optional<TFormaPagamento> PorId(int64_t empresaId, int64_t id) override;
    int64_t Criar(const TFormaPagamento& forma) override;
    TDesfecho Salvar(const TFormaPagamento& forma) override;

private:
    TConexaoSql& FDb;
};
