/*
 * Registers a vehicle's entry in the yard in two presses of the same Confirmar. The first press
 * with a new valid plate looks it up, shows a coloured notice and prefills model and colour; the
 * next press with that plate sends the entry. Keys typed into the plate box are filtered so its
 * text stays a possible start of a plate, and any change of the plate drops the look-up result.
 * SoServico must be set before the dialog is shown, since the first show applies it to the
 * captions and loads the model and colour suggestions. After a registered entry, the dialog may
 * print the receipt and then closes with accept, leaving the ticket in TicketId, TicketNumero and
 * TicketPlaca.
 */
#include "uEntrada.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QUuid>
#include <QVBoxLayout>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"
#include "Rvx.Imprimir.h"

namespace {

// Serves both as the box's maximum length and as the exact length PlacaValida requires.
constexpr int TamanhoPlaca = 7;
const QString LegendaConfirmar = QStringLiteral("Confirmar entrada");
// Background of the notice panel until a look-up paints it.
const QColor FundoAvisoPadrao(0xF8, 0xF8, 0xF8);

bool Letra(QChar c)
{
    // Upper-case ASCII only. The key filter upper-cases typed text before checking, and lower-case
    // or accented letters fail.
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}
bool Digito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Positions 1-3 letters, 4 a digit, 5 a digit or a letter (the newer pattern), 6-7 digits.
bool CabeNaPosicao(int posicao, QChar c)
{
    // Indices here start at zero: 0-2 are letters, 3 falls through to the digit rule, 4 is a digit
    // or a letter, and 5-6 are digits. So "ABC1234" and "ABC1D23" pass, and "AB12345" fails at
    // index 2.
    if (posicao < 3)
        return Letra(c);
    if (posicao == 4)
        return Digito(c) || Letra(c);
    return Digito(c);
}

struct TAvisoPlaca {
    QString Texto;
    QColor Cor;
    QColor Fundo;
    // Only a notice with this set stops Confirmar from registering.
    bool Bloqueia = false;
};

// What the lookup says about the plate, most important first. It only informs:
// how the entry is charged is decided by the server.
TAvisoPlaca AvisoDaConsulta(const TConsultaPlaca& c)
{
    const QColor vermelho(0xC4, 0x2A, 0x2A), fundoVermelho(0xFB, 0xE6, 0xE6);
    const QColor marrom(0x8C, 0x50, 0x00), fundoMarrom(0xFA, 0xEB, 0xDD);
    const QColor azul(0x00, 0x40, 0x80), fundoAzul(0xE3, 0xEF, 0xFB);
    // The desktop's "grey text": the style's disabled-text colour is too pale to read on the panel.
    const QColor cinza(0x6D, 0x6D, 0x6D);
    const QColor fundoCinza(0xF5, 0xF5, 0xF5);

    // The first check that matches wins, so a plate already in the yard is reported even if it
    // also belongs to a monthly customer.
    if (c.JaNoPatio)
        return {QStringLiteral("Este veículo JÁ ESTÁ NO PÁTIO (ticket %1).").arg(c.TicketAberto), vermelho,
            fundoVermelho, true};
    if (c.Mensalista && c.MensalistaEmDia && !c.MensalistaOutroTicket.isEmpty()) {
        // With a one-car contract the notice names the other car and its ticket. Otherwise it
        // gives counts, for example 2 inside against a limit of 2.
        if (c.MensalistaLimite <= 1)
            return {QStringLiteral("MENSALISTA %1 já tem o carro %2 no pátio (ticket %3). Esta entrada será "
                                   "cobrada como avulso.")
                        .arg(c.MensalistaNome, c.MensalistaOutroPlaca, c.MensalistaOutroTicket),
                marrom, fundoMarrom};
        return {QStringLiteral("MENSALISTA %1 já tem %2 carros no pátio (limite do contrato: %3). Esta entrada "
                               "será cobrada como avulso.")
                    .arg(c.MensalistaNome)
                    .arg(c.MensalistaDentro)
                    .arg(c.MensalistaLimite),
            marrom, fundoMarrom};
    }
    if (c.Mensalista && c.MensalistaEmDia)
        return {QStringLiteral("MENSALISTA: ") + c.MensalistaNome
                + QStringLiteral(". Contrato em dia, não cobra estacionamento."),
            azul, fundoAzul};
    // A monthly customer whose contract is not current ends here. Its end date is turned from ISO
    // into the local date format.
    if (c.Mensalista)
        return {QStringLiteral("MENSALISTA com contrato VENCIDO desde ") + DataIsoParaBr(c.MensalistaDataFim)
                + QStringLiteral(". A entrada será cobrada como avulso."),
            marrom, fundoMarrom};
    // The two Origem values choose the grey notice for a plate with known data; any other value,
    // including empty, gets the new-plate text.
    if (c.Origem == QLatin1String("cadastro"))
        return {QStringLiteral("Veículo já cadastrado. Tecle Enter para confirmar."), cinza, fundoCinza};
    if (c.Origem == QLatin1String("consulta"))
        return {QStringLiteral("Dados encontrados na consulta da placa. Confira e tecle Enter."), cinza, fundoCinza};
    return {QStringLiteral("Placa nova: informe modelo e cor e tecle Enter para confirmar."), cinza, fundoCinza};
}

void Pintar(QWidget* controle, QPalette::ColorRole papel, const QColor& cor)
{
    // Changes one role on a copy of the widget's palette and applies it, keeping the other roles.
    QPalette paleta = controle->palette();
    paleta.setColor(papel, cor);
    controle->setPalette(paleta);
}

// Suggestions arriving while something is typed must not replace it.
void AcrescentarSugestoes(QComboBox* lista, const QStringList& sugestoes)
{
    // Adding the first items to an empty combo makes the first one current and replaces the edit
    // text. Clearing the index and restoring the saved text keeps what was typed.
    const QString texto = lista->currentText();
    lista->addItems(sugestoes);
    lista->setCurrentIndex(-1);
    lista->setEditText(texto);
}

} // namespace

