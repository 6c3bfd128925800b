#pragma once
// The sums of the period reports. Local days and hours follow the process's time zone,
// as the rest of the server's dates do.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlRelatorios : public IRelatorios {
public:
    explicit TSqlRelatorios(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::vector<TFaturamentoDia> FaturamentoPorDia(int64_t empresaId, int64_t de, int64_t ate) override;
    std::vector<TRecebidoForma> RecebidoPorForma(int64_t empresaId, int64_t de, int64_t ate) override;
    std::vector<TMovimentoDia> MovimentoPorDia(int64_t empresaId, int64_t de, int64_t ate) override;
    std::array<int64_t, 24> EntradasPorHora(int64_t empresaId, int64_t de, int64_t ate) override;
    std::vector<TCanceladosOperador> CanceladosPorOperador(int64_t empresaId, int64_t de, int64_t ate) override;
    std::vector<TMovimentoOperador> Operadores(int64_t empresaId, int64_t de, int64_t ate) override;
    std::vector<TVendaProduto> VendasPorProduto(int64_t empresaId, int64_t de, int64_t ate) override;
    std::vector<TMensalidadesRecebidas> MensalidadesPorMensalista(int64_t empresaId, int64_t de, int64_t ate) override;

private:
    TConexaoSql& FDb;
};
