#pragma once
// Storage of drawers, their movements and what was paid into them.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlCaixas : public ICaixas {
public:
    explicit TSqlCaixas(TConexaoSql& db)
        : FDb(db)
    {
    }
    TDesfecho Abrir(TCaixa& caixa) override;
    std::optional<TCaixa> Aberto(int64_t empresaId, const std::string& estacao) override;
    std::optional<TCaixa> PorId(int64_t empresaId, int64_t id) override;
    std::vector<TCaixa> Listar(int64_t empresaId, int64_t de, int64_t ate) override;
    TDesfecho Movimentar(int64_t empresaId, const TMovimento& movimento) override;
    TDesfecho Fechar(const TCaixa& caixa) override;
    std::vector<TMovimento> Movimentos(int64_t caixaId) override;
    std::vector<TPagamento> Pagamentos(int64_t caixaId) override;
    std::vector<TTicket> Tickets(int64_t caixaId) override;

private:
    // The filter's parameters are bound to Valores in order.
    template <typename... TValores>
    std::vector<TCaixa> Consultar(const std::string& filtro, const TValores&... valores);
    TConexaoSql& FDb;
};
