/*
 * Runs the companion-app screen. The constructor builds the download tab for every user, and the
 * key and phone tabs only for administrators; for other users those widgets stay null, so
 * AtualizarBotoes returns early when FAdmin is false. An administrator's first show calls
 * Carregar, and its first successful result starts the timer behind AtualizarEmSilencio. Server
 * calls go through Executar with a completion callback. Carregar and Agir mark the screen busy,
 * while a silent refresh uses FAtualizando and compares FGeracao so its result is dropped if a
 * user action started after it. Results reach the widgets through AplicarPainel and
 * PreencherLista.
 */
#include "uCelular.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Rvx.Dialogs.h"
#include "Rvx.GridOrdem.h"
#include "Rvx.Imagens.h"
#include "Rvx.Session.h"

namespace {

// Side in pixels of both QR images, used for rendering the bitmap and for fixing the label size.
constexpr int LadoQr = 260;
// Milliseconds between silent refreshes of the phone list.
constexpr int IntervaloAtualizacao = 5000;

const QString Aspas = QStringLiteral("\"");
// CRLF blank line that separates paragraphs in the instruction texts and the confirmation
// questions.
const QString LinhaVazia = QStringLiteral("\r\n\r\n");

QString EntreAspas(const QString& texto)
{
    return Aspas + texto + Aspas;
}

QString InstrucoesDownload()
{
    return QStringLiteral("2. Toque no link e baixe o arquivo Ruvexo.apk.") + LinhaVazia
        + QStringLiteral("3. Abra o arquivo. Se o Android pedir, permita ")
        + EntreAspas(QStringLiteral("instalar apps desconhecidos")) + QStringLiteral(" para o navegador.") + LinhaVazia
        + QStringLiteral("4. Abra o app e use a aba ") + EntreAspas(QStringLiteral("Ativar celular"))
        + QStringLiteral(".");
}

QString InstrucoesAtivacao()
{
    return QStringLiteral("No app, toque em ") + EntreAspas(QStringLiteral("Escanear QR"))
        + QStringLiteral(" e aponte para o código ao lado, ou digite a chave.") + LinhaVazia
        + QStringLiteral("O celular NÃO entra só com a chave: ele aparece na aba ")
        + EntreAspas(QStringLiteral("Celulares")) + QStringLiteral(" e você aceita ou recusa.") + LinhaVazia
        + QStringLiteral("Gerar nova chave cancela os pedidos que estão aguardando. Celulares já liberados continuam.");
}

void DesenharQr(QLabel* imagem, const QString& texto)
{
    imagem->setPixmap(QPixmap::fromImage(QrParaBitmap(texto, LadoQr)));
}

QString Momento(const QDateTime& quando)
{
    // An invalid time is shown as "-", for example a phone that has no last access yet.
    return quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("-");
}

// A null name leaves the object name unset; Negrito relies on this for labels that need no name.
QLabel* Rotulo(QWidget* dono, const char* nome, const QString& texto = {})
{
    auto* rotulo = new QLabel(texto, dono);
    if (nome)
        rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setWordWrap(true);
    return rotulo;
}

QLabel* Negrito(QWidget* dono, const QString& texto)
{
    QLabel* rotulo = Rotulo(dono, nullptr, texto);
    rotulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return rotulo;
}

QLabel* Vermelho(QWidget* dono, const char* nome, const QString& texto = {})
{
    QLabel* rotulo = Rotulo(dono, nome, texto);
    rotulo->setStyleSheet(QStringLiteral("color: #C02020;"));
    return rotulo;
}

QLabel* ImagemQr(QWidget* dono, const char* nome)
{
    auto* imagem = new QLabel(dono);
    imagem->setObjectName(QString::fromLatin1(nome));
    imagem->setFixedSize(LadoQr, LadoQr);
    imagem->setAlignment(Qt::AlignCenter);
    return imagem;
}

} // namespace

// Inserts a hyphen before every 4th character after the first, e.g. "ABCDEFGHIJ" becomes
// "ABCD-EFGH-IJ" and "ABCDEFGH" becomes "ABCD-EFGH" with no trailing hyphen. An empty key gives an
// empty string.
QString ChaveEmGrupos(const QString& chave)
{
    QString agrupada;
    for (int i = 0; i < chave.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            agrupada += QLatin1Char('-');
        agrupada += chave.at(i);
    }
    return agrupada;
}

