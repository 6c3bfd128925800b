/*
 * Collects how a ticket's total is paid, as lines of payment method and amount in an in-memory
 * table. Pedir builds the dialog, Preparar loads the total and methods, and after an OK the caller
 * reads Pagamentos. Every add or remove rebuilds the whole table from a copy of its rows and then
 * calls Recalcular. Recalcular redraws the Total/Paid/Missing-or-Change summary, proposes the
 * missing amount and enables Confirm once the total is covered. Confirmar makes the last check:
 * any excess must fit within the lines whose method gives change. Only then does it turn the rows
 * into FPagamentos.
 */
#include "uPagamento.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "Rvx.Format.h"
#include "Rvx.Tabela.h"

namespace {

// Below half a centavo a difference is rounding, not money.
constexpr double Tolerancia = 0.005;

// The column names used to reach values. Troco holds "S" or "N", copied from the method's
// PermiteTroco when the line is added, and only PagoComTroco reads it.
const QString CampoForma = QStringLiteral("Forma");
const QString CampoValor = QStringLiteral("Valor");
const QString CampoFormaId = QStringLiteral("FormaId");
const QString CampoTroco = QStringLiteral("Troco");

QLocale LocalBrasil()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// The amount column reads "1.234,56": the currency is already in the summary.
class TDelegadoValor : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        // Formats the raw stored double (EditRole) with the Brazilian locale and two decimals, so
        // 1234.5 shows as "1.234,50".
        opcao->text = LocalBrasil().toString(indice.data(Qt::EditRole).toDouble(), 'f', 2);
    }
};

// Every row of the table but `fora` (-1 keeps them all), values as stored.
QList<TTabelaMemoria::TLinha> CopiarLinhas(const TTabelaMemoria& tabela, int fora = -1)
{
    // The table is only ever refilled whole through Preencher, so adding a line means copying
    // every row and appending one, and removing a line means copying all rows but that one.
    QList<TTabelaMemoria::TLinha> linhas;
    for (int linha = 0; linha < tabela.Linhas(); ++linha) {
        if (linha == fora)
            continue;
        TTabelaMemoria::TLinha valores;
        for (int coluna = 0; coluna < tabela.Campos().size(); ++coluna)
            valores.append(tabela.Valor(linha, coluna));
        linhas.append(valores);
    }
    return linhas;
}

QString TotalAReceber(double total)
{
    return QStringLiteral("Total a receber: ") + FormatarMoeda(total);
}

QString LinhaResumo(const char* rotulo, double valor)
{
    // The labels are padded to seven characters and the amounts are right-justified to 14. In the
    // fixed-width font of lblResumo the three summary lines therefore line up in columns.
    return QString::fromLatin1(rotulo) + FormatarMoeda(valor).rightJustified(14, QLatin1Char(' '));
}

} // namespace

