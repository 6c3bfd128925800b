/*
 * Draws the application's modal alerts and sends every alert through a replaceable IDialogos. The
 * free functions build a TDialogoPedido, fill in the kind's default title and hand it to
 * DialogosAtuais. That gives the installed substitute, if any, or the real TDialogosSwal;
 * TTrocaDialogos installs a substitute and puts back the previous one when destroyed.
 * TDialogosSwal runs a TSwalForm, which dims the active window with a TCamadaEscura, centres
 * itself and runs exec. Each 15 ms tick fades the dialog and the shade in and advances FProgresso,
 * which DesenharIcone reads when the icon is painted through the event filter.
 */
#include "Rvx.Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QColor CorBotaoOk(112, 102, 224);
const QColor CorBotaoCancelar(110, 120, 129);
const QColor CorTexto(84, 84, 84);
const QColor CorBorda(224, 224, 224);

// LarguraTexto plus two MargemTexto makes LarguraDialogo: 384 + 2 × 28 = 440.
constexpr int LarguraDialogo = 440;
constexpr int LarguraTexto = 384;
constexpr int MargemTexto = 28;
// The icon is a 96-pixel square, 30 pixels from the top; the coordinates in DesenharIcone assume
// this side.
constexpr int LadoIcone = 96;
constexpr int TopoIcone = 30;
constexpr int AlturaBotao = 54;
constexpr int EspacoEntreBotoes = 2;
// The icon animation lasts 800 ms, while the dialog and the shade reach full opacity after the
// first 160 ms.
constexpr int DuracaoAnimacaoMs = 800;
constexpr int DuracaoSurgimentoMs = 160;
// The shade's final alpha, out of 255.
constexpr int OpacidadeMaximaFundo = 100;

QFont Fonte(int pontos, bool negrito)
{
    QFont fonte(QStringLiteral("Segoe UI"));
    fonte.setPointSize(pontos);
    fonte.setBold(negrito);
    return fonte;
}

float Limitar(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

float EaseOutCubic(float x)
{
    // Fast at first and slow at the end: 0.5 gives 1 − 0.125 = 0.875.
    return 1.0f - std::pow(1.0f - x, 3.0f);
}

// Overshoots 1 before settling: the icon "pops" in.
float EaseOutBack(float x)
{
    // At 0 it gives 1 − 2.70158 + 1.70158 = 0, at 0.8 about 1.05 and at 1 exactly 1.
    return 1.0f + 2.70158f * std::pow(x - 1.0f, 3.0f) + 1.70158f * std::pow(x - 1.0f, 2.0f);
}

int CanalEscurecido(int canal, double fator)
{
    // Rounds to the nearest integer: 224 × 0.8 = 179.2 gives 179.
    return static_cast<int>(std::lround(canal * fator));
}

QColor Escurecer(const QColor& cor, double fator)
{
    // The alpha is not carried over: the result is always opaque.
    return QColor(
        CanalEscurecido(cor.red(), fator), CanalEscurecido(cor.green(), fator), CanalEscurecido(cor.blue(), fator));
}

QColor ComAlfa(QColor cor, int alfa)
{
    cor.setAlpha(alfa);
    return cor;
}

// Draws the segment from `de` toward `para` up to `fracao` of its length (nothing at 0).
void TracoParcial(QPainter& pintor, QPointF de, QPointF para, float fracao)
{
    if (fracao <= 0.0f)
        return;
    // A fraction of 1 draws the whole segment; anything above 1 would go past `para`, so callers
    // pass values clamped by Limitar.
    pintor.drawLine(de, de + (para - de) * fracao);
}

void EscalarEmTornoDoCentro(QPainter& pintor, float fator)
{
    const QPointF centro(LadoIcone / 2.0, LadoIcone / 2.0);
    // Translating to the centre, scaling and translating back makes the icon grow from its middle
    // instead of its top-left corner.
    pintor.translate(centro);
    pintor.scale(fator, fator);
    pintor.translate(-centro);
}

int AlturaDoTexto(const QFont& fonte, const QString& texto)
{
    const QFontMetrics medidas(fonte);
    // The very tall bound leaves the height free, so the result is the full height of the text
    // wrapped at the label's width.
    return medidas.boundingRect(QRect(0, 0, LarguraTexto, 100000), Qt::AlignHCenter | Qt::TextWordWrap, texto).height();
}

QLabel* NovoRotulo(QWidget* dono, const QString& texto, const QFont& fonte, int topo)
{
    auto* rotulo = new QLabel(dono);
    rotulo->setTextFormat(Qt::PlainText); // server messages are text, never markup
    rotulo->setText(texto);
    rotulo->setFont(fonte);
    rotulo->setWordWrap(true);
    rotulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, CorTexto);
    rotulo->setPalette(paleta);
    // Sized to its wrapped text, so the constructor can place the next widget just below the
    // label's bottom.
    rotulo->setGeometry(MargemTexto, topo, LarguraTexto, AlturaDoTexto(fonte, texto));
    return rotulo;
}