bool PrefixoDePlacaAceitavel(const QString& texto)
{
    // An empty text is accepted, so the box can be cleared; more than 7 characters never is.
    if (texto.size() > TamanhoPlaca)
        return false;
    for (int i = 0; i < texto.size(); ++i)
        if (!CabeNaPosicao(i, texto.at(i)))
            return false;
    return true;
}

bool PlacaValida(const QString& texto)
{
    return texto.size() == TamanhoPlaca && PrefixoDePlacaAceitavel(texto);
}

TfrmEntrada::TfrmEntrada(QWidget* dono)
    : TTela(dono)
{
    // Centres the fixed-size dialog on the available area of its screen. A null screen leaves the
    // position to the window system.
    Montar();
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfrmEntrada::Montar()
{
    setFixedSize(500, 482);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(
        QStringLiteral("Entrada de veículo"), QStringLiteral("Digite a placa e tecle Enter"), "lblNome", "lblSub"));
    lblNome = Titulo();
    lblSub = Subtitulo();

    edtPlaca = CriarCampo("edtPlaca");
    edtPlaca->setPlaceholderText(QStringLiteral("ABC1D23"));
    edtPlaca->setAlignment(Qt::AlignCenter);
    edtPlaca->setMaxLength(TamanhoPlaca);
    edtPlaca->setMinimumHeight(52);
    QFont fonte = edtPlaca->font();
    fonte.setPointSize(24);
    fonte.setBold(true);
    edtPlaca->setFont(fonte);
    ForcarMaiusculas(edtPlaca);
    edtPlaca->installEventFilter(this);
    connect(edtPlaca, &QLineEdit::textChanged, this, &TfrmEntrada::PlacaMudou);

    pnlAviso = new QFrame(this);
    pnlAviso->setObjectName(QStringLiteral("pnlAviso"));
    // Without auto-fill, the Window colour set by Pintar would not be painted on the panel.
    pnlAviso->setAutoFillBackground(true);
    Pintar(pnlAviso, QPalette::Window, FundoAvisoPadrao);
    pnlAviso->setMinimumHeight(58);
    lblAviso = new QLabel(pnlAviso);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setWordWrap(true);
    QFont negrito = lblAviso->font();
    negrito.setBold(true);
    lblAviso->setFont(negrito);
    auto* avisoLayout = new QVBoxLayout(pnlAviso);
    avisoLayout->setContentsMargins(10, 6, 10, 6);
    avisoLayout->addWidget(lblAviso);
    // Hidden until a look-up answers, and hidden again by PlacaMudou on any plate change.
    pnlAviso->hide();

    const auto criarLista = [this](const char* nome) {
        auto* lista = new QComboBox(this);
        lista->setObjectName(QString::fromLatin1(nome));
        lista->setEditable(true);
        // Typed values are not added to the suggestions.
        lista->setInsertPolicy(QComboBox::NoInsert);
        ForcarMaiusculas(lista->lineEdit());
        return lista;
    };
    cmbModelo = criarLista("cmbModelo");
    cmbCor = criarLista("cmbCor");

    CriarLinhaMensagem();
    btnConfirmar = CriarBotao("btnConfirmar", LegendaConfirmar, TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmEntrada::Confirmar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(24, 12, 24, 0);
    corpo->addWidget(CriarRotulo("lblPlaca", QStringLiteral("Placa")));
    corpo->addWidget(edtPlaca);
    corpo->addWidget(pnlAviso);
    corpo->addWidget(CriarRotulo("lblModelo", QStringLiteral("Modelo")));
    corpo->addWidget(cmbModelo);
    corpo->addWidget(CriarRotulo("lblCor", QStringLiteral("Cor")));
    corpo->addWidget(cmbCor);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnConfirmar, btnCancelar}));
    raiz->addLayout(corpo, 1);
}

