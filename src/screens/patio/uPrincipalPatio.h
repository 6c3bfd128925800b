#pragma once
// The yard grid of the main window: its fields, one row per ticket, the length
// of stay, the summary line, the sort it applies and the colours of its rows.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStyledItemDelegate>

#include "Rvx.Svc.Patio.h"
#include "Rvx.Tabela.h"

// Field names of the yard table, in column order.
namespace CampoPatio {
inline constexpr char Ticket[] = "Ticket";
inline constexpr char Placa[] = "Placa";
inline constexpr char Modelo[] = "Modelo";
inline constexpr char Cor[] = "Cor";
inline constexpr char Entrada[] = "Entrada";
inline constexpr char Permanencia[] = "Permanencia";
inline constexpr char Tipo[] = "Mensalista";
inline constexpr char Situacao[] = "Situacao";
inline constexpr char Id[] = "Id";
} // namespace CampoPatio

QList<TCampo> CamposPatio();

// "-" unless the ticket is open and has an entry time; minutes rounded half to even. Agora is
// cheapest in UTC: a local time is turned into an instant through the zone rules on every call.
QString TextoPermanencia(const TTicketResumo& ticket, const QDateTime& agora);
// "Lavagem", "Mensalista" or "Avulso".
QString TipoDoTicket(const TTicketResumo& ticket);
TTabelaMemoria::TLinha LinhaDoTicket(const TTicketResumo& ticket, const QDateTime& agora);

// The summary above the grid: the search results, or the occupancy of the yard.
QString ResumoDoPatio(int quantidade, const QString& termo);

// The field and direction that actually order the rows for a chosen column: the
// ticket number follows the id, and a longer stay is an earlier entry.
struct TIndiceOrdem {
    QString Campo;
    bool Desc = false;
};
TIndiceOrdem IndiceDeOrdem(const QString& campo, bool desc);

struct TCoresLinha {
    QColor Fundo;
    QColor Texto;
};
// Colours of an unselected row: alternate bands, grey for closed or cancelled
// tickets, blue for monthly customers, green for car washes.
TCoresLinha CoresDaLinha(const TTabelaMemoria& tabela, int linha, const QPalette& paleta);

class TDelegadoPatio : public QStyledItemDelegate {
public:
    TDelegadoPatio(const TTabelaMemoria& tabela, QObject* dono);

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;

private:
    const TTabelaMemoria& FTabela;
};