class TDialogosSwal final : public IDialogos {
public:
    bool Mostrar(const TDialogoPedido& pedido) override
    {
        // The dialog may go with its owner window; never delete it twice.
        QPointer<TSwalForm> forma
            = new TSwalForm(pedido.Tipo, pedido.Titulo, pedido.Texto, pedido.BotaoOk, pedido.BotaoCancelar);
        // The guard runs on every exit from Mostrar; if the owner window took the form with it,
        // forma is null by then and the delete does nothing.
        const auto destruir = qScopeGuard([&forma] { delete forma.data(); });
        return forma->Executar();
    }
};

// Null while no TTrocaDialogos is alive. Each one saves the previous value and restores it, so
// nested swaps unwind in reverse order.
IDialogos* GSubstituto = nullptr;

} // namespace

QString TituloPadrao(TTipoAlerta tipo)
{
    switch (tipo) {
    case taSucesso:
        return QStringLiteral("Sucesso!");
    case taErro:
        return QStringLiteral("Ops...");
    case taAviso:
        return QStringLiteral("Atenção");
    case taInfo:
        return QStringLiteral("Informação");
    case taPergunta:
        return QStringLiteral("Tem certeza?");
    }
    // Reached only for a value not listed above, which gets an empty title.
    return QString();
}

QColor CorDoTipo(TTipoAlerta tipo)
{
    switch (tipo) {
    case taSucesso:
        return QColor(165, 220, 134);
    case taErro:
        return QColor(242, 116, 116);
    case taAviso:
        return QColor(248, 187, 134);
    case taInfo:
        return QColor(63, 195, 238);
    case taPergunta:
        return QColor(135, 173, 189);
    }
    return QColor();
}

IDialogos& DialogosAtuais()
{
    // Built on first use and kept for the rest of the program; a substitute, while set, takes its
    // place.
    static TDialogosSwal reais;
    return GSubstituto ? *GSubstituto : reais;
}

TTrocaDialogos::TTrocaDialogos(IDialogos& substituto)
    : FAnterior(GSubstituto)
{
    GSubstituto = &substituto;
}

TTrocaDialogos::~TTrocaDialogos()
{
    GSubstituto = FAnterior;
}

bool MostrarAlerta(
    TTipoAlerta tipo, const QString& titulo, const QString& texto, const QString& botaoOk, const QString& botaoCancelar)
{
    TDialogoPedido pedido;
    pedido.Tipo = tipo;
    // An empty title asks for the kind's default: a question then reads "Tem certeza?".
    pedido.Titulo = titulo.isEmpty() ? TituloPadrao(tipo) : titulo;
    pedido.Texto = texto;
    pedido.BotaoOk = botaoOk;
    pedido.BotaoCancelar = botaoCancelar;
    return DialogosAtuais().Mostrar(pedido);
}

void AlertaSucesso(const QString& texto, const QString& titulo)
{
    // An empty cancel text means a single button; these plain alerts ignore the result.
    MostrarAlerta(taSucesso, titulo, texto, QStringLiteral("OK"), QString());
}

void AlertaErro(const QString& texto, const QString& titulo)
{
    MostrarAlerta(taErro, titulo, texto, QStringLiteral("OK"), QString());
}

void AlertaAviso(const QString& texto, const QString& titulo)
{
    MostrarAlerta(taAviso, titulo, texto, QStringLiteral("OK"), QString());
}

