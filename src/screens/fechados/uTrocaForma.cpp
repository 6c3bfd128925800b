/*
 * Dialog that moves one payment of a ticket to a different payment method. On first show, Carregar
 * fetches the ticket's payments and then the method list, and Preencher fills both combos. Each
 * change of the chosen payment runs PagamentoMudou, which preselects another method, sets the
 * notice and enables or disables Trocar. Salvar checks the choice, asks for confirmation and sends
 * the ticket id, payment id, method id and trimmed note, closing with OK only when the server
 * accepts. FPagamentos and FFormas keep the same order as the combo rows, so a combo index
 * addresses the vectors directly.
 */
#include "uTrocaForma.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"

namespace {

constexpr char CorMensagemTroca[] = "#C02020";
// Cap on the note's length, applied to edtObs in the constructor.
constexpr int TamanhoObservacao = 255;

// Combo text for a payment: the method name, or a fixed placeholder when the name is empty, then
// the formatted value.
QString DescricaoDoPagamento(const TPagamentoTicket& p)
{
    return (p.Forma.isEmpty() ? QStringLiteral("Sem forma") : p.Forma) + QStringLiteral("  -  ")
        + FormatarMoeda(p.Valor);
}

// The cases are checked in order: a closed drawer first, then no drawer (id zero or negative),
// otherwise an open drawer. For example, CaixaId 7 with CaixaFechado false gives the open-drawer
// text with 7 filled in.
QString AvisoDoCaixa(const TPagamentoTicket& p)
{
    if (p.CaixaFechado)
        return QStringLiteral("Entrou no caixa %1, que ja foi fechado. A troca corrige a divisao por forma daquele "
                              "caixa; a conferencia dele (esperado x contado) fica como foi.")
            .arg(p.CaixaId);
    if (p.CaixaId <= 0)
        return QStringLiteral("Recebido sem caixa aberto: corrige so o pagamento.");
    return QStringLiteral("Entrou no caixa %1, ainda aberto: o resumo dele ja sai corrigido.").arg(p.CaixaId);
}

} // namespace

TfrmTrocaForma::TfrmTrocaForma(QWidget* dono, int32_t id, const QString& numero)
    : TTela(dono, QStringLiteral("Tarvola - Trocar forma de pagamento"))
    , FId(id)
    , FNumero(numero)
{
    setFixedSize(470, 360);
    setFont(QFont(QStringLiteral("Segoe UI")));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Forma de pagamento - ticket ") + numero,
        QStringLiteral("Corrige o que foi lançado; o valor do ticket não muda")));

    cmbPagamento = new QComboBox(this);
    cmbPagamento->setObjectName(QStringLiteral("cmbPagamento"));
    cmbForma = new QComboBox(this);
    cmbForma->setObjectName(QStringLiteral("cmbForma"));
    edtObs = CriarCampo("edtObs");
    edtObs->setMaxLength(TamanhoObservacao);
    lblAviso = CriarRotulo("lblAviso", QString());
    lblAviso->setWordWrap(true);
    lblAviso->setStyleSheet(QStringLiteral("color: grey;"));
    // The message line gets the red colour defined above.
    CriarLinhaMensagem(CorMensagemTroca);
    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Trocar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Fechar"), TPapelBotao::Cancelar);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmTrocaForma::Salvar);
    // Changing the chosen payment re-evaluates the preselected method, the notice and the Trocar
    // button.
    connect(cmbPagamento, &QComboBox::currentIndexChanged, this, &TfrmTrocaForma::PagamentoMudou);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 10, 20, 0);
    corpo->addWidget(CriarRotulo("lblPagamento", QStringLiteral("Pagamento lançado")));
    corpo->addWidget(cmbPagamento);
    corpo->addWidget(CriarRotulo("lblForma", QStringLiteral("Forma correta")));
    corpo->addWidget(cmbForma);
    corpo->addWidget(CriarRotulo("lblObs", QStringLiteral("Observação (opcional)")));
    corpo->addWidget(edtObs);
    corpo->addWidget(lblAviso);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnSalvar, btnCancelar}));
    raiz->addLayout(corpo, 1);
}

void TfrmTrocaForma::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // Loading happens only on the first show, so hiding and showing again neither refetches nor
    // resets the combos.
    if (FMostrada)
        return;
    FMostrada = true;
    Carregar();
}

void TfrmTrocaForma::FicarOcupado()
{
    // The save button shows a waiting text, and the three inputs are handed to EntrarOcupado with
    // it while a request runs.
    EntrarOcupado(btnSalvar, QStringLiteral("Aguarde..."), {cmbPagamento, cmbForma, edtObs});
}

void TfrmTrocaForma::Carregar()
{
    FicarOcupado();
    // The work lambda captures only the ticket id, not this; the second lambda receives the
    // TCargaTroca it returns.
    Executar(
        [id = FId] {
            TCargaTroca carga;
            carga.Pagamentos = TPatioService::PagamentosTicket(id);
            // Methods are fetched only if the payments came. Otherwise Formas stays default, and
            // the payments' message is the one shown.
            if (carga.Pagamentos.Ok)
                carga.Formas = TPatioService::FormasPagamento();
            return carga;
        },
        [this](const TCargaTroca& carga) {
            SairOcupado();
            // An expired session on either half is handled first, before any error text is
            // considered.
            if (TratarSessaoExpirada(carga.Pagamentos.SessaoExpirada || carga.Formas.SessaoExpirada))
                return;
            const QString falha = !carga.Pagamentos.Ok ? carga.Pagamentos.Mensagem
                : !carga.Formas.Ok                     ? carga.Formas.Mensagem
                                                       : QString();
            if (!falha.isEmpty()) {
                MostrarMensagem(falha);
                // After a failed load Trocar stays disabled, so nothing can be sent with empty
                // lists.
                btnSalvar->setEnabled(false);
                return;
            }
            Preencher(carga);
        });
}

