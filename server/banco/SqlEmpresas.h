/*
 * Declares TSqlEmpresas over a TConexaoSql held by reference, which must outlive it. PorChave,
 * PorId and Listar share the private Consultar, which appends a filter to one SELECT of every
 * company column and binds its values.
 */
#pragma once
// Storage of companies and their settings.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlEmpresas : public IEmpresas {
public:
    explicit TSqlEmpresas(TConexaoSql& db)
        : FDb(db)
    {
    }
    std::optional<TEmpresa> PorChave(const std::string& hashChave) override;
    std::optional<TEmpresa> PorId(int64_t id) override;
    std::vector<TEmpresa> Listar() override;
    int64_t Criar(const TConfigEmpresa& cfg, const std::string& hashChave, const TUsuario& admin,
        const std::vector<TFormaPagamento>& formas) override;
    void SalvarConfig(int64_t id, const TConfigEmpresa& cfg) override;

private:
    // The filter's parameters are bound to Valores in order.
    template <typename... TValores>
    std::vector<TEmpresa> Consultar(const std::string& filtro, const TValores&... valores);
    TConexaoSql& FDb;
};
