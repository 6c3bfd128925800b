/*
 * Runs one monthly-fee receipt as a modal dialog. Receber builds the screen, Preparar copies the
 * customer and proposes the current month and the contract value, and the first showEvent fetches
 * the payment methods. The Receber button stays disabled until that list arrives and is non-empty.
 * Confirmar validates month, amount and method, then Enviar posts the receipt with a repeat key
 * kept in FChave. A reply saying the month was already paid can lead to a second send with the
 * repeat flag set, and success closes the dialog with mrOk.
 */
#include "uMensalidade.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"

namespace {
// Cap on how many receipts from FM.Pagamentos the history shows; the first ones in the vector are
// taken, in the order they were received.
constexpr int ReciboNoHistorico = 4;

QString ValorParaEditar(double valor)
{
    return QString::number(valor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}
} // namespace

TfrmMensalidade::TfrmMensalidade(QWidget* dono, THoje hoje)
    : TTela(dono)
    , FHoje(std::move(hoje))
{
    resize(440, 460);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Receber mensalidade"), QString(), "lblNome", "lblSub"));

    edtComp = CriarCampo("edtComp");
    edtComp->setMaxLength(7);
    edtValor = CriarCampoValor("edtValor");
    cmbForma = new QComboBox(this);
    cmbForma->setObjectName(QStringLiteral("cmbForma"));
    lblHistorico = new QLabel(this);
    lblHistorico->setObjectName(QStringLiteral("lblHistorico"));
    lblHistorico->setStyleSheet(QStringLiteral("color: gray;"));
    CriarLinhaMensagem();
    // Stays visible until the payment methods load; CarregarFormas clears it with LimparMensagem
    // on success.
    MostrarSucesso(QStringLiteral("Carregando..."));
    btnReceber = CriarBotao("btnReceber", QStringLiteral("Receber"), TPapelBotao::Padrao);
    // Enabled only by Liberar, once FFormas holds at least one method.
    btnReceber->setEnabled(false);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);
    connect(btnReceber, &QPushButton::clicked, this, &TfrmMensalidade::Confirmar);
    // Editing either field clears an earlier error message.
    for (QLineEdit* campo : {edtComp, edtValor})
        connect(campo, &QLineEdit::textChanged, this, &TfrmMensalidade::LimparMensagem);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 12, 20, 0);
    corpo->addWidget(CriarRotulo("lblComp", QStringLiteral("Competência (mm/aaaa)")));
    corpo->addWidget(edtComp);
    corpo->addWidget(CriarRotulo("lblValor", QStringLiteral("Valor (R$)")));
    corpo->addWidget(edtValor);
    corpo->addWidget(CriarRotulo("lblForma", QStringLiteral("Forma de pagamento")));
    corpo->addWidget(cmbForma);
    corpo->addSpacing(8);
    corpo->addWidget(lblHistorico);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnReceber, btnCancelar}));
    raiz->addLayout(corpo, 1);
}

int TfrmMensalidade::Receber(const TMensalista& m, QWidget* dono)
{
    // The dialog is a local object, so it lives only for this call; exec blocks until done() is
    // called or the dialog is closed.
    TfrmMensalidade tela(dono);
    tela.Preparar(m);
    return tela.exec();
}

void TfrmMensalidade::Preparar(const TMensalista& m)
{
    FM = m;
    Subtitulo()->setText(m.Nome);
    // The competence defaults to FHoje's month, e.g. a date in March 2026 gives "03/2026", which
    // Confirmar accepts as it is.
    edtComp->setText(FHoje().toString(QStringLiteral("MM/yyyy")));
    edtValor->setText(ValorParaEditar(m.Valor));
    // Preparar has to run before the dialog is shown, since the history and Enviar both read FM.
    MostrarHistorico();
    MostrarSucesso(QStringLiteral("Carregando..."));
}

void TfrmMensalidade::MostrarHistorico()
{
    QString linhas;
    // std::min keeps the loop inside the vector when there are fewer receipts than the cap.
    const size_t quantos = std::min<size_t>(FM.Pagamentos.size(), ReciboNoHistorico);
    for (size_t i = 0; i < quantos; ++i) {
        const TPagamentoMensalista& p = FM.Pagamentos[i];
        // The slicing expects the "yyyy-mm" form that Confirmar builds: mid(5, 2) is the month and
        // left(4) the year, so "2026-03" prints as "03/2026".
        linhas += QStringLiteral("%1/%2  %3  (%4)\n")
                      .arg(p.Competencia.mid(5, 2), p.Competencia.left(4), FormatarMoeda(p.Valor), p.Forma);
    }
    QString texto = linhas.isEmpty() ? QStringLiteral("Nenhuma mensalidade recebida ainda.")
                                     : QStringLiteral("Últimas recebidas:\n") + linhas;
    // The validity line is added only when the contract has an end date.
    if (!FM.ValidoAte.isEmpty())
        texto += QStringLiteral("\nVálido até ") + DataIsoParaBr(FM.ValidoAte);
    lblHistorico->setText(texto);
}

void TfrmMensalidade::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    edtComp->setFocus();
    // The methods load only on the first show; later shows just move the focus.
    if (FCarregou)
        return;
    FCarregou = true;
    CarregarFormas();
}

