/*
 * Declares the SQL ticket store over a borrowed TConexaoSql. Every public method holds the
 * connection lock, either directly or through Consultar. The private helpers Registrar,
 * CaixaAberto and Inserir take no lock and are called only inside a public method's locked
 * transaction.
 */
#pragma once
// Storage of tickets, their payments and corrections.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlTickets : public ITickets {
public:
    explicit TSqlTickets(TConexaoSql& db)
        : FDb(db)
    {
    }
    // The reference is non-const because Numero and Id are written into the caller's ticket on
    // success.
    TDesfecho Entrar(TTicket& ticket) override;
    std::optional<TTicket> PorId(int64_t empresaId, int64_t id) override;
    std::optional<TTicket> PorLink(const std::string& link) override;
    std::vector<TTicket> Abertos(int64_t empresaId) override;
    std::vector<TTicket> Buscar(int64_t empresaId, const std::string& termo, int limite) override;
    std::optional<TTicket> UltimoDaPlaca(int64_t empresaId, const std::string& placa) override;
    std::vector<TTicket> Fechados(int64_t empresaId, int64_t de, int64_t ate) override;
    TDesfecho Fechar(const TFechamento& fechamento) override;
    std::vector<TPagamento> Pagamentos(int64_t empresaId, int64_t ticketId) override;
    std::vector<std::string> Sugestoes(int64_t empresaId, const std::string& coluna) override;
    void TrocarForma(int64_t pagamentoId, const TFormaPagamento& forma, const TCorrecao& correcao) override;
    TDesfecho AjustarFechado(const TAjusteFechado& ajuste, const TCorrecao& correcao) override;
    TDesfecho FixarEstadia(int64_t estadiaFixada, const TCorrecao& correcao) override;
    void AlterarDocumento(const std::string& documento, const TCorrecao& correcao) override;
    TDesfecho Cancelar(const TCorrecao& correcao) override;
    std::vector<TCorrecao> Correcoes(int64_t empresaId, int64_t ticketId) override;

private:
    // The filter's parameters are bound to Valores in order.
    template <typename... TValores>
    std::vector<TTicket> Consultar(const std::string& filtro, const TValores&... valores);
    void Registrar(const TCorrecao& correcao);
    std::optional<int64_t> CaixaAberto(int64_t empresaId, const std::string& estacao);
    void Inserir(int64_t ticketId, const TPagamento& pagamento, std::optional<int64_t> caixaId);
    // The connection is borrowed, not owned, so it must outlive this store.
    TConexaoSql& FDb;
};
