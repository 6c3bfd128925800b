#pragma once
#include <memory>
#include <string>

#include "SqliteAjustes.h"
#include "SqliteCaixas.h"
#include "SqliteCelulares.h"
#include "SqliteCodigos.h"
#include "SqliteContaBancaria.h"
#include "SqliteCorreio.h"
#include "SqliteEmpresas.h"
#include "SqliteEstacoes.h"
#include "SqliteFormasPagamento.h"
#include "SqliteIdempotencia.h"
#include "SqliteLogos.h"
#include "SqliteMensalistas.h"
#include "SqliteRelatorios.h"
#include "SqliteItensTicket.h"
#include "SqliteProdutos.h"
#include "SqliteSessoes.h"
#include "SqliteTarifas.h"
#include "SqliteTentativasLogin.h"
#include "SqliteTickets.h"
#include "SqliteUsuarios.h"
#include "SqliteVersoes.h"

// The storage port on one SQL connection; the areas' statements are the same on every engine.
class TBancoSql : public IBanco {
public:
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
    IProdutos& Produtos() override { return FProdutos; }
    IItensTicket& ItensTicket() override { return FItensTicket; }

    // For maintenance and tests that reach under the port.
    TConexaoSql& Conexao() { return FDb; }

private:
    std::unique_ptr<TConexaoSql> FConexao;
    TConexaoSql& FDb{*FConexao};
    TSqliteEmpresas FEmpresas{FDb};
    TSqliteUsuarios FUsuarios{FDb};
    TSqliteSessoes FSessoes{FDb};
    TSqliteCodigos FCodigos{FDb};
    TSqliteTentativasLogin FTentativas{FDb};
    TSqliteCorreio FCorreio{FDb};
    TSqliteEstacoes FEstacoes{FDb};
    TSqliteFormasPagamento FFormas{FDb};
    TSqliteIdempotencia FIdempotencia{FDb};
    TSqliteVersoes FVersoes{FDb};
    TSqliteAjustes FAjustes{FDb};
    TSqliteTarifas FTarifas{FDb};
    TSqliteTickets FTickets{FDb};
    TSqliteCaixas FCaixas{FDb};
    TSqliteLogos FLogos{FDb};
    TSqliteMensalistas FMensalistas{FDb};
    TSqliteRelatorios FRelatorios{FDb};
    TSqliteCelulares FCelulares{FDb};
    TSqliteContaBancaria FContasBancarias{FDb};
    TSqliteProdutos FProdutos{FDb};
    TSqliteItensTicket FItensTicket{FDb};
};

bool EhPostgres(const std::string& texto);
// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a SQLite file's path.
std::unique_ptr<TConexaoSql> AbrirConexao(const std::string& texto);
std::unique_ptr<TBancoSql> AbrirBanco(const std::string& texto);