TfrmCelular::TfrmCelular(QWidget* dono)
    : TTela(dono, QStringLiteral("Tarvola - APK Celular"))
    , FAdmin(Sessao().EhAdmin())
{
    resize(680, 560);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("App no celular"),
        QStringLiteral("Baixe o app, ative com a chave da empresa e libere cada celular aqui")));

    pcAbas = new QTabWidget(this);
    pcAbas->setObjectName(QStringLiteral("pcAbas"));
    pcAbas->addTab(MontarAbaBaixar(FAdmin), QStringLiteral("Baixar o app"));
    if (FAdmin) {
        pcAbas->addTab(MontarAbaAtivar(), QStringLiteral("Ativar celular"));
        pcAbas->addTab(MontarAbaCelulares(), QStringLiteral("Celulares"));
    }
    // Opens on the download tab even for administrators; silent refreshes are skipped while that
    // tab is current.
    pcAbas->setCurrentWidget(tsBaixar);
    raiz->addWidget(pcAbas, 1);

    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar"), TPapelBotao::Cancelar);
    auto* rodape = LinhaDeBotoes({btnFechar});
    rodape->setContentsMargins(8, 0, 8, 0);
    raiz->addLayout(rodape);

    tmrAtualizar = new QTimer(this);
    tmrAtualizar->setObjectName(QStringLiteral("tmrAtualizar"));
    tmrAtualizar->setInterval(IntervaloAtualizacao);
    connect(tmrAtualizar, &QTimer::timeout, this, &TfrmCelular::AtualizarEmSilencio);
    // Runs before any load, so for an administrator every action button starts disabled: there is
    // no key, no selection and FCarregou is false.
    AtualizarBotoes();
}

TfrmCelular::~TfrmCelular()
{
    // Stops the timer first so no tick calls AtualizarEmSilencio while the screen is being torn
    // down.
    tmrAtualizar->stop();
}

QWidget* TfrmCelular::MontarAbaBaixar(bool admin)
{
    tsBaixar = new QWidget(this);
    tsBaixar->setObjectName(QStringLiteral("tsBaixar"));
    imgApk = ImagemQr(tsBaixar, "imgApk");
    // Shows the default address until AplicarPainel receives a download address from the server.
    DesenharQr(imgApk, QString::fromLatin1(EnderecoApkPadrao));
    auto* texto = new QVBoxLayout;
    texto->addWidget(Negrito(tsBaixar, QStringLiteral("1. Aponte a câmera do celular (Android) para o QR ao lado.")));
    texto->addWidget(Rotulo(tsBaixar, "lblInstrucoesApk", InstrucoesDownload()));
    lblApkUrl = Rotulo(tsBaixar, "lblApkUrl", QStringLiteral("Link: ") + QString::fromLatin1(EnderecoApkPadrao));
    lblApkUrl->setStyleSheet(QStringLiteral("color: grey;"));
    lblApkUrl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texto->addWidget(lblApkUrl);
    if (!admin)
        texto->addWidget(Vermelho(tsBaixar, "lblSoAdmin",
            QStringLiteral("A chave para ativar o celular e a liberação dos aparelhos ficam com o administrador da "
                           "empresa.")));
    texto->addStretch();
    auto* linha = new QHBoxLayout(tsBaixar);
    linha->addWidget(imgApk, 0, Qt::AlignTop);
    linha->addLayout(texto, 1);
    return tsBaixar;
}

QWidget* TfrmCelular::MontarAbaAtivar()
{
    tsAtivar = new QWidget(this);
    tsAtivar->setObjectName(QStringLiteral("tsAtivar"));
    imgChave = ImagemQr(tsAtivar, "imgChave");
    // Placeholder text, replaced by the grouped key on the first panel whose key differs from the
    // empty FChave.
    lblChave = Rotulo(tsAtivar, "lblChave", QStringLiteral("..."));
    lblChave->setStyleSheet(
        QStringLiteral("font-family: monospace; font-size: 20pt; font-weight: bold; color: #1F2D3D;"));
    lblChave->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnCopiar = CriarBotao("btnCopiar", QStringLiteral("Copiar chave"));
    btnNovaChave = CriarBotao("btnNovaChave", QStringLiteral("Gerar nova chave"));
    connect(btnCopiar, &QPushButton::clicked, this, &TfrmCelular::CopiarChave);
    connect(btnNovaChave, &QPushButton::clicked, this, &TfrmCelular::GerarNovaChave);
    lblAtivarMsg = Vermelho(tsAtivar, "lblAtivarMsg");

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnCopiar);
    botoes->addWidget(btnNovaChave);
    botoes->addStretch();
    auto* texto = new QVBoxLayout;
    texto->addWidget(Negrito(tsAtivar, QStringLiteral("Chave do celular desta empresa")));
    texto->addWidget(lblChave);
    texto->addLayout(botoes);
    texto->addWidget(Rotulo(tsAtivar, "lblInstrucoesAtivar", InstrucoesAtivacao()));
    texto->addWidget(lblAtivarMsg);
    texto->addStretch();
    auto* linha = new QHBoxLayout(tsAtivar);
    linha->addWidget(imgChave, 0, Qt::AlignTop);
    linha->addLayout(texto, 1);
    return tsAtivar;
}

