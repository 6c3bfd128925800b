/*
 * Declares the monthly-customer store. The customer and receipt queries share two private helpers
 * that each take a SQL filter and its values.
 */
#pragma once
// SQLite storage of monthly customers, their vehicles and their fee receipts.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteMensalistas : public IMensalistas {
public:
    explicit TSqliteMensalistas(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::vector<TMensalista> Listar(int64_t EmpresaId) override;
    std::optional<TMensalista> PorId(int64_t EmpresaId, int64_t Id) override;
    int64_t Criar(const TMensalista& Mensalista) override;
    void Salvar(const TMensalista& Mensalista) override;
    int64_t AdicionarVeiculo(const TVeiculoMensalista& Veiculo) override;
    bool RemoverVeiculo(int64_t MensalistaId, int64_t VeiculoId) override;
    // Gives an active customer who has a vehicle with exactly this plate on an active contract.
    std::optional<TMensalista> AtivoDaPlaca(int64_t EmpresaId, const std::string& Placa) override;
    std::vector<TTicket> NoPatio(int64_t EmpresaId, int64_t MensalistaId) override;
    void MarcarTicket(int64_t TicketId, int64_t MensalistaId) override;
    int64_t Receber(const TMensalidade& Mensalidade) override;
    std::vector<TMensalidade> Mensalidades(int64_t MensalistaId, int Limite) override;
    // True when any receipt exists for this customer and Competencia.
    bool CompetenciaRecebida(int64_t MensalistaId, const std::string& Competencia) override;
    std::vector<TMensalidade> DoCaixa(int64_t CaixaId) override;

private:
    // The filter's parameters are bound to Valores in order; each customer comes with its vehicles.
    template <typename... TValores>
    std::vector<TMensalista> Consultar(const std::string& Filtro, const TValores&... Valores);
    // The filter follows the join from receipts to customers, so it may use both d. and m.
    // columns.
    template <typename... TValores>
    std::vector<TMensalidade> ConsultarMensalidades(const std::string& Filtro, const TValores&... Valores);
    TSqlite& FDb;
};