void TfrmTrocaForma::Preencher(const TCargaTroca& carga)
{
    // Copies kept in combo order; PagamentoEscolhido and FormaEscolhida index them by combo row.
    FPagamentos = carga.Pagamentos.Pagamentos;
    FFormas = carga.Formas.Formas;
    cmbForma->clear();
    for (const TFormaPagamento& forma : FFormas)
        cmbForma->addItem(forma.Nome);
    {
        // Signals are blocked while refilling so clear and addItem do not call PagamentoMudou on a
        // half-filled list. It is called once, explicitly, after the block.
        const QSignalBlocker quieto(cmbPagamento);
        cmbPagamento->clear();
        for (const TPagamentoTicket& pagamento : FPagamentos)
            cmbPagamento->addItem(DescricaoDoPagamento(pagamento));
        // An empty list gets index -1, so PagamentoEscolhido returns null.
        cmbPagamento->setCurrentIndex(FPagamentos.empty() ? -1 : 0);
    }
    // Runs with signals unblocked to set the method, notice and button for the first payment.
    PagamentoMudou();
    // PagamentoMudou returns early without touching the button when there is no payment, so the
    // disabling has to happen here.
    if (FPagamentos.empty()) {
        MostrarMensagem(QStringLiteral("Esse ticket não tem pagamento lançado."));
        btnSalvar->setEnabled(false);
    }
}

const TPagamentoTicket* TfrmTrocaForma::PagamentoEscolhido() const
{
    const int i = cmbPagamento->currentIndex();
    // Returns null for -1 or any index past the vector, such as a combo left empty.
    return i >= 0 && i < static_cast<int>(FPagamentos.size()) ? &FPagamentos[static_cast<size_t>(i)] : nullptr;
}

const TFormaPagamento* TfrmTrocaForma::FormaEscolhida() const
{
    const int i = cmbForma->currentIndex();
    return i >= 0 && i < static_cast<int>(FFormas.size()) ? &FFormas[static_cast<size_t>(i)] : nullptr;
}

void TfrmTrocaForma::PagamentoMudou()
{
    lblAviso->clear();
    const TPagamentoTicket* pagamento = PagamentoEscolhido();
    if (!pagamento)
        return;
    // Preselects the first method whose id differs from the payment's current one. With method ids
    // 1, 2, 3 and a payment of method 1, index 1 is selected. If every method has that id, or
    // there are none, index -1 leaves the method combo blank and Salvar refuses.
    int outra = -1;
    for (size_t i = 0; i < FFormas.size() && outra < 0; ++i)
        if (FFormas[i].Id != pagamento->FormaId)
            outra = static_cast<int>(i);
    cmbForma->setCurrentIndex(outra);
    // Payments confirmed by the integrated Pix charge cannot move: Trocar is disabled and no
    // drawer notice is shown.
    if (pagamento->PixIntegrado) {
        lblAviso->setText(QStringLiteral("Confirmado pela cobrança Pix integrada: esse não pode trocar de forma."));
        btnSalvar->setEnabled(false);
        return;
    }
    btnSalvar->setEnabled(true);
    lblAviso->setText(AvisoDoCaixa(*pagamento));
}

void TfrmTrocaForma::Salvar()
{
    // Ignores clicks while a load or save is running.
    if (Ocupado())
        return;
    const TPagamentoTicket* pagamento = PagamentoEscolhido();
    const TFormaPagamento* forma = FormaEscolhida();
    const auto recusar = [this](const QString& mensagem, QWidget* foco) {
        MostrarMensagem(mensagem);
        foco->setFocus();
    };
    if (!pagamento)
        return recusar(QStringLiteral("Escolha o pagamento que vai mudar."), cmbPagamento);
    if (!forma)
        return recusar(QStringLiteral("Escolha a forma correta."), cmbForma);
    // Choosing the method the payment already has is refused, since nothing would change.
    if (forma->Id == pagamento->FormaId)
        return recusar(QStringLiteral("A forma escolhida é a mesma de agora."), cmbForma);
    // The question names the amount, ticket number, current method and new method; declining
    // leaves everything as it was.
    if (!Confirmar(QStringLiteral("Trocar %1 do ticket %2 de %3 para %4?")
                       .arg(FormatarMoedaNoTexto(pagamento->Valor), FNumero, pagamento->Forma, forma->Nome)
                + QStringLiteral("\r\n\r\nFica registrado com seu usuário."),
            QStringLiteral("Confirmar"), QStringLiteral("Trocar"), QStringLiteral("Cancelar")))
        return;
    LimparMensagem();
    // Ids and note are copied into locals so the work lambda captures values, not pointers into
    // FPagamentos or FFormas.
    const int32_t pagamentoId = pagamento->Id;
    const int32_t formaId = forma->Id;
    const QString observacao = edtObs->text().trimmed();
    FicarOcupado();
    Executar([id = FId, pagamentoId, formaId,
                 observacao] { return TPatioService::TrocarForma(id, pagamentoId, formaId, observacao); },
        [this](const TResultadoPagamentos& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // Only a successful change closes the dialog with mrOk; on errors it stays open so the
            // user can retry.
            done(mrOk);
        });
}
