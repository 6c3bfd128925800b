#pragma once
// SQLite storage of companies and their settings.
#include "Banco.h"
#include "Sqlite.h"

class TSqliteEmpresas : public IEmpresas {
public:
    explicit TSqliteEmpresas(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::optional<TEmpresa> PorChave(const std::string& HashChave) override;
    std::optional<TEmpresa> PorId(int64_t Id) override;
    std::vector<TEmpresa> Listar() override;
    int64_t Criar(const TConfigEmpresa& Cfg, const std::string& HashChave, const TUsuario& Admin,
        const std::vector<TFormaPagamento>& Formas) override;
    void SalvarConfig(int64_t Id, const TConfigEmpresa& Cfg) override;

private:
    // The filter's parameters are bound to Valores in order.
    template <typename... TValores>
    std::vector<TEmpresa> Consultar(const std::string& Filtro, const TValores&... Valores);
    TSqlite& FDb;
};
