/*
 * Edits the CPF/CNPJ on a closed ticket's receipt. On the first show, Carregar fetches the ticket
 * detail and fills the field with the current document, formatted. Salvar checks the digits and
 * sends only them with TPatioService::AlterarDocumento. The field holds formatted text, which the
 * event filter rewrites whenever the field loses focus. Both server calls go through Executar and
 * keep the screen busy until they answer. Editar wraps the modal run and returns true only when
 * the save succeeded.
 */
#include "uDocumentoCupom.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Format.h"
#include "Rvx.Svc.Patio.h"

namespace {
// 18 characters leave room for 14 digits plus separators; a shorter limit would also truncate the
// text that the focus-out rewrite sets.
constexpr int TamanhoDocumento = 18;
}

TfrmDocumentoCupom::TfrmDocumentoCupom(QWidget* dono, int32_t ticketId, const QString& numero)
    : TTela(dono)
    , FTicketId(ticketId)
    , FNumero(numero)
{
    setFixedSize(400, 340);
    setFont(QFont(QStringLiteral("Segoe UI")));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(
        CriarFaixaTopo(QStringLiteral("CPF/CNPJ do cupom"), QStringLiteral("Ticket ") + numero, "lblNome", "lblSub"));

    edtDoc = CriarCampo("edtDoc");
    edtDoc->setMaxLength(TamanhoDocumento);
    edtDoc->setPlaceholderText(QStringLiteral("vazio = cupom sem documento"));
    // The filter reformats the text on focus out; see eventFilter.
    edtDoc->installEventFilter(this);
    auto* lblDica = CriarRotulo(
        "lblDica", QStringLiteral("Só o documento muda: valores, pagamentos e datas continuam como foram fechados."));
    lblDica->setWordWrap(true);
    lblDica->setStyleSheet(QStringLiteral("color: #6B6B6B;"));
    CriarLinhaMensagem();
    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmDocumentoCupom::Salvar);
    // Any edit clears a stale error message.
    connect(edtDoc, &QLineEdit::textChanged, this, &TfrmDocumentoCupom::LimparMensagem);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 12, 20, 0);
    corpo->addWidget(CriarRotulo("lblDoc", QStringLiteral("CPF ou CNPJ")));
    corpo->addWidget(edtDoc);
    corpo->addWidget(lblDica);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnSalvar, btnCancelar}));
    raiz->addLayout(corpo, 1);
}

bool TfrmDocumentoCupom::Editar(QWidget* dono, int32_t ticketId, const QString& numero)
{
    // exec blocks until done; mrOk comes only from a successful Salvar.
    TfrmDocumentoCupom tela(dono, ticketId, numero);
    return tela.exec() == mrOk;
}

void TfrmDocumentoCupom::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // showEvent fires every time the window is shown; the flag makes the load happen once.
    if (FMostrada)
        return;
    FMostrada = true;
    Carregar();
}

// Leaving the field writes the document the way it is printed.
bool TfrmDocumentoCupom::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == edtDoc && evento->type() == QEvent::FocusOut)
        edtDoc->setText(FormatarDocumento(SomenteDigitos(edtDoc->text())));
    return TTela::eventFilter(objeto, evento);
}

void TfrmDocumentoCupom::Carregar()
{
    // The busy state makes Salvar return early until the current document arrives, so an empty
    // field is not saved over it.
    EntrarOcupado(btnSalvar, btnSalvar->text(), {edtDoc});
    Executar([id = FTicketId] { return TPatioService::Detalhe(id); },
        [this](const TTicketDetalhe& d) {
            SairOcupado();
            // An expired session is one more failure here: the caller finds out on its next call.
            if (!d.Ok) {
                MostrarMensagem(d.Mensagem);
                return;
            }
            // The field shows the printed form whatever the server sent; selectAll lets typing
            // replace it.
            edtDoc->setText(FormatarDocumento(d.Documento));
            edtDoc->setFocus();
            edtDoc->selectAll();
        });
}

void TfrmDocumentoCupom::Salvar()
{
    if (Ocupado())
        return;
    // Punctuation is dropped, so a CPF typed with dots and a dash becomes 11 digits.
    const QString digitos = SomenteDigitos(edtDoc->text());
    QString recusa;
    // Length picks the check: 11 digits gets the CPF check, 14 the CNPJ check and 0 means removal,
    // while any other length is refused.
    if (digitos.size() == 11 && !CpfValido(digitos))
        recusa = QStringLiteral("CPF inválido: confira os números.");
    else if (digitos.size() == 14 && !CnpjValido(digitos))
        recusa = QStringLiteral("CNPJ inválido: confira os números.");
    else if (!digitos.isEmpty() && digitos.size() != 11 && digitos.size() != 14)
        recusa = QStringLiteral("Informe o CPF (11 dígitos) ou o CNPJ (14 dígitos), ou deixe em branco.");
    if (!recusa.isEmpty()) {
        MostrarMensagem(recusa);
        edtDoc->setFocus();
        return;
    }
    LimparMensagem();
    EntrarOcupado(btnSalvar, QStringLiteral("Salvando..."), {edtDoc});
    // Empty digits are sent as they are, which is how the document is removed.
    Executar([id = FTicketId, digitos] { return TPatioService::AlterarDocumento(id, digitos); },
        [this](const TResultadoDocumento& r) {
            SairOcupado();
            // A failure keeps the dialog open with the server's message so the user can try again.
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // mrOk makes Editar return true.
            done(mrOk);
        });
}
