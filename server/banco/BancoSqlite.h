#pragma once
#include <memory>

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

// The embedded default storage: one SQLite file in WAL mode.
class TBancoSqlite : public IBanco {
public:
    explicit TBancoSqlite(const std::string& caminho);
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

private:
    TSqlite FDb;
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
