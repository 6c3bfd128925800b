/*
 * Changes the total of one ticket, open or closed, through the server. The dialog shows the
 * current total, reads the new one with LerNovoValor and shows the difference as it is typed; a
 * reason is required. For a closed ticket it also loads the payment methods on first show, and one
 * must be chosen for the difference. Salvar validates, asks for confirmation and sends
 * AjustarValor; on success it keeps the server's total in FTotalNovo and closes with mrOk.
 */
#include "uAjusteValor.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"
#include "uMotivos.h"

namespace {

constexpr char CorMensagemAjuste[] = "#C02020";
// Below half a centavo two amounts are the same.
constexpr double Tolerancia = 0.005;

// Each entry pairs the text shown in cmbMotivo with a code; Salvar sends the combo's current data.
constexpr TMotivo Motivos[] = {
    {"Cortesia", "cortesia"},
    {"Acordo com o cliente", "acordo"},
    {"Erro de tarifa", "erro_tarifa"},
    {"Avaria ou sinistro", "avaria"},
    {"Perda do ticket", "perda_ticket"},
    {"Outro", "outro"},
};

} // namespace

// Example: "R$ 1.234,56" loses "R$", spaces and dots to give "1234,56", then the comma becomes a
// point and it reads as 1234.56. A dot is always taken as a thousands separator, so "12.5" reads
// as 125. Unreadable, infinite or negative input gives -1.
double LerNovoValor(const QString& texto)
{
    QString limpo = texto.trimmed();
    limpo.remove(QStringLiteral("R$"));
    limpo.remove(QLatin1Char(' '));
    limpo.remove(QLatin1Char('.'));
    limpo.replace(QLatin1Char(','), QLatin1Char('.'));
    bool leu = false;
    const double valor = limpo.toDouble(&leu);
    return leu && std::isfinite(valor) && valor >= 0 ? valor : -1;
}

// FTotalNovo starts at totalAtual, so it still holds the old value when the dialog is cancelled.
TfrmAjusteValor::TfrmAjusteValor(QWidget* dono, int32_t id, const QString& numero, double totalAtual, bool fechado)
    : TTela(dono, QStringLiteral("Tarvola - Alterar valor"))
    , FId(id)
    , FNumero(numero)
    , FTotalAtual(totalAtual)
    , FFechado(fechado)
    , FTotalNovo(totalAtual)
{
    setFixedSize(470, 400);
    setFont(QFont(QStringLiteral("Segoe UI")));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Alterar o valor do ticket ") + numero,
        fechado ? QStringLiteral("Ticket JÁ FECHADO: a diferença entra no caixa de agora")
                : QStringLiteral("Ticket aberto: a saida ja sai com o valor novo")));

    lblAtual = CriarRotulo("lblAtual", QStringLiteral("Valor atual: ") + FormatarMoeda(totalAtual));
    edtValor = CriarCampoValor("edtValor");
    QFont grande = edtValor->font();
    grande.setPixelSize(22);
    grande.setBold(true);
    edtValor->setFont(grande);
    // Filled before textChanged is connected; with the current total in the field, the difference
    // would be cleared anyway.
    edtValor->setText(FormatarMoeda(totalAtual));
    lblDiferenca = CriarRotulo("lblDiferenca", QString());
    QFont negrito = lblDiferenca->font();
    negrito.setBold(true);
    lblDiferenca->setFont(negrito);
    cmbMotivo = CriarEscolhaDeMotivo(this, Motivos);
    edtObs = CriarCampo("edtObs");
    edtObs->setMaxLength(TamanhoObservacao);
    lblForma = CriarRotulo("lblForma", QStringLiteral("Forma de pagamento da diferença"));
    cmbForma = new QComboBox(this);
    cmbForma->setObjectName(QStringLiteral("cmbForma"));
    // The payment method matters only for a closed ticket, where the difference enters the current
    // cash; an open ticket hides both widgets.
    lblForma->setVisible(fechado);
    cmbForma->setVisible(fechado);
    CriarLinhaMensagem(CorMensagemAjuste);
    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Alterar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar"), TPapelBotao::Cancelar);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmAjusteValor::Salvar);
    connect(edtValor, &QLineEdit::textChanged, this, &TfrmAjusteValor::AtualizarDiferenca);

    auto* campos = new QGridLayout;
    campos->setContentsMargins(20, 10, 20, 0);
    campos->addWidget(lblAtual, 0, 0, 1, 2);
    campos->addWidget(CriarRotulo("lblNovo", QStringLiteral("Novo valor total")), 1, 0, 1, 2);
    campos->addWidget(edtValor, 2, 0);
    campos->addWidget(lblDiferenca, 2, 1);
    campos->addWidget(CriarRotulo("lblMotivo", QStringLiteral("Motivo")), 3, 0, 1, 2);
    campos->addWidget(cmbMotivo, 4, 0, 1, 2);
    campos->addWidget(CriarRotulo("lblObs", QStringLiteral("Observação (opcional)")), 5, 0, 1, 2);
    campos->addWidget(edtObs, 6, 0, 1, 2);
    campos->addWidget(lblForma, 7, 0, 1, 2);
    campos->addWidget(cmbForma, 8, 0, 1, 2);
    campos->addWidget(LinhaMensagem(), 9, 0, 1, 2);
    raiz->addLayout(campos);
    raiz->addStretch();
    auto* botoes = LinhaDeBotoes({btnSalvar, btnCancelar});
    botoes->setContentsMargins(20, 0, 20, 0);
    raiz->addLayout(botoes);
}