void AlertaInfo(const QString& texto, const QString& titulo)
{
    MostrarAlerta(taInfo, titulo, texto, QStringLiteral("OK"), QString());
}

bool Confirmar(const QString& texto, const QString& titulo, const QString& botaoOk, const QString& botaoCancelar)
{
    // True only when the user accepts.
    return MostrarAlerta(taPergunta, titulo, texto, botaoOk, botaoCancelar);
}

// ---- TSwalBotao ----

TSwalBotao::TSwalBotao(QWidget* dono, QDialog::DialogCode resultado, const QColor& cor, const QString& texto)
    : QWidget(dono)
    , FCor(cor)
    , FResultado(resultado)
    , FTexto(texto)
{
    setObjectName(resultado == QDialog::Accepted ? QStringLiteral("btnOk") : QStringLiteral("btnCancelar"));
    setFont(Fonte(11, true));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    const int larguraTexto = QFontMetrics(font()).horizontalAdvance(texto);
    // The text plus 44 of padding, at least 96, plus 8 for the focus ring drawn around the face: a
    // 30-pixel text gives 96 + 8 = 104.
    resize(std::max(larguraTexto + 44, 96) + 8, AlturaBotao);
}

QColor TSwalBotao::CorDaFace() const
{
    // A press wins over hover: a held button shows at 80% brightness, hover alone at 90%.
    if (FApertado)
        return Escurecer(FCor, 0.8);
    if (FHover)
        return Escurecer(FCor, 0.9);
    return FCor;
}

void TSwalBotao::Clicar()
{
    emit Clicado();
}

void TSwalBotao::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    // White first, so the corners outside the rounded face match the dialog's background.
    pintor.fillRect(rect(), Qt::white);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    // The focus ring is a translucent rounded rect behind the face, 4 pixels larger on each side.
    if (hasFocus()) {
        pintor.setBrush(ComAlfa(FCor, 110));
        pintor.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), 9, 9);
    }
    pintor.setBrush(CorDaFace());
    pintor.drawRoundedRect(QRectF(4, 4, width() - 9, height() - 9), 6, 6);
    pintor.setPen(Qt::white);
    pintor.drawText(QRect(4, 4, width() - 8, height() - 8), Qt::AlignCenter | Qt::TextSingleLine, FTexto);
}

void TSwalBotao::enterEvent(QEnterEvent*)
{
    FHover = true;
    update();
}

void TSwalBotao::leaveEvent(QEvent*)
{
    FHover = false;
    // Dropping the press here means a press dragged out of the button never clicks, even if it is
    // released back inside.
    FApertado = false;
    update();
}

void TSwalBotao::mousePressEvent(QMouseEvent* evento)
{
    if (evento->button() != Qt::LeftButton)
        return;
    FApertado = true;
    // The focus follows the press, so Enter afterwards acts on the same button.
    setFocus(Qt::MouseFocusReason);
    update();
}

void TSwalBotao::mouseReleaseEvent(QMouseEvent* evento)
{
    if (evento->button() != Qt::LeftButton)
        return;
    // A click needs both the press and the release inside the button.
    const bool clicou = FApertado && rect().contains(evento->position().toPoint());
    FApertado = false;
    update();
    if (clicou)
        Clicar();
}

void TSwalBotao::focusInEvent(QFocusEvent* evento)
{
    QWidget::focusInEvent(evento);
    // Repainting makes the focus ring appear or disappear.
    update();
}

void TSwalBotao::focusOutEvent(QFocusEvent* evento)
{
    QWidget::focusOutEvent(evento);
    update();
}

// ---- TCamadaEscura ----

TCamadaEscura::TCamadaEscura(QWidget* janela)
    : QWidget(janela)
{
    setObjectName(QStringLiteral("pnlFundo"));
    // Covers the window's whole client area; the event filter keeps it covering that area after
    // each resize.
    setGeometry(janela->rect());
    janela->installEventFilter(this);
    // Put above the window's other children so that all of them are dimmed.
    raise();
    show();
}

void TCamadaEscura::DefinirOpacidade(int alfa)
{
    FAlfa = std::clamp(alfa, 0, 255);
    update();
}

