#pragma once
// SQLite storage of drawers, their movements and what was paid into them.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteCaixas : public ICaixas {
public:
    explicit TSqliteCaixas(TSqlite& Db)
        : FDb(Db)
    {
    }
    TDesfecho Abrir(TCaixa& Caixa) override;
    std::optional<TCaixa> Aberto(int64_t EmpresaId, const std::string& Estacao) override;
    std::optional<TCaixa> PorId(int64_t EmpresaId, int64_t Id) override;
    std::vector<TCaixa> Listar(int64_t EmpresaId, int64_t De, int64_t Ate) override;
    TDesfecho Movimentar(int64_t EmpresaId, const TMovimento& Movimento) override;
    TDesfecho Fechar(const TCaixa& Caixa) override;
    std::vector<TMovimento> Movimentos(int64_t CaixaId) override;
    std::vector<TPagamento> Pagamentos(int64_t CaixaId) override;
    std::vector<TTicket> Tickets(int64_t CaixaId) override;

private:
    // The filter's parameters are bound to Valores in order.
    template <typename... TValores>
    std::vector<TCaixa> Consultar(const std::string& Filtro, const TValores&... Valores);
    TSqlite& FDb;
};
