/*
 * TBancoSql implements IBanco by owning one TConexaoSql and building one SQL area object per
 * storage area, each bound to that same connection, so every accessor returns a member and no area
 * opens its own connection. Engine choice happens only in AbrirConexao; the areas' statements use
 * the connection's fragments where engines differ.
 */
#pragma once
#include <memory>
#include <string>

#include "SqlAjustes.h"
#include "SqlCaixas.h"
#include "SqlCelulares.h"
#include "SqlCobrancasPix.h"
#include "SqlCodigos.h"
#include "SqlContaBancaria.h"
#include "SqlCorreio.h"
#include "SqlEmpresas.h"
#include "SqlEstacoes.h"
#include "SqlFormasPagamento.h"
#include "SqlIdempotencia.h"
#include "SqlLogos.h"
#include "SqlMensalistas.h"
#include "SqlRelatorios.h"
#include "SqlItensTicket.h"
#include "SqlProdutos.h"
#include "SqlSessoes.h"
#include "SqlTarifas.h"
#include "SqlTentativasLogin.h"
#include "SqlTickets.h"
#include "SqlUsuarios.h"
#include "SqlVersoes.h"

// The storage port on one SQL connection; the areas' statements are the same on every engine.
class TBancoSql : public IBanco {
public:
    // Takes ownership of the connection; every area member is then constructed from it.
    explicit TBancoSql(std::unique_ptr<TConexaoSql> conexao);
    void Migrar() override;
    bool Disponivel() override;
    void EmUmaTransacao(const std::function<void()>& trabalho) override;
    IEmpresas& Empresas() override { return FEmpresas; }
    IUsuarios& Usuarios() override { return FUsuarios; }
    ISessoes& Sessoes() override { return FSessoes; }
    ICodigos& Codigos() override { return FCodigos; }
    ITentativasLogin& TentativasLogin() override { return FTentativas; }
    ICorreio& Correio() override { return FCorreio; }
    IEstacoes& Estacoes() override { return FEstacoes; }
    IFormasPagamento& FormasPagamento() override { return FFormas; }
    IIdempotencia& Idempotencia() override { return FIdempotencia; }
    IVersoes& Versoes() override { return FVersoes; }
    IAjustes& Ajustes() override { return FAjustes; }
    ITarifas& Tarifas() override { return FTarifas; }
    ITickets& Tickets() override { return FTickets; }
    ICaixas& Caixas() override { return FCaixas; }
    ILogos& Logos() override { return FLogos; }
    IMensalistas& Mensalistas() override { return FMensalistas; }
    IRelatorios& Relatorios() override { return FRelatorios; }
    ICelulares& Celulares() override { return FCelulares; }
    IContasBancarias& ContasBancarias() override { return FContasBancarias; }
    ICobrancasPix& CobrancasPix() override { return FCobrancasPix; }
    IProdutos& Produtos() override { return FProdutos; }
    IItensTicket& ItensTicket() override { return FItensTicket; }

    // For maintenance and tests that reach under the port.
    TConexaoSql& Conexao() { return FDb; }

private:
    std::unique_ptr<TConexaoSql> FConexao;
    // Members are built in declaration order, so FConexao must stay above FDb and FDb above every
    // area; moving an area above FDb would bind it to an uninitialized reference. Destruction runs
    // in reverse, so the areas go before the connection.
    TConexaoSql& FDb{*FConexao};
    TSqlEmpresas FEmpresas{FDb};
    TSqlUsuarios FUsuarios{FDb};
    TSqlSessoes FSessoes{FDb};
    TSqlCodigos FCodigos{FDb};
    TSqlTentativasLogin FTentativas{FDb};
    TSqlCorreio FCorreio{FDb};
    TSqlEstacoes FEstacoes{FDb};
    TSqlFormasPagamento FFormas{FDb};
    TSqlIdempotencia FIdempotencia{FDb};
    TSqlVersoes FVersoes{FDb};
    TSqlAjustes FAjustes{FDb};
    TSqlTarifas FTarifas{FDb};
    TSqlTickets FTickets{FDb};
    TSqlCaixas FCaixas{FDb};
    TSqlLogos FLogos{FDb};
    TSqlMensalistas FMensalistas{FDb};
    TSqlRelatorios FRelatorios{FDb};
    TSqlCelulares FCelulares{FDb};
    TSqlContaBancaria FContasBancarias{FDb};
    TSqlCobrancasPix FCobrancasPix{FDb};
    TSqlProdutos FProdutos{FDb};
    TSqlItensTicket FItensTicket{FDb};
};

bool EhPostgres(const std::string& texto);
// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a SQLite file's path.
std::unique_ptr<TConexaoSql> AbrirConexao(const std::string& texto);
// Equivalent to wrapping AbrirConexao's result in a new TBancoSql.
std::unique_ptr<TBancoSql> AbrirBanco(const std::string& texto);