void TCamadaEscura::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), QColor(0, 0, 0, FAlfa));
}

bool TCamadaEscura::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == parentWidget() && evento->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is not consumed; the window still handles it itself.
    return QWidget::eventFilter(objeto, evento);
}

// ---- TSwalForm ----

TSwalForm::TSwalForm(
    TTipoAlerta tipo, const QString& titulo, const QString& texto, const QString& botaoOk, const QString& botaoCancelar)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , FTipo(tipo)
{
    setWindowTitle(titulo);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);

    // A plain widget painted by this form's eventFilter, so the drawing can read the form's
    // animation state.
    FIcone = new QWidget(this);
    FIcone->setObjectName(QStringLiteral("pbIcone"));
    FIcone->setGeometry((LarguraDialogo - LadoIcone) / 2, TopoIcone, LadoIcone, LadoIcone);
    FIcone->installEventFilter(this);

    // The title starts 112 pixels below the icon's top, 16 under its 96-pixel square.
    QLabel* lblTitulo = NovoRotulo(this, titulo, Fonte(19, true), TopoIcone + 112);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    // bottom() is the last pixel row of the title, so + 1 is the first row below it and 10 more is
    // the gap.
    QLabel* lblMensagem = NovoRotulo(this, texto, Fonte(11, false), lblTitulo->geometry().bottom() + 1 + 10);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));

    FBotoes.push_back(new TSwalBotao(this, QDialog::Accepted, CorBotaoOk, botaoOk));
    // Without a cancel text only OK is shown, and the S and N keys in TratarTecla stay off.
    if (!botaoCancelar.isEmpty())
        FBotoes.push_back(new TSwalBotao(this, QDialog::Rejected, CorBotaoCancelar, botaoCancelar));

    // The row is the buttons plus one gap between each pair: buttons of 104 and 112 give 2 + 216 =
    // 218, so the row starts at (440 − 218) / 2 = 111.
    int larguraFila = EspacoEntreBotoes * (static_cast<int>(FBotoes.size()) - 1);
    for (TSwalBotao* botao : FBotoes)
        larguraFila += botao->width();
    const int topoFila = lblMensagem->geometry().bottom() + 1 + 26;
    int esquerda = (LarguraDialogo - larguraFila) / 2;
    for (TSwalBotao* botao : FBotoes) {
        botao->move(esquerda, topoFila);
        esquerda += botao->width() + EspacoEntreBotoes;
        // The buttons hold the focus, so their key presses go through TratarTecla before the
        // buttons see them.
        botao->installEventFilter(this);
        // done with the button's result ends exec with that result.
        connect(botao, &TSwalBotao::Clicado, this, [this, botao] { done(botao->Resultado()); });
    }
    for (size_t i = 1; i < FBotoes.size(); ++i)
        setTabOrder(FBotoes[i - 1], FBotoes[i]);
    // The dialog ends 26 pixels below the buttons, the same gap as above them.
    setFixedSize(LarguraDialogo, topoFila + AlturaBotao + 26);
    // The last button takes the focus: Cancel when there are two, so Enter alone does not confirm
    // a question; OK when it is alone.
    FBotoes.back()->setFocus();

    // Started in Preparar; Animar stops it when the icon animation ends.
    FTimer = new QTimer(this);
    FTimer->setInterval(15);
    connect(FTimer, &QTimer::timeout, this, [this] { Animar(FInicio.elapsed()); });
}

TSwalForm::~TSwalForm()
{
    // The shade is a child of the dimmed window, not of the form, so it is removed here; through
    // the QPointer this does nothing if that window already destroyed it.
    delete FFundo.data();
}

bool TSwalForm::Executar()
{
    // Preparar must run before exec, so the placement, the shade and the animation all start with
    // the dialog.
    Preparar();
    return exec() == QDialog::Accepted;
}