QWidget* TfrmCelular::MontarAbaCelulares()
{
    tsCelulares = new QWidget(this);
    tsCelulares->setObjectName(QStringLiteral("tsCelulares"));
    lvCel = new QTreeWidget(tsCelulares);
    lvCel->setObjectName(QStringLiteral("lvCel"));
    lvCel->setRootIsDecorated(false);
    lvCel->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCel->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCel->setHeaderLabels({QStringLiteral("Celular"), QStringLiteral("Situação"), QStringLiteral("Pediu em"),
        QStringLiteral("Último acesso"), QStringLiteral("Decidido por")});
    lvCel->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(lvCel, &QTreeWidget::itemSelectionChanged, this, &TfrmCelular::AtualizarBotoes);

    btnAceitar = CriarBotao("btnAceitar", QStringLiteral("Aceitar"));
    btnRecusar = CriarBotao("btnRecusar", QStringLiteral("Recusar"));
    btnBloquear = CriarBotao("btnBloquear", QStringLiteral("Bloquear"));
    btnAtualizar = CriarBotao("btnAtualizar", QStringLiteral("Atualizar"));
    // All three buttons share Decidir, which tells them apart by comparing the button pointer.
    for (QPushButton* botao : {btnAceitar, btnRecusar, btnBloquear})
        connect(botao, &QPushButton::clicked, this, [this, botao] { Decidir(botao); });
    connect(btnAtualizar, &QPushButton::clicked, this, &TfrmCelular::Carregar);
    lblMsg = Vermelho(tsCelulares, "lblMsg");

    auto* botoes = new QHBoxLayout;
    for (QPushButton* botao : {btnAceitar, btnRecusar, btnBloquear})
        botoes->addWidget(botao);
    botoes->addStretch();
    botoes->addWidget(btnAtualizar);
    auto* coluna = new QVBoxLayout(tsCelulares);
    coluna->addWidget(lvCel, 1);
    coluna->addLayout(botoes);
    coluna->addWidget(lblMsg);
    return tsCelulares;
}

void TfrmCelular::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // Loads only on the first show; later shows rely on the timer and the Atualizar button.
    if (FMostrou)
        return;
    FMostrou = true;
    if (FAdmin)
        Carregar();
}

void TfrmCelular::MostrarMsg(const QString& texto)
{
    if (lblMsg)
        lblMsg->setText(texto);
    if (lblAtivarMsg)
        lblAtivarMsg->setText(texto);
}

// Marks the screen busy and bumps FGeracao, so a silent refresh already in flight discards its
// result. An expired session closes the screen with mrAbortar, and a failure shows the server's
// message and re-enables the buttons. Only on success is concluido called; it does not re-enable
// the buttons itself, but both callers' concluido run PreencherLista, which ends with
// AtualizarBotoes.
template <class Trabalho, class Concluido>
void TfrmCelular::Agir(const QString& aviso, Trabalho trabalho, Concluido concluido)
{
    // Entering the busy state before AtualizarBotoes is what makes that call disable the buttons
    // while the action runs.
    EntrarOcupado(nullptr, QString());
    ++FGeracao;
    AtualizarBotoes();
    MostrarMsg(aviso);
    Executar(std::move(trabalho), [this, concluido = std::move(concluido)](const TResultadoCelular& r) {
        SairOcupado();
        if (r.SessaoExpirada) {
            done(mrAbortar);
            return;
        }
        if (!r.Ok) {
            MostrarMsg(r.Mensagem);
            AtualizarBotoes();
            return;
        }
        concluido(r);
    });
}

