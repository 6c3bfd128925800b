/*
 * Declares the SQLite-backed ITickets store. Every public method overrides the interface, and they
 * and the private helpers all work through the one TSqlite connection given at construction.
 */
#pragma once
// SQLite storage of tickets, their payments and corrections.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteTickets : public ITickets {
public:
    // explicit keeps a TSqlite from converting implicitly into a ticket store.
    explicit TSqliteTickets(TSqlite& Db)
        : FDb(Db)
    {
    }
    // The ticket is taken by non-const reference, so the call may write back into the caller's
    // object.
    TDesfecho Entrar(TTicket& Ticket) override;
    std::optional<TTicket> PorId(int64_t EmpresaId, int64_t Id) override;
    std::optional<TTicket> PorLink(const std::string& Link) override;
    std::vector<TTicket> Abertos(int64_t EmpresaId) override;
    std::vector<TTicket> Buscar(int64_t EmpresaId, const std::string& Termo, int Limite) override;
    std::optional<TTicket> UltimoDaPlaca(int64_t EmpresaId, const std::string& Placa) override;
    std::vector<TTicket> Fechados(int64_t EmpresaId, int64_t De, int64_t Ate) override;
    TDesfecho Fechar(const TFechamento& Fechamento) override;
    std::vector<TPagamento> Pagamentos(int64_t EmpresaId, int64_t TicketId) override;
    std::vector<std::string> Sugestoes(int64_t EmpresaId, const std::string& Coluna) override;
    void TrocarForma(int64_t PagamentoId, const TFormaPagamento& Forma, const TCorrecao& Correcao) override;
    TDesfecho AjustarFechado(const TAjusteFechado& ajuste, const TCorrecao& correcao) override;
    TDesfecho FixarEstadia(int64_t estadiaFixada, const TCorrecao& correcao) override;
    void AlterarDocumento(const std::string& Documento, const TCorrecao& Correcao) override;
    std::vector<TCorrecao> Correcoes(int64_t EmpresaId, int64_t TicketId) override;

private:
    // The filter's parameters are bound to Valores in order.
    template <typename... TValores>
    std::vector<TTicket> Consultar(const std::string& Filtro, const TValores&... Valores);
    void Registrar(const TCorrecao& Correcao);
    std::optional<int64_t> CaixaAberto(int64_t empresaId, const std::string& estacao);
    void Inserir(int64_t ticketId, const TPagamento& pagamento, std::optional<int64_t> caixaId);
    // This is a reference, not a copy: the TSqlite passed to the constructor must outlive this
    // object, and every store built on the same connection shares it.
    TSqlite& FDb;
};