void TSwalForm::Preparar()
{
    QWidget* ativa = QApplication::activeWindow();
    QRect area;
    // Only a visible, not minimized window is dimmed and used for centring; otherwise the dialog
    // centres on a screen.
    if (ativa && ativa != this && ativa->isVisible() && !ativa->isMinimized()) {
        FFundo = new TCamadaEscura(ativa);
        area = ativa->frameGeometry();
        // Keeping the same flags leaves the form a frameless dialog, now a child of that window
        // and destroyed with it, which is why Mostrar holds it in a QPointer.
        setParent(ativa, windowFlags()); // stays above the window it dims
    } else {
        QScreen* tela = ativa ? ativa->screen() : QGuiApplication::primaryScreen();
        // With no screen known, the area is the dialog's own size at the origin, which places it
        // at 0,0.
        area = tela ? tela->availableGeometry() : QRect(0, 0, width(), height());
    }
    // Centred in the area: a 440-wide dialog in a 1280-wide window at x 0 lands at x 420.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    TocarSom();
    // The dialog starts invisible and the first ticks fade it in.
    setWindowOpacity(0.0);
    FInicio.start();
    FTimer->start();
}

void TSwalForm::Animar(qint64 decorridoMs)
{
    const float e = static_cast<float>(decorridoMs);
    // At 400 ms FProgresso is 0.5, while the fade, complete at 160 ms, is already 1.
    FProgresso = Limitar(e / DuracaoAnimacaoMs);
    const float surgimento = Limitar(e / DuracaoSurgimentoMs);
    setWindowOpacity(std::round(255.0f * surgimento) / 255.0);
    if (FFundo)
        FFundo->DefinirOpacidade(static_cast<int>(std::lround(OpacidadeMaximaFundo * surgimento)));
    FIcone->update();
    // The timer stops once the icon animation is done; the fade finished earlier.
    if (FProgresso >= 1.0f)
        FTimer->stop();
}

bool TSwalForm::Animando() const
{
    return FTimer->isActive();
}

void TSwalForm::TocarSom() const
{
    // Every kind except success beeps.
    if (FTipo != taSucesso)
        QApplication::beep();
}

void TSwalForm::paintEvent(QPaintEvent* evento)
{
    QDialog::paintEvent(evento);
    QPainter pintor(this);
    pintor.setPen(CorBorda);
    pintor.setBrush(Qt::NoBrush);
    // A one-pixel border, since the frameless window draws none of its own.
    pintor.drawRect(0, 0, width() - 1, height() - 1);
}

bool TSwalForm::event(QEvent* evento)
{
    // Tab and the arrows are ours before Qt's own focus chain sees them.
    if (evento->type() == QEvent::KeyPress && TratarTecla(static_cast<QKeyEvent*>(evento)))
        return true;
    return QDialog::event(evento);
}