void TfrmCelular::Carregar()
{
    // Skips while an action or a silent refresh is running, so two panel requests never overlap
    // from here.
    if (Ocupado() || FAtualizando)
        return;
    EntrarOcupado(nullptr, QString());
    AtualizarBotoes();
    MostrarMsg(QStringLiteral("Carregando..."));
    Executar([] { return TCelularService::Painel(); },
        [this](const TResultadoCelular& r) {
            SairOcupado();
            if (r.SessaoExpirada) {
                done(mrAbortar);
                return;
            }
            if (!r.Ok) {
                MostrarMsg(r.Mensagem);
                AtualizarBotoes();
                return;
            }
            // Clears the "Carregando..." notice, along with any earlier error.
            MostrarMsg(QString());
            AplicarPainel(r);
            PreencherLista(r.Lista);
            FCarregou = true;
            // QTimer::start restarts a running timer, so a manual Atualizar also resets the
            // countdown to the next silent tick.
            tmrAtualizar->start();
            AtualizarBotoes();
        });
}

void TfrmCelular::AtualizarEmSilencio()
{
    // FAdmin is checked because the method is public and the key and phone widgets exist only for
    // administrators. Hidden screens and the download tab are skipped so only visible admin tabs
    // trigger server calls.
    if (!FAdmin || Ocupado() || FAtualizando || !isVisible() || pcAbas->currentWidget() == tsBaixar)
        return;
    FAtualizando = true;
    // Example: if FGeracao is 3 here and the user accepts a phone before this result arrives, Agir
    // makes it 4 and this refresh's result is dropped.
    const int geracao = FGeracao;
    Executar([] { return TCelularService::Painel(); },
        [this, geracao](const TResultadoCelular& r) {
            // Reset before the discard checks, so a dropped result still lets the next tick run.
            FAtualizando = false;
            if (Ocupado() || geracao != FGeracao)
                return; // an action overtook this refresh: its outcome is newer
            if (r.SessaoExpirada) {
                done(mrAbortar);
                return;
            }
            // A failed background refresh shows nothing; the next tick simply tries again.
            if (!r.Ok)
                return;
            AplicarPainel(r);
            PreencherLista(r.Lista);
            AtualizarBotoes();
        });
}

void TfrmCelular::AplicarPainel(const TResultadoCelular& r)
{
    // Only the key is compared: with an unchanged key, the method returns before touching either
    // QR code or the link label.
    if (r.Chave == FChave)
        return;
    FChave = r.Chave;
    lblChave->setText(ChaveEmGrupos(FChave));
    DesenharQr(imgChave, r.Qr);
    // An empty address from the server falls back to the default one.
    const QString endereco = r.DownloadUrl.isEmpty() ? QString::fromLatin1(EnderecoApkPadrao) : r.DownloadUrl;
    DesenharQr(imgApk, endereco);
    // Written whole each time, so a new key does not repeat the note.
    lblApkUrl->setText(QStringLiteral("Link: ") + endereco
        + (r.DownloadDisponivel ? QString() : QStringLiteral("  (app ainda não publicado - fale com o suporte)")));
}

void TfrmCelular::PreencherLista(const std::vector<TCelular>& lista)
{
    // The selected id is saved before FLista is replaced, because Selecionado returns a pointer
    // into FLista. The row is then reselected by Id, not by position.
    const TCelular* antes = Selecionado();
    const int idSelecionado = antes ? antes->Id : 0;
    FLista = lista;
    lvCel->clear();
    int aguardando = 0;
    for (size_t i = 0; i < FLista.size(); ++i) {
        const TCelular& c = FLista[i];
        const bool liberado = c.Status == TCelularStatus::csAprovado;
        auto* item = new QTreeWidgetItem(lvCel,
            {c.Modelo, TextoDoStatus(c.Status), Momento(c.PedidoEm),
                liberado ? Momento(c.UltimoUso) : QStringLiteral("-"), c.ResolvidoPor});
        // The FLista index is kept in the item itself, so Selecionado finds the right phone
        // whatever order ReordenarLista leaves the rows in.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        if (c.Id == idSelecionado)
            item->setSelected(true);
        if (c.Status == TCelularStatus::csPendente)
            ++aguardando;
    }
    ReordenarLista(lvCel);
    pcAbas->setTabText(pcAbas->indexOf(tsCelulares),
        aguardando > 0 ? QStringLiteral("Celulares (%1 aguardando)").arg(aguardando) : QStringLiteral("Celulares"));
    // When the earlier selection was not found and some phone is pending, the first row in the
    // current order is selected.
    if (lvCel->selectedItems().isEmpty() && aguardando > 0)
        lvCel->topLevelItem(0)->setSelected(true);
    // The pending notice goes only to the key tab, where the list itself is not visible.
    if (aguardando > 0 && pcAbas->currentWidget() == tsAtivar)
        MostrarMsg(QStringLiteral("Tem celular aguardando: veja na aba ") + EntreAspas(QStringLiteral("Celulares"))
            + QStringLiteral("."));
    AtualizarBotoes();
}