void TfrmEntrada::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    edtPlaca->setFocus();
    // Focus is reset on every show, but the mode and the suggestions are applied once.
    if (FMostrada)
        return;
    FMostrada = true;
    AplicarModo();
    CarregarSugestoes();
}

void TfrmEntrada::AplicarModo()
{
    if (!SoServico)
        return;
    lblNome->setText(QStringLiteral("Entrada para lavagem"));
    lblSub->setText(QStringLiteral("O tempo não será cobrado: só o serviço lançado no ticket"));
    btnConfirmar->setText(QStringLiteral("Registrar lavagem"));
}

void TfrmEntrada::CarregarSugestoes()
{
    // The answer may arrive after the user has started typing, hence AcrescentarSugestoes instead
    // of replacing the lists.
    Executar([] { return TPatioService::CatalogoVeiculo(); },
        [this](const TCatalogoVeiculo& catalogo) {
            AcrescentarSugestoes(cmbModelo, catalogo.Modelos);
            AcrescentarSugestoes(cmbCor, catalogo.Cores);
        });
}

// Each typed character must keep the plate an acceptable prefix; pasted text is checked at Enter.
bool TfrmEntrada::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == edtPlaca && evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString digitado = tecla->text();
        const bool imprimivel = !digitado.isEmpty() && digitado.at(0).isPrint();
        // Keys with Control are let through, so a paste is not filtered here.
        if (imprimivel && !tecla->modifiers().testFlag(Qt::ControlModifier)) {
            QString resultado = edtPlaca->text();
            int posicao = edtPlaca->cursorPosition();
            // The result is what the box would hold after the key: typed text replaces a
            // selection, or is inserted at the cursor. Trace: "ABC" with the cursor at the end and
            // key '1' gives "ABC1", which is accepted. Key 'x' gives "ABCX", where index 3 needs a
            // digit, so the key is swallowed.
            if (edtPlaca->hasSelectedText()) {
                posicao = edtPlaca->selectionStart();
                resultado.remove(posicao, edtPlaca->selectedText().size());
            }
            resultado.insert(posicao, digitado.toUpper());
            if (!PrefixoDePlacaAceitavel(resultado))
                return true;
        }
    }
    return TTela::eventFilter(objeto, evento);
}

void TfrmEntrada::PlacaMudou(const QString& texto)
{
    // Equal only when the text still matches the looked-up plate. FPlacaBuscada is cleared on the
    // first change, so deleting a character and typing it back needs a new look-up.
    if (texto == FPlacaBuscada)
        return;
    FPlacaBuscada.clear();
    FBloqueada = false;
    // A different plate is a different entry, so its retry key is dropped too.
    FChave.clear();
    pnlAviso->hide();
    LimparMensagem();
}

void TfrmEntrada::Confirmar()
{
    if (Ocupado())
        return;
    const QString placa = edtPlaca->text().trimmed();
    if (!PlacaValida(placa)) {
        MostrarMensagem(QStringLiteral("Placa inválida. Use ABC1234 ou ABC1D23."));
        edtPlaca->setFocus();
        return;
    }
    // First press with this plate: look it up and stop. The user confirms again after reading the
    // notice.
    if (placa != FPlacaBuscada) {
        Consultar(placa);
        return;
    }
    if (FBloqueada) {
        MostrarMensagem(QStringLiteral("Esta placa já está no pátio. Faça a saída antes de uma nova entrada."));
        return;
    }
    if (cmbModelo->currentText().trimmed().isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe o modelo do veículo."));
        cmbModelo->setFocus();
        return;
    }
    if (cmbCor->currentText().trimmed().isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe a cor do veículo."));
        cmbCor->setFocus();
        return;
    }
    Registrar(placa);
}

void TfrmEntrada::Consultar(const QString& placa)
{
    LimparMensagem();
    // Ocupar gives the busy state this caption, and Liberar puts the button's own caption back.
    Ocupar(QStringLiteral("Consultando..."));
    Executar([placa] { return TPatioService::ConsultarPlaca(placa); },
        [this, placa](const TConsultaPlaca& c) { MostrarConsulta(placa, c); });
}