bool TSwalForm::eventFilter(QObject* objeto, QEvent* evento)
{
    // Painting the icon here replaces the widget's own painting entirely.
    if (objeto == FIcone && evento->type() == QEvent::Paint) {
        QPainter pintor(FIcone);
        DesenharIcone(pintor);
        return true;
    }
    // Key presses made while a button has the focus arrive here.
    if (evento->type() == QEvent::KeyPress && TratarTecla(static_cast<QKeyEvent*>(evento)))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

bool TSwalForm::TratarTecla(QKeyEvent* evento)
{
    // Shift together with Right or Down steps back, just as it does with Tab.
    const bool shift = evento->modifiers() & Qt::ShiftModifier;
    switch (evento->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Right:
    case Qt::Key_Down:
        MoverFoco(shift ? -1 : 1);
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up:
        MoverFoco(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // Enter and Space press the focused button; with the focus elsewhere they are still
        // consumed and do nothing.
        const auto foco = std::find(FBotoes.begin(), FBotoes.end(), focusWidget());
        if (foco != FBotoes.end())
            (*foco)->Clicar();
        return true;
    }
    case Qt::Key_Escape:
        // Escape always rejects, even when OK is the only button.
        done(QDialog::Rejected);
        return true;
    default:
        break;
    }
    // With two buttons, S accepts and N rejects. Any other key that yields text is swallowed; keys
    // such as Shift give empty text and pass on.
    if (FBotoes.size() == 2) {
        const QString letra = evento->text().toUpper();
        if (letra == QLatin1String("S"))
            done(QDialog::Accepted);
        else if (letra == QLatin1String("N"))
            done(QDialog::Rejected);
        return !letra.isEmpty();
    }
    // With a single button, the remaining keys go on to Qt.
    return false;
}

void TSwalForm::MoverFoco(int passo)
{
    const auto foco = std::find(FBotoes.begin(), FBotoes.end(), focusWidget());
    // With no button focused, any step focuses the first one.
    if (foco == FBotoes.end()) {
        FBotoes.front()->setFocus(Qt::TabFocusReason);
        return;
    }
    const int total = static_cast<int>(FBotoes.size());
    const int atual = static_cast<int>(foco - FBotoes.begin());
    // Adding total first keeps the index non-negative: from button 0 a step of −1 gives (0 − 1 +
    // 2) % 2 = 1.
    FBotoes[(atual + passo + total) % total]->setFocus(Qt::TabFocusReason);
}

void TSwalForm::DesenharIcone(QPainter& pintor) const
{
    const float p = FProgresso;
    const QColor cor = CorDoTipo(FTipo);
    // In the icon's own coordinates: a 76-pixel circle with a 10-pixel margin, centred at 48.
    const QRectF anel(10, 10, 76, 76);
    const QPointF centro(48, 48);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(Qt::NoBrush);
    QPen caneta(cor, 4, Qt::SolidLine, Qt::RoundCap);

    switch (FTipo) {
    case taSucesso: {
        caneta.setColor(ComAlfa(cor, 70));
        pintor.setPen(caneta);
        pintor.drawEllipse(anel);
        // The ring is swept during the first 45% of the animation.
        const float varredura = 360.0f * EaseOutCubic(Limitar(p / 0.45f));
        caneta.setColor(cor);
        pintor.setPen(caneta);
        // Qt counts angles counter-clockwise: 135° clockwise is -135°, a clockwise sweep negative.
        if (varredura > 0.0f)
            pintor.drawArc(anel, -135 * 16, -static_cast<int>(std::lround(varredura * 16)));
        caneta.setWidth(5);
        pintor.setPen(caneta);
        // The check starts at 40% and overlaps the ring. s runs from 0 to 44: its first 14 draw
        // the short stroke and the next 30 the long one, so the long stroke starts only once the
        // short one is complete.
        const float s = 44.0f * EaseOutCubic(Limitar((p - 0.4f) / 0.45f));
        TracoParcial(pintor, QPointF(29, 49), QPointF(41, 61), Limitar(s / 14.0f));
        TracoParcial(pintor, QPointF(41, 61), QPointF(67, 35), Limitar((s - 14.0f) / 30.0f));
        break;
    }
    case taErro: {
        // The icon pops in with an overshoot during the first 45%; the cross strokes then grow out
        // of the centre between 35% and 75%.
        EscalarEmTornoDoCentro(pintor, EaseOutBack(Limitar(p / 0.45f)));
        pintor.setPen(caneta);
        pintor.drawEllipse(anel);
        caneta.setWidth(5);
        pintor.setPen(caneta);
        const float fracao = EaseOutCubic(Limitar((p - 0.35f) / 0.4f));
        // Four half-strokes from the centre make the two diagonals of the cross.
        for (QPointF ponta : {QPointF(33, 33), QPointF(63, 63), QPointF(63, 33), QPointF(33, 63)})
            TracoParcial(pintor, centro, ponta, fracao);
        break;
    }
    case taAviso:
    case taInfo:
    case taPergunta: {
        // These kinds pop in over the first half of the animation, while the glyph fades in
        // between 15% and 50%.
        EscalarEmTornoDoCentro(pintor, EaseOutBack(Limitar(2.0f * p)));
        pintor.setPen(caneta);
        pintor.drawEllipse(anel);
        QFont fonte(QStringLiteral("Segoe UI"));
        fonte.setPixelSize(44);
        fonte.setBold(true);
        pintor.setFont(fonte);
        pintor.setPen(ComAlfa(cor, static_cast<int>(std::lround(255.0f * Limitar((p - 0.15f) / 0.35f)))));
        const QString glifo = FTipo == taAviso ? QStringLiteral("!")
            : FTipo == taInfo                  ? QStringLiteral("i")
                                               : QStringLiteral("?");
        pintor.drawText(QRect(0, 2, LadoIcone, LadoIcone), Qt::AlignCenter, glifo);
        break;
    }
    }
}