void TfrmMensalidade::CarregarFormas()
{
    EntrarOcupado(nullptr, QString(), {edtComp, edtValor, cmbForma, btnReceber});
    Executar([] { return TPatioService::FormasPagamento(); },
        [this](const TResultadoFormas& r) {
            SairOcupado();
            // A true return means the expired session was handled, and nothing more happens here.
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                // On failure FFormas stays empty, so Liberar keeps Receber off and Confirmar
                // refuses any choice.
                MostrarMensagem(r.Mensagem);
                return;
            }
            FFormas = r.Formas;
            for (const TFormaPagamento& forma : FFormas)
                cmbForma->addItem(forma.Nome);
            // An empty list leaves no selection (-1), which Confirmar rejects.
            cmbForma->setCurrentIndex(FFormas.empty() ? -1 : 0);
            Liberar();
            LimparMensagem();
        });
}

// Receiving needs a payment method to book the money under.
void TfrmMensalidade::Liberar()
{
    btnReceber->setEnabled(!Ocupado() && !FFormas.empty());
}

void TfrmMensalidade::Confirmar()
{
    // Clicks during a request are dropped, so one receipt is not sent twice.
    if (Ocupado())
        return;
    const QString comp = edtComp->text().trimmed();
    bool mesOk = false;
    bool anoOk = false;
    // For "10/2026", left(2) gives 10 and mid(3, 4) gives 2026; toInt fails on anything but
    // digits, which mesOk and anoOk catch.
    const int mes = comp.left(2).toInt(&mesOk);
    const int ano = comp.mid(3, 4).toInt(&anoOk);
    // The length and slash checks reject "1/2026" or "10-2026"; the year gets no range check.
    if (comp.size() != 7 || comp[2] != QLatin1Char('/') || !mesOk || !anoOk || mes < 1 || mes > 12) {
        MostrarMensagem(QStringLiteral("Informe a competência no formato mm/aaaa, por exemplo 10/2026."));
        edtComp->setFocus();
        return;
    }
    double valor = 0;
    // Zero and negative amounts are refused as well as unreadable ones.
    if (!LerMoeda(edtValor->text(), valor) || valor <= 0) {
        MostrarMensagem(QStringLiteral("Informe o valor recebido, por exemplo 250,00."));
        edtValor->setFocus();
        return;
    }
    const int indice = cmbForma->currentIndex();
    // The combo was filled from FFormas in the same order, so its index picks the matching method.
    if (indice < 0 || indice >= static_cast<int>(FFormas.size())) {
        MostrarMensagem(QStringLiteral("Escolha a forma de pagamento."));
        return;
    }
    LimparMensagem();
    // asprintf gives the "yyyy-mm" competence, e.g. month 3 of 2026 becomes "2026-03"; a send from
    // Confirmar always has repetir false.
    Enviar(QString::asprintf("%.4d-%.2d", ano, mes), valor, FFormas[static_cast<size_t>(indice)].Id, false);
}

void TfrmMensalidade::Enviar(const QString& competencia, double valor, int32_t formaId, bool repetir)
{
    // The same receipt sent again after no reply keeps its key, so the server books it once.
    const QString chave = FChave.Para(
        QStringLiteral("%1|%2|%3|%4|%5").arg(FM.Id).arg(competencia).arg(valor, 0, 'f', 2).arg(formaId).arg(repetir ? 1 : 0));
    // Shows "Aguarde..." on the Receber button and locks the inputs while the request runs.
    EntrarOcupado(btnReceber, QStringLiteral("Aguarde..."), {edtComp, edtValor, cmbForma});
    // Set before the request and cleared first thing in the reply handler.
    ProtegerFechamento(true);
    // The id is captured by value, with the arguments, so the service call reads none of the
    // screen's members.
    const int32_t id = FM.Id;
    Executar([=] { return TMensalistasService::Receber(id, competencia, valor, formaId, chave, repetir); },
        [this, competencia, valor, formaId, repetir](const TResultadoMensalista& r) {
            ProtegerFechamento(false);
            SairOcupado();
            Liberar();
            // Every reply is reported to FChave, with whether the connection failed, before any
            // other check.
            FChave.Concluir(r.SemConexao);
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                // The month was paid already: a second receipt only when the user says so.
                if (r.CompetenciaJaRecebida && !repetir
                    && ::Confirmar(r.Mensagem + QStringLiteral("\r\n\r\nReceber de novo esta competência?"), QString(),
                        QStringLiteral("Receber de novo"), QStringLiteral("Cancelar"))) {
                    // The retry goes through Enviar with repetir true, so a second refusal of the
                    // same kind only shows the message.
                    Enviar(competencia, valor, formaId, true);
                    return;
                }
                MostrarMensagem(r.Mensagem);
                return;
            }
            // The validity comes from the reply, because FM still holds the value from before this
            // receipt.
            AlertaInfo(
                QStringLiteral("Mensalidade recebida.\r\n\r\n%1\r\nCompetência %2/%3\r\nVálido até %4")
                    .arg(FM.Nome, competencia.mid(5, 2), competencia.left(4), DataIsoParaBr(r.Mensalista.ValidoAte)));
            done(mrOk);
        });
}