void TfrmEntrada::MostrarConsulta(const QString& placa, const TConsultaPlaca& c)
{
    // Busy ends before any return, so a failure or an expired session leaves the controls usable.
    Liberar();
    if (TratarSessaoExpirada(c.SessaoExpirada))
        return;
    // On failure FPlacaBuscada stays unchanged, so the next Confirmar looks the plate up again.
    if (!c.Ok) {
        MostrarMensagem(c.Mensagem);
        edtPlaca->setFocus();
        return;
    }
    FPlacaBuscada = placa;
    FChave.clear();
    // Only non-empty values from the answer replace what is in the boxes; an empty one leaves the
    // text as it was.
    if (!c.Modelo.isEmpty())
        cmbModelo->setEditText(c.Modelo);
    if (!c.Cor.isEmpty())
        cmbCor->setEditText(c.Cor);

    const TAvisoPlaca aviso = AvisoDaConsulta(c);
    FBloqueada = aviso.Bloqueia;
    lblAviso->setText(aviso.Texto);
    Pintar(lblAviso, QPalette::WindowText, aviso.Cor);
    Pintar(pnlAviso, QPalette::Window, aviso.Fundo);
    pnlAviso->show();
    // A blocked plate keeps focus on the plate box so it can be changed. Otherwise focus goes to
    // the model, to check or complete it.
    if (FBloqueada)
        edtPlaca->setFocus();
    else
        cmbModelo->setFocus();
}

void TfrmEntrada::Registrar(const QString& placa)
{
    const QString modelo = cmbModelo->currentText().trimmed();
    const QString cor = cmbCor->currentText().trimmed();
    // A retry after a lost reply repeats the same key, so the server cannot register it twice.
    if (FChave.isEmpty())
        FChave = QUuid::createUuid().toString(QUuid::WithoutBraces);
    LimparMensagem();
    Ocupar(QStringLiteral("Aguarde..."));
    Executar(
        [placa, modelo, cor, chave = FChave, soServico = SoServico] {
            // Key and mode are captured by value, so the call sends what held when it started.
            return TPatioService::Entrar(placa, QString(), modelo, cor, chave, soServico);
        },
        [this, placa](const TResultadoEntrada& r) { Registrado(placa, r); });
}

void TfrmEntrada::Registrado(const QString& placa, const TResultadoEntrada& r)
{
    Liberar();
    if (TratarSessaoExpirada(r.SessaoExpirada))
        return;
    if (!r.Ok) {
        MostrarMensagem(r.Mensagem);
        // The server answered, so it did not take this entry: the next attempt is a new one.
        if (!r.SemConexao)
            FChave.clear();
        return;
    }
    FChave.clear();
    // Registered: whatever happens to the receipt, the screen ends with OK.
    ProtegerFechamento(true);
    // These fields are read by AbrirEntrada after exec returns.
    TicketId = r.Id;
    TicketNumero = r.Numero;
    TicketPlaca = placa;
    const QString resumo = QStringLiteral("Entrada registrada: TICKET Nº ") + r.Numero + QStringLiteral("  (") + placa
        + QLatin1Char(')');
    // DeveImprimir decides from the server's print flag and the summary. Without printing, the
    // dialog closes at once.
    if (DeveImprimir(r.Imprimir, resumo))
        Imprimir(resumo);
    else
        accept();
}

// The entry stays registered whatever happens to its receipt.
void TfrmEntrada::Imprimir(const QString& resumo)
{
    Ocupar(QStringLiteral("Aguarde..."));
    ImprimirTicket(
        Token(), TicketId, QStringLiteral("entrada"),
        [this, resumo](const QString& erro) {
            Liberar();
            // An empty error means the ticket printed. A non-empty one is shown with the ticket
            // summary before the dialog closes.
            if (!erro.isEmpty())
                AlertaAviso(resumo + QStringLiteral("\r\n\r\nO comprovante não foi impresso:\r\n") + erro
                    + QStringLiteral("\r\n\r\nPara imprimir depois, use Reimprimir (Ctrl+P) na tela principal."));
            accept();
        },
        false);
}

void TfrmEntrada::Ocupar(const QString& legenda)
{
    // The three inputs join the busy state, and btnConfirmar takes the caption.
    EntrarOcupado(btnConfirmar, legenda, {edtPlaca, cmbModelo, cmbCor});
}

// The action button reads "Confirmar entrada" afterwards in both modes.
void TfrmEntrada::Liberar()
{
    SairOcupado();
    btnConfirmar->setText(LegendaConfirmar);
}
