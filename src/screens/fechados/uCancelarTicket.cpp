/*
 * Builds the cancel-ticket dialog and sends the cancellation. The constructor lays out a reason
 * combo, a note field and the buttons. Cancelar runs Validar, asks for confirmation, then hands
 * TPatioService::Cancelar to Executar. While the call runs the screen is busy, so a second click
 * returns early. The answer closes the dialog with mrOk on success, shows the server's message on
 * failure, or goes to the expired-session handling.
 */
#include "uCancelarTicket.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Dialogs.h"
#include "Rvx.Svc.Patio.h"
#include "uMotivos.h"

namespace {

// The code is what the server receives through currentData; the text is only shown. "outro" is the
// one code Outro checks, so renaming it would drop the required-note rule.
constexpr TMotivo Motivos[] = {
    {"Placa digitada errada", "digitacao"},
    {"Veículo não entrou", "nao_entrou"},
    {"Ticket duplicado", "duplicado"},
    {"Outro", "outro"},
};

// With nothing chosen, currentData is an invalid QVariant whose string is empty, so this is false.
bool Outro(const QComboBox* motivo)
{
    return motivo->currentData().toString() == QLatin1String("outro");
}

} // namespace

TfrmCancelarTicket::TfrmCancelarTicket(QWidget* dono, int32_t id, const QString& numero, const QString& placa)
    : TTela(dono, QStringLiteral("Tarvola - Cancelar ticket"))
    , FId(id)
    , FNumero(numero)
    , FPlaca(placa)
{
    setFixedSize(440, 300);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Cancelar o ticket ") + numero,
        QStringLiteral("Placa %1: o ticket sai do pátio sem cobrança").arg(placa)));

    // Starts with no reason chosen (index -1), which is what Validar's first check catches.
    cmbMotivo = CriarEscolhaDeMotivo(this, Motivos);
    edtObs = CriarCampo("edtObs");
    // The note limit shared with the other correction screens.
    edtObs->setMaxLength(TamanhoObservacao);
    CriarLinhaMensagem();
    btnConfirmar = CriarBotao("btnConfirmar", QStringLiteral("Cancelar ticket"), TPapelBotao::Padrao);
    btnVoltar = CriarBotao("btnVoltar", QStringLiteral("Voltar"), TPapelBotao::Cancelar);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmCancelarTicket::Cancelar);

    auto* campos = new QGridLayout;
    campos->setContentsMargins(20, 10, 20, 0);
    campos->addWidget(CriarRotulo("lblMotivo", QStringLiteral("Motivo")), 0, 0);
    campos->addWidget(cmbMotivo, 1, 0);
    campos->addWidget(CriarRotulo("lblObs", QStringLiteral("Observação (obrigatória quando o motivo é Outro)")), 2, 0);
    campos->addWidget(edtObs, 3, 0);
    campos->addWidget(LinhaMensagem(), 4, 0);
    raiz->addLayout(campos);
    raiz->addStretch();
    auto* botoes = LinhaDeBotoes({btnConfirmar, btnVoltar});
    botoes->setContentsMargins(20, 0, 20, 0);
    raiz->addLayout(botoes);
    cmbMotivo->setFocus();
}

bool TfrmCancelarTicket::Validar()
{
    // Stays -1 until the user picks, since CriarEscolhaDeMotivo leaves nothing selected.
    if (cmbMotivo->currentIndex() < 0) {
        MostrarMensagem(QStringLiteral("Escolha o motivo do cancelamento."));
        cmbMotivo->setFocus();
        return false;
    }
    // Only blanks count as empty: a note of spaces with Outro is refused, and the trimmed text is
    // what gets sent.
    if (Outro(cmbMotivo) && edtObs->text().trimmed().isEmpty()) {
        MostrarMensagem(QStringLiteral("Descreva o motivo do cancelamento."));
        edtObs->setFocus();
        return false;
    }
    return true;
}

void TfrmCancelarTicket::Cancelar()
{
    // Ocupado stops a second click while a cancellation is in flight.
    if (Ocupado() || !Validar())
        return;
    if (!Confirmar(QStringLiteral("Cancelar o ticket %1 (placa %2)?\r\n\r\nO ticket sai do pátio sem cobrança e "
                                  "fica registrado com seu usuário.")
                       .arg(FNumero, FPlaca),
            QStringLiteral("Confirmar"), QStringLiteral("Cancelar ticket"), QStringLiteral("Voltar")))
        return;
    LimparMensagem();
    // Read before the call and captured by value, so the background call does not touch the
    // widgets.
    const QString motivo = cmbMotivo->currentData().toString();
    const QString observacao = edtObs->text().trimmed();
    EntrarOcupado(btnConfirmar, QStringLiteral("Aguarde..."), {cmbMotivo, edtObs});
    // The first lambda makes the service call and the second gets its result; only the id, reason
    // and note go into the first.
    Executar([id = FId, motivo, observacao] { return TPatioService::Cancelar(id, motivo, observacao); },
        [this](const TResultadoBase& r) {
            SairOcupado();
            // If TratarSessaoExpirada reports an expired session it took care of, nothing else is
            // done here.
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // mrOk tells the caller the ticket was cancelled.
            done(mrOk);
        });
}