TfrmPagamento::TfrmPagamento(QWidget* dono)
    : TTela(dono)
{
    setFixedSize(520, 600);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 10);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Pagamento"), TotalAReceber(0), "lblNome", "lblSub"));
    Subtitulo()->setStyleSheet(QStringLiteral("color: white; font-size: 15pt;"));

    cmbForma = new QComboBox(this);
    cmbForma->setObjectName(QStringLiteral("cmbForma"));
    cmbForma->setEditable(false);
    edtValor = CriarCampoValor("edtValor");
    QFont negrito = edtValor->font();
    negrito.setBold(true);
    edtValor->setFont(negrito);
    btnAdicionar = CriarBotao("btnAdicionar", QStringLiteral("Adicionar"), TPapelBotao::Padrao);

    // Rows are built in this field order: Forma, Valor, FormaId, Troco. The literal row appended
    // in Adicionar must follow the same order.
    FPag = new TTabelaMemoria(
        {{CampoForma, TTipoCampo::Texto, 60, CampoForma, 28}, {CampoValor, TTipoCampo::Moeda, 0, CampoValor, 14},
            {CampoFormaId, TTipoCampo::Inteiro, 0, CampoFormaId, 0, false},
            {CampoTroco, TTipoCampo::Texto, 1, CampoTroco, 0, false}},
        this);
    dbgPag = new QTableView(this);
    dbgPag->setObjectName(QStringLiteral("dbgPag"));
    dbgPag->setModel(FPag);
    // Only the Valor column gets the locale delegate. The other columns render as stored.
    dbgPag->setItemDelegateForColumn(FPag->IndiceCampo(CampoValor), new TDelegadoValor(dbgPag));
    dbgPag->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPag->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPag->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgPag->verticalHeader()->hide();
    AplicarColunas(dbgPag);

    btnRemover = CriarBotao("btnRemover", QStringLiteral("Remover selecionado"));
    lblResumo = CriarRotulo("lblResumo", QString());
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixa.setBold(true);
    fixa.setPointSize(12);
    lblResumo->setFont(fixa);
    CriarLinhaMensagem();
    btnConfirmar = CriarBotao("btnConfirmar", QStringLiteral("Confirmar pagamento"));
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Voltar (Esc)"), TPapelBotao::Cancelar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(16, 10, 16, 0);
    corpo->addWidget(CriarRotulo("lblForma", QStringLiteral("Forma de pagamento")));
    corpo->addWidget(cmbForma);
    corpo->addWidget(CriarRotulo("lblValor", QStringLiteral("Valor")));
    auto* linhaValor = new QHBoxLayout;
    linhaValor->addWidget(edtValor, 1);
    linhaValor->addWidget(btnAdicionar);
    corpo->addLayout(linhaValor);
    corpo->addWidget(dbgPag, 1);
    corpo->addLayout(LinhaDeBotoes({btnRemover}));
    corpo->addWidget(lblResumo);
    corpo->addWidget(LinhaMensagem());
    corpo->addLayout(LinhaDeBotoes({btnConfirmar, btnCancelar}));
    raiz->addLayout(corpo, 1);

    connect(btnAdicionar, &QPushButton::clicked, this, &TfrmPagamento::Adicionar);
    connect(btnRemover, &QPushButton::clicked, this, &TfrmPagamento::Remover);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmPagamento::Confirmar);
    connect(edtValor, &QLineEdit::textChanged, this, &TfrmPagamento::LimparMensagem);
    Recalcular();
}

bool TfrmPagamento::Pedir(
    double total, const std::vector<TFormaPagamento>& formas, std::vector<TPagamentoSaida>& pagamentos, QWidget* dono)
{
    // Cleared up front so a cancelled dialog leaves the caller with no payments, as the header
    // promises.
    pagamentos.clear();
    TfrmPagamento tela(dono);
    tela.Preparar(total, formas);
    if (tela.exec() != mrOk)
        return false;
    pagamentos = tela.Pagamentos();
    return true;
}

void TfrmPagamento::Preparar(double total, const std::vector<TFormaPagamento>& formas)
{
    FTotal = total;
    FFormas = formas;
    Subtitulo()->setText(TotalAReceber(total));
    cmbForma->clear();
    for (const TFormaPagamento& forma : FFormas)
        cmbForma->addItem(forma.Nome);
    // With no methods the combo has no current item. Adicionar then refuses with "choose the
    // method".
    cmbForma->setCurrentIndex(FFormas.empty() ? -1 : 0);
    Recalcular();
}

void TfrmPagamento::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    edtValor->setFocus();
    edtValor->selectAll();
}

double TfrmPagamento::Pago() const
{
    double soma = 0;
    for (int linha = 0; linha < FPag->Linhas(); ++linha)
        soma += FPag->Valor(linha, CampoValor).toDouble();
    return soma;
}

double TfrmPagamento::PagoComTroco() const
{
    double soma = 0;
    for (int linha = 0; linha < FPag->Linhas(); ++linha)
        if (FPag->Valor(linha, CampoTroco).toString() == QLatin1String("S"))
            soma += FPag->Valor(linha, CampoValor).toDouble();
    return soma;
}