const TCelular* TfrmCelular::Selecionado() const
{
    if (!lvCel)
        return nullptr;
    const auto itens = lvCel->selectedItems();
    if (itens.isEmpty())
        return nullptr;
    const int indice = itens.first()->data(0, Qt::UserRole).toInt();
    // An index outside FLista gives null instead of a dangling pointer.
    return indice >= 0 && indice < static_cast<int>(FLista.size()) ? &FLista[size_t(indice)] : nullptr;
}

void TfrmCelular::AtualizarBotoes()
{
    if (!FAdmin)
        return;
    const bool livre = !Ocupado();
    btnAtualizar->setEnabled(livre);
    btnCopiar->setEnabled(livre && !FChave.isEmpty());
    btnNovaChave->setEnabled(livre && FCarregou);
    // While busy no phone counts as selected, so all three decision buttons are disabled.
    const TCelular* c = livre ? Selecionado() : nullptr;
    // Accept is enabled for every status except approved, so a blocked phone can be accepted
    // again. Refuse is enabled only for pending phones, and block only for approved ones.
    btnAceitar->setEnabled(c && c->Status != TCelularStatus::csAprovado);
    btnRecusar->setEnabled(c && c->Status == TCelularStatus::csPendente);
    btnBloquear->setEnabled(c && c->Status == TCelularStatus::csAprovado);
}

void TfrmCelular::CopiarChave()
{
    // Copies the grouped form, the same text the key label shows.
    QGuiApplication::clipboard()->setText(ChaveEmGrupos(FChave));
    MostrarMsg(QStringLiteral("Chave copiada."));
}

void TfrmCelular::GerarNovaChave()
{
    // Checked before the confirmation, so no question is asked while another request runs.
    if (Ocupado())
        return;
    if (!Confirmar(QStringLiteral("Gerar uma nova chave?") + LinhaVazia
            + QStringLiteral("A chave atual para de funcionar e os pedidos que estão aguardando são cancelados. Os "
                             "celulares já liberados continuam funcionando.")))
        return;
    Agir(
        QStringLiteral("Gerando nova chave..."), [] { return TCelularService::TrocarChave(); },
        [this](const TResultadoCelular& r) {
            // A new key differs from FChave, so AplicarPainel redraws the key, its QR code and the
            // link label.
            AplicarPainel(r);
            PreencherLista(r.Lista);
            MostrarMsg(QStringLiteral("Nova chave gerada. A anterior não vale mais."));
        });
}

void TfrmCelular::Decidir(QPushButton* botao)
{
    if (Ocupado())
        return;
    const TCelular* c = Selecionado();
    if (!c) {
        MostrarMsg(QStringLiteral("Escolha o celular na lista."));
        return;
    }
    // The model and id are copied out because c points into FLista, which PreencherLista replaces;
    // after the confirmation only these copies are used.
    const QString modelo = EntreAspas(c->Modelo);
    const int32_t id = c->Id;
    QString pergunta;
    QString depois;
    // All three service calls share this signature, so one pointer picks the action and the
    // request is built the same way for each.
    TResultadoCelular (*acao)(int32_t) = nullptr;
    if (botao == btnAceitar) {
        pergunta = QStringLiteral("Liberar o celular ") + modelo + QStringLiteral("?") + LinhaVazia
            + QStringLiteral("Ele vai poder dar entrada, saída e operar o caixa com o login de um usuário da empresa.");
        depois = QStringLiteral("Celular liberado. No app, ele entra sozinho em alguns segundos.");
        acao = &TCelularService::Aprovar;
    } else if (botao == btnRecusar) {
        pergunta = QStringLiteral("Recusar o celular ") + modelo + QStringLiteral("?");
        depois = QStringLiteral("Pedido recusado.");
        acao = &TCelularService::Recusar;
    } else {
        pergunta = QStringLiteral("Bloquear o celular ") + modelo + QStringLiteral("?") + LinhaVazia
            + QStringLiteral("Ele perde o acesso na hora. Para voltar, é só aceitar de novo.");
        depois = QStringLiteral("Celular bloqueado.");
        acao = &TCelularService::Revogar;
    }
    if (!Confirmar(pergunta))
        return;
    Agir(
        QString(), [acao, id] { return acao(id); },
        [this, depois](const TResultadoCelular& r) {
            // A decision result refreshes only the list; the key and the QR codes are left as they
            // are.
            PreencherLista(r.Lista);
            MostrarMsg(depois);
        });
}