void TfrmAjusteValor::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // Runs once. Focus and the selected text let the first keystroke replace the amount, and the
    // methods are fetched only for a closed ticket.
    if (FMostrada)
        return;
    FMostrada = true;
    edtValor->setFocus();
    edtValor->selectAll();
    if (FFechado)
        CarregarFormas();
}

void TfrmAjusteValor::FicarOcupado()
{
    // btnSalvar takes the "Aguarde..." text and the four inputs are handed to EntrarOcupado with
    // it; Salvar also checks Ocupado before doing anything.
    TTela::EntrarOcupado(btnSalvar, QStringLiteral("Aguarde..."), {edtValor, cmbMotivo, edtObs, cmbForma});
}

void TfrmAjusteValor::CarregarFormas()
{
    FicarOcupado();
    Executar([] { return TPatioService::FormasPagamento(); },
        [this](const TResultadoFormas& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // FFormas stays parallel to cmbForma, so the combo index picks the method's Id in
            // Salvar.
            FFormas = r.Formas;
            cmbForma->clear();
            for (const TFormaPagamento& forma : FFormas)
                cmbForma->addItem(forma.Nome);
            // With no methods the index is -1, and Validar refuses the save.
            cmbForma->setCurrentIndex(FFormas.empty() ? -1 : 0);
        });
}

void TfrmAjusteValor::AtualizarDiferenca()
{
    const double novo = LerNovoValor(edtValor->text());
    // Example with a current total of 20.00: typing 20.004 is within Tolerancia and clears the
    // label; 25.50 shows "Cobra" with 5.50 formatted and " a mais" in green; 15 shows 5.00 and " a
    // menos" in red.
    if (novo < 0 || std::abs(novo - FTotalAtual) < Tolerancia) {
        lblDiferenca->clear();
        return;
    }
    const bool mais = novo > FTotalAtual;
    lblDiferenca->setText(QStringLiteral("Cobra ") + FormatarMoeda(std::abs(novo - FTotalAtual))
        + (mais ? QStringLiteral(" a mais") : QStringLiteral(" a menos")));
    lblDiferenca->setStyleSheet(mais ? QStringLiteral("color: #007000;") : QStringLiteral("color: #C00000;"));
}

bool TfrmAjusteValor::Validar(double novo)
{
    const auto recusar = [this](const QString& mensagem, QWidget* foco) {
        MostrarMensagem(mensagem);
        foco->setFocus();
        return false;
    };
    // Checks run in this order and stop at the first failure, moving focus to the field at fault.
    if (novo < 0)
        return recusar(QStringLiteral("Informe o novo valor total."), edtValor);
    if (std::abs(novo - FTotalAtual) < Tolerancia)
        return recusar(QStringLiteral("O valor novo é igual ao atual."), edtValor);
    if (cmbMotivo->currentIndex() < 0)
        return recusar(QStringLiteral("Escolha o motivo da alteração."), cmbMotivo);
    // This bounds check is what makes the FFormas lookup in Salvar valid.
    if (FFechado && (cmbForma->currentIndex() < 0 || cmbForma->currentIndex() >= static_cast<int>(FFormas.size())))
        return recusar(QStringLiteral("Escolha a forma de pagamento da diferença."), cmbForma);
    return true;
}

void TfrmAjusteValor::Salvar()
{
    if (Ocupado())
        return;
    const double novo = LerNovoValor(edtValor->text());
    if (!Validar(novo))
        return;
    if (!Confirmar(QStringLiteral("Alterar o valor do ticket %1 de %2 para %3?")
                       .arg(FNumero, FormatarMoedaNoTexto(FTotalAtual), FormatarMoedaNoTexto(novo))
                + QStringLiteral("\r\n\r\nFica registrado com seu usuário."),
            QStringLiteral("Confirmar"), QStringLiteral("Alterar"), QStringLiteral("Cancelar")))
        return;
    LimparMensagem();
    // An open ticket sends formaId 0.
    const int32_t formaId = FFechado ? FFormas[static_cast<size_t>(cmbForma->currentIndex())].Id : 0;
    const QString motivo = cmbMotivo->currentData().toString();
    const QString observacao = edtObs->text().trimmed();
    FicarOcupado();
    Executar([id = FId, novo, motivo, observacao,
                 formaId] { return TPatioService::AjustarValor(id, novo, motivo, observacao, formaId); },
        [this](const TResultadoAjuste& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // The total from the server's reply is kept, not the typed one.
            FTotalNovo = r.Total;
            done(mrOk);
        });
}