void TfrmPagamento::Recalcular()
{
    const double pago = Pago();
    // A positive value is still missing and a negative one is change. For example, a total of 50
    // with 60 paid gives -10, so the summary shows change of 10. Within half a centavo either way,
    // such as a difference of 0.004, counts as complete.
    const double falta = FTotal - pago;
    QString situacao;
    if (falta > Tolerancia)
        situacao = LinhaResumo("FALTA  ", falta);
    else if (falta < -Tolerancia)
        situacao = LinhaResumo("TROCO  ", -falta);
    else
        situacao = QStringLiteral("Pagamento completo");
    lblResumo->setText(LinhaResumo("Total  ", FTotal) + QLatin1Char('\n') + LinhaResumo("Pago   ", pago)
        + QLatin1Char('\n') + situacao);

    // The proposal is what is missing, ready to be added as it is.
    edtValor->setText(
        falta > Tolerancia ? QString::number(falta, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) : QString());
    const bool coberto = falta <= Tolerancia;
    btnConfirmar->setEnabled(coberto);
    // Enter therefore adds the proposed amount while money is missing, and confirms once it is
    // covered.
    TornarPadrao(coberto ? btnConfirmar : btnAdicionar);
    btnRemover->setEnabled(FPag->Linhas() > 0);
}

void TfrmPagamento::Adicionar()
{
    const int indice = cmbForma->currentIndex();
    if (indice < 0 || indice >= static_cast<int>(FFormas.size())) {
        MostrarMensagem(QStringLiteral("Escolha a forma de pagamento."));
        return;
    }
    double valor = 0;
    // Text that does not parse, zero and negative amounts are all refused, and the field is
    // selected for retyping.
    if (!LerMoeda(edtValor->text(), valor) || valor <= 0) {
        MostrarMensagem(QStringLiteral("Informe um valor maior que zero, por exemplo 10,00."));
        edtValor->setFocus();
        edtValor->selectAll();
        return;
    }
    const TFormaPagamento& forma = FFormas[static_cast<size_t>(indice)];
    QList<TTabelaMemoria::TLinha> linhas = CopiarLinhas(*FPag);
    linhas.append({forma.Nome, valor, qint64(forma.Id), QString::fromLatin1(forma.PermiteTroco ? "S" : "N")});
    FPag->Preencher(linhas);
    TornarAtual(FPag->Linhas() - 1);
    LimparMensagem();
    Recalcular();
    if (btnConfirmar->isEnabled()) {
        btnConfirmar->setFocus();
    } else {
        // Still in the field: the proposal of what is missing is there, ready to be typed over.
        edtValor->setFocus();
        edtValor->selectAll();
    }
}

void TfrmPagamento::Remover()
{
    const int atual = dbgPag->currentIndex().row();
    if (atual >= 0 && atual < FPag->Linhas()) {
        FPag->Preencher(CopiarLinhas(*FPag, atual));
        // After removing the last of three lines (index 2), two remain and min(2, 1) selects the
        // new last line. Removing the only line gives min(0, -1) = -1, and TornarAtual ignores
        // that value.
        TornarAtual(std::min(atual, FPag->Linhas() - 1)); // the next line, or the new last one
    }
    LimparMensagem();
    Recalcular();
}

// A refill leaves the grid without a current line; the one to remove next is made current.
void TfrmPagamento::TornarAtual(int linha)
{
    if (linha >= 0)
        dbgPag->selectRow(linha);
}

void TfrmPagamento::Confirmar()
{
    const double excesso = Pago() - FTotal;
    // Recalcular enables Confirm even with an overpayment, so this is where an excess is checked.
    // For example, with a total of 50, card 30 (no change) plus cash 40 (change) pays 70, and an
    // excess of 20 within 40 is accepted. Card 60 alone has an excess of 10 against 0 and is
    // refused.
    if (excesso > Tolerancia && excesso > PagoComTroco() + Tolerancia) {
        MostrarMensagem(QStringLiteral("O valor passou do total e só dinheiro pode gerar troco. Ajuste os valores."));
        return;
    }
    FPagamentos.clear();
    // One payment per line in table order, carrying the amounts as typed. Any change is not
    // subtracted here, and the Troco flag is not passed on.
    for (int linha = 0; linha < FPag->Linhas(); ++linha)
        FPagamentos.push_back({static_cast<int32_t>(FPag->Valor(linha, CampoFormaId).toLongLong()),
            FPag->Valor(linha, CampoForma).toString(), FPag->Valor(linha, CampoValor).toDouble()});
    done(mrOk);
}
