/*
 * Implements IMensalistas over a shared connection held by reference. Each public method takes the
 * connection's lock; customer and receipt listings share the two private templates, which prepend
 * fixed column lists to the filter text they are given. The filter text must start at its WHERE
 * clause.
 */
#pragma once
// Storage of monthly customers, their vehicles and their fee receipts.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlMensalistas : public IMensalistas {
public:
    explicit TSqlMensalistas(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::vector<TMensalista> Listar(int64_t empresaId) override;
    std::optional<TMensalista> PorId(int64_t empresaId, int64_t id) override;
    int64_t Criar(const TMensalista& mensalista) override;
    void Salvar(const TMensalista& mensalista) override;
    int64_t AdicionarVeiculo(const TVeiculoMensalista& veiculo) override;
    bool RemoverVeiculo(int64_t mensalistaId, int64_t veiculoId) override;
    std::optional<TMensalista> AtivoDaPlaca(int64_t empresaId, const std::string& placa) override;
    std::vector<TTicket> NoPatio(int64_t empresaId, int64_t mensalistaId) override;
    void MarcarTicket(int64_t ticketId, int64_t mensalistaId) override;
    int64_t Receber(const TMensalidade& mensalidade) override;
    std::vector<TMensalidade> Mensalidades(int64_t mensalistaId, int limite) override;
    bool CompetenciaRecebida(int64_t mensalistaId, const std::string& competencia) override;
    std::vector<TMensalidade> DoCaixa(int64_t caixaId) override;

private:
    // The filter's parameters are bound to Valores in order; each customer comes with its vehicles.
    template <typename... TValores>
    std::vector<TMensalista> Consultar(const std::string& filtro, const TValores&... valores);
    // Prepends the receipt columns and join to the filter, binds the values in order and reads
    // each row; it holds the lock itself.
    template <typename... TValores>
    std::vector<TMensalidade> ConsultarMensalidades(const std::string& filtro, const TValores&... valores);
    // Held by reference, so the connection must outlive this object.
    TConexaoSql& FDb;
};
