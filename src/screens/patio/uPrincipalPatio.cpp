/*
 * Turns yard ticket summaries into grid rows, then colours and orders them. CamposPatio fixes the
 * column order, which LinhaDoTicket must follow value by value. ResumoDoPatio writes the count
 * caption. IndiceDeOrdem maps a clicked column to the field actually sorted. TDelegadoPatio
 * repaints each unselected row with the colours CoresDaLinha picks from that row's Situacao and
 * Tipo values.
 */
#include "uPrincipalPatio.h"

#include <cmath>

#include "Rvx.Format.h"

namespace {
const QColor CorFaixaPar(0xF2, 0xF4, 0xF7);
const QColor CorMensalista(0x1A, 0x5A, 0xB0);
const QColor CorLavagem(0x0C, 0x7A, 0x0C);
} // namespace

QList<TCampo> CamposPatio()
{
    using namespace CampoPatio;
    return {
        {Ticket, TTipoCampo::Texto, 14, QStringLiteral("Ticket"), 14},
        {Placa, TTipoCampo::Texto, 8, QStringLiteral("Placa"), 9},
        {Modelo, TTipoCampo::Texto, 30, QStringLiteral("Modelo"), 22},
        {Cor, TTipoCampo::Texto, 20, QStringLiteral("Cor"), 12},
        {Entrada, TTipoCampo::DataHora, 0, QStringLiteral("Entrada"), 17},
        {Permanencia, TTipoCampo::Texto, 14, QStringLiteral("Permanência"), 14},
        {Tipo, TTipoCampo::Texto, 10, QStringLiteral("Tipo"), 10},
        {Situacao, TTipoCampo::Texto, 12, QStringLiteral("Situação"), 11, false},
        {Id, TTipoCampo::Inteiro, 0, QString(), 0, false},
    };
}

QString TextoPermanencia(const TTicketResumo& ticket, const QDateTime& agora)
{
    // Only open tickets with a valid entry time get a duration; the rest show a dash.
    if (ticket.Situacao != QLatin1String(SituacaoAberto) || !ticket.Entrada.isValid())
        return QStringLiteral("-");
    // Minutes are rounded to the nearest whole one, e.g. 90 000 ms is 1.5 minutes, which nearbyint
    // under the default rounding mode turns into 2.
    const double minutos = ticket.Entrada.msecsTo(agora) / 60000.0;
    return FormatarDuracao(static_cast<qint64>(std::nearbyint(minutos)));
}

QString TipoDoTicket(const TTicketResumo& ticket)
{
    // A service-only ticket reads Lavagem even when it also belongs to a monthly customer.
    if (ticket.SoServico)
        return QStringLiteral("Lavagem");
    return ticket.Mensalista ? QStringLiteral("Mensalista") : QStringLiteral("Avulso");
}

TTabelaMemoria::TLinha LinhaDoTicket(const TTicketResumo& ticket, const QDateTime& agora)
{
    // An invalid entry time becomes a null QVariant rather than an invalid date.
    return {ticket.Numero, ticket.Placa, ticket.Modelo, ticket.Cor,
        ticket.Entrada.isValid() ? QVariant(ticket.Entrada) : QVariant(), TextoPermanencia(ticket, agora),
        TipoDoTicket(ticket), ticket.Situacao, QVariant(static_cast<qint64>(ticket.Id))};
}

QString ResumoDoPatio(int quantidade, const QString& termo)
{
    // With a search term the count always uses the plural-neutral wording, zero results included.
    if (!termo.isEmpty())
        return QStringLiteral("%1 resultado(s) para \"%2\"").arg(quantidade).arg(termo);
    if (quantidade == 0)
        return QStringLiteral("Pátio vazio");
    if (quantidade == 1)
        return QStringLiteral("1 veículo no pátio");
    return QStringLiteral("%1 veículos no pátio").arg(quantidade);
}

TIndiceOrdem IndiceDeOrdem(const QString& campo, bool desc)
{
    // Ticket sorts by Id. Permanência sorts by Entrada in the opposite direction, since a longer
    // stay means an earlier entry.
    if (campo.compare(QLatin1String(CampoPatio::Ticket), Qt::CaseInsensitive) == 0)
        return {QString::fromLatin1(CampoPatio::Id), desc};
    if (campo.compare(QLatin1String(CampoPatio::Permanencia), Qt::CaseInsensitive) == 0)
        return {QString::fromLatin1(CampoPatio::Entrada), !desc};
    return {campo, desc};
}

TCoresLinha CoresDaLinha(const TTabelaMemoria& tabela, int linha, const QPalette& paleta)
{
    TCoresLinha cores;
    // Row numbers count from 1: the 1st, 3rd ... rows keep the window colour.
    cores.Fundo = linha % 2 == 0 ? paleta.color(QPalette::Base) : CorFaixaPar;
    const QString situacao = tabela.Valor(linha, QString::fromLatin1(CampoPatio::Situacao)).toString();
    const QString tipo = tabela.Valor(linha, QString::fromLatin1(CampoPatio::Tipo)).toString();
    // Tickets that are not open are greyed whatever their type; the type texts compared here must
    // match those written by TipoDoTicket.
    if (situacao != QLatin1String(SituacaoAberto))
        cores.Texto = paleta.color(QPalette::Disabled, QPalette::Text);
    else if (tipo == QLatin1String("Mensalista"))
        cores.Texto = CorMensalista;
    else if (tipo == QLatin1String("Lavagem"))
        cores.Texto = CorLavagem;
    else
        cores.Texto = paleta.color(QPalette::Text);
    return cores;
}

TDelegadoPatio::TDelegadoPatio(const TTabelaMemoria& tabela, QObject* dono)
    : QStyledItemDelegate(dono)
    , FTabela(tabela)
{
}

void TDelegadoPatio::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcao, indice);
    // Selected rows keep the style's selection colours untouched.
    if (opcao->state & QStyle::State_Selected)
        return;
    const TCoresLinha cores = CoresDaLinha(FTabela, indice.row(), opcao->palette);
    opcao->backgroundBrush = cores.Fundo;
    opcao->palette.setColor(QPalette::Text, cores.Texto);
}
