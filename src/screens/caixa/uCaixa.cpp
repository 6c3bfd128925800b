/*
 * Cash drawer screen. Mostrar shows either a closed panel with a field for the opening float, or
 * an open panel with a summary and a grid of movements, depending on the latest TCaixaInfo. Every
 * server call goes through Rodar, which ignores a new call while one is running, locks the action
 * widgets, and on success runs a follow-up that mostly ends in Recarregar. Opening, withdrawals,
 * supplies and closing take an idempotency key from FChave, tied to a signature of the write.
 * Closing shows the difference, prints the closing receipt according to the server's policy, and
 * enables its reprint.
 */
#include "uCaixa.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"
#include "Rvx.Imprimir.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "uCaixaAviso.h"
#include "uCaixaGrade.h"
#include "uCaixaHistorico.h"
#include "uCaixaValor.h"
#include "uEscolherCupom.h"

namespace {

namespace CampoMov {
const QString Hora = QStringLiteral("Hora");
const QString Tipo = QStringLiteral("Tipo");
const QString Descricao = QStringLiteral("Descricao");
const QString Valor = QStringLiteral("Valor");
const QString Natureza = QStringLiteral("Natureza");
} // namespace CampoMov

// Grid columns. The last one holds the natureza that the row colour is chosen from and has no
// caption.
QList<TCampo> CamposMovimento()
{
    return {{CampoMov::Hora, TTipoCampo::Texto, 8, QStringLiteral("Hora"), 8},
        {CampoMov::Tipo, TTipoCampo::Texto, 12, QStringLiteral("Tipo"), 12},
        {CampoMov::Descricao, TTipoCampo::Texto, 160, QStringLiteral("Descrição"), 30},
        {CampoMov::Valor, TTipoCampo::Texto, 16, QStringLiteral("Valor"), 14},
        {CampoMov::Natureza, TTipoCampo::Texto, 20, QString(), 0, false}};
}

// Any other natureza yields a default-constructed QColor.
QColor CorDoMovimento(const QString& natureza)
{
    if (natureza == QLatin1String("entrada"))
        return QColor(QString::fromLatin1(CorEntrada));
    if (natureza == QLatin1String("suprimento"))
        return QColor(QString::fromLatin1(CorSuprimento));
    if (natureza == QLatin1String("sangria"))
        return QColor(QString::fromLatin1(CorSangria));
    return {};
}

// One summary line: the label left in 14 columns, the amount right in 14.
QString LinhaResumo(const QString& rotulo, double valor)
{
    // Padding only: a label or amount longer than 14 characters is not cut, and it pushes the rest
    // of the line to the right.
    return rotulo.leftJustified(14) + FormatarMoeda(valor).rightJustified(14);
}

// Per-form totals follow Entradas, indented by two spaces; Saídas appears only when positive; the
// expected cash goes last, after a blank line.
QString TextoResumo(const TCaixaInfo& c)
{
    QStringList linhas{
        LinhaResumo(QStringLiteral("Abertura"), c.Abertura), LinhaResumo(QStringLiteral("Entradas"), c.Entradas)};
    for (const TCaixaForma& forma : c.PorForma)
        linhas << LinhaResumo(QStringLiteral("  ") + forma.Forma, forma.Total);
    linhas << LinhaResumo(QStringLiteral("Suprimentos"), c.Suprimentos)
           << LinhaResumo(QStringLiteral("Sangrias"), c.Sangrias);
    if (c.Saidas > 0)
        linhas << LinhaResumo(QStringLiteral("Saídas"), c.Saidas);
    linhas << QString() << QStringLiteral("ESPERADO EM DINHEIRO") << FormatarMoeda(c.EsperadoDinheiro);
    return linhas.join(QLatin1Char('\n'));
}

// A difference under half a cent counts as none, so rounding never reports a 0,00 surplus or
// shortage.
bool SemDiferenca(double diferenca)
{
    return std::abs(diferenca) < 0.005;
}

QString TextoFechamento(const TCaixaInfo& c)
{
    QString texto = QStringLiteral("Caixa fechado.\r\n\r\nEsperado: %1\r\nContado:  %2\r\n")
                        .arg(FormatarMoeda(c.Calculado), FormatarMoeda(c.Informado));
    if (SemDiferenca(c.Diferenca))
        texto += QStringLiteral("Sem diferença.");
    else if (c.Diferenca > 0)
        texto += QStringLiteral("SOBRA de ") + FormatarMoeda(c.Diferenca);
    else
        texto += QStringLiteral("FALTA de ") + FormatarMoeda(std::abs(c.Diferenca));
    return texto;
}

// What a write is, for reusing its idempotency key only on a retry of that same write.
QString Assinatura(const QString& operacao, int32_t id, double valor, const QString& texto)
{
    // The amount is in whole cents, so 12.5 gives 1250 and the signature "abrir|0|1250|". Two
    // writes with the same operation, id, amount and text share a signature.
    return QStringLiteral("%1|%2|%3|%4").arg(operacao).arg(id).arg(std::llround(valor * 100)).arg(texto);
}

// The title is lowercased into the button and the message; for "Sangria" they read "Confirmar
// sangria" and "Informe o motivo da sangria.".
TPedidoValor PedidoMovimento(
    const QString& titulo, const QString& subtitulo, const QString& rotuloDescricao, bool descricaoObrigatoria)
{
    TPedidoValor p;
    p.Titulo = titulo;
    p.Subtitulo = subtitulo;
    p.RotuloValor = QStringLiteral("Valor (em dinheiro)");
    p.RotuloDescricao = rotuloDescricao;
    p.TextoBotao = QStringLiteral("Confirmar ") + titulo.toLower();
    p.ValorMaiorQueZero = true;
    p.DescricaoObrigatoria = descricaoObrigatoria;
    p.MsgDescricao = QStringLiteral("Informe o motivo da ") + titulo.toLower() + QLatin1Char('.');
    return p;
}

// What the float field shows until the cashier types the amount counted into the drawer.
const QString AberturaInicial = QStringLiteral("0,00");

// Named frame, so style sheets can target it by object name.
QFrame* Painel(QWidget* dono, const char* nome)
{
    auto* painel = new QFrame(dono);
    painel->setObjectName(QString::fromLatin1(nome));
    return painel;
}

} // namespace

// Both panels start hidden; Mostrar shows one of them after the first load. The buttons are added
// last, so they sit below the panels.
TfrmCaixa::TfrmCaixa(QWidget* dono)
    : TTela(dono)
{
    setFixedSize(820, 560);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Caixa"), QString(), "lblNome", "lblStatus", "26px"));
    lblStatus = Subtitulo();
    MontarFechado();
    MontarAberto();
    raiz->addWidget(pnlFechado, 1);
    raiz->addWidget(pnlAberto, 1);
    MontarBotoes();
}

// A dialog hides itself only once this part of it is gone, and hiding makes the grid measure its
// rows, which asks this screen for their colours: hidden here, the colours come from a live screen.
TfrmCaixa::~TfrmCaixa()
{
    hide();
}

void TfrmCaixa::MontarFechado()
{
    pnlFechado = Painel(this, "pnlFechado");
    auto* lblFechado = new QLabel(QStringLiteral("Nenhum caixa aberto"), pnlFechado);
    lblFechado->setObjectName(QStringLiteral("lblFechado"));
    lblFechado->setStyleSheet(QStringLiteral("font-size: 27px; font-weight: bold;"));
    auto* lblAbertura = new QLabel(QStringLiteral("Valor de abertura (dinheiro que está na gaveta)"), pnlFechado);
    lblAbertura->setObjectName(QStringLiteral("lblAbertura"));
    edtAbertura = CriarCampoValor("edtAbertura");
    // Starts at the value that Abrir puts back after a drawer is opened.
    edtAbertura->setText(AberturaInicial);
    edtAbertura->setMaximumWidth(260);
    QFont grande = edtAbertura->font();
    grande.setPixelSize(24);
    grande.setBold(true);
    edtAbertura->setFont(grande);
    btnAbrir = CriarBotao("btnAbrir", QStringLiteral("Abrir caixa"), TPapelBotao::Padrao);
    btnAbrir->setMinimumHeight(40);
    connect(btnAbrir, &QPushButton::clicked, this, &TfrmCaixa::Abrir);
    btnReimprimirFechamento = CriarBotao("btnReimprimirFechamento", QStringLiteral("Reimprimir fechamento"));
    btnReimprimirFechamento->hide(); // until a drawer is closed here
    connect(btnReimprimirFechamento, &QPushButton::clicked, this, &TfrmCaixa::ReimprimirFechamento);

    auto* coluna = new QVBoxLayout(pnlFechado);
    coluna->setContentsMargins(40, 30, 40, 10);
    coluna->addWidget(lblFechado);
    coluna->addSpacing(16);
    coluna->addWidget(lblAbertura);
    coluna->addWidget(edtAbertura);
    coluna->addSpacing(8);
    coluna->addWidget(btnAbrir, 0, Qt::AlignLeft);
    coluna->addSpacing(24);
    coluna->addWidget(btnReimprimirFechamento, 0, Qt::AlignLeft);
    coluna->addStretch();
    // Stays hidden until Mostrar knows whether a drawer is open.
    pnlFechado->hide();
}

void TfrmCaixa::MontarAberto()
{
    pnlAberto = Painel(this, "pnlAberto");
    QFrame* pnlResumo = Painel(pnlAberto, "pnlResumo");
    pnlResumo->setFixedWidth(310);
    pnlResumo->setStyleSheet(QStringLiteral("QFrame#pnlResumo { background-color: #F8F8F8; }"));
    lblResumo = new QLabel(pnlResumo);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    QFont fixa(QStringLiteral("Consolas"));
    fixa.setStyleHint(QFont::Monospace);
    fixa.setPixelSize(14);
    lblResumo->setFont(fixa);
    lblResumo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* resumo = new QVBoxLayout(pnlResumo);
    resumo->setContentsMargins(10, 10, 10, 10);
    resumo->addWidget(lblResumo);

    FMov = new TTabelaMemoria(CamposMovimento(), this);
    dbgMov = CriarGrade(pnlAberto, "dbgMov", FMov);
    dbgMov->horizontalHeader()->setStretchLastSection(false);
    const int natureza = FMov->IndiceCampo(CampoMov::Natureza);
    // Reads each row's natureza from FMov whenever a row is coloured, so the colours follow the
    // current contents after every Preencher.
    dbgMov->setItemDelegate(new TDelegadoCores(
        [this, natureza](int linha) { return CorDoMovimento(FMov->Valor(linha, natureza).toString()); },
        {FMov->IndiceCampo(CampoMov::Valor)}, dbgMov));
    // The description takes what is left, so that the amount is never cut off.
    dbgMov->horizontalHeader()->setSectionResizeMode(FMov->IndiceCampo(CampoMov::Descricao), QHeaderView::Stretch);

    auto* linha = new QHBoxLayout(pnlAberto);
    linha->setContentsMargins(8, 8, 8, 0);
    linha->addWidget(pnlResumo);
    linha->addWidget(dbgMov, 1);
    pnlAberto->hide();
}

void TfrmCaixa::MontarBotoes()
{
    QFrame* pnlBotoes = Painel(this, "pnlBotoes");
    btnSangria = CriarBotao("btnSangria", QStringLiteral("Sangria (F6)"));
    btnSuprimento = CriarBotao("btnSuprimento", QStringLiteral("Suprimento (F7)"));
    btnFecharCaixa = CriarBotao("btnFecharCaixa", QStringLiteral("Fechar caixa (F8)"));
    btnSangria->setShortcut(Qt::Key_F6);
    btnSuprimento->setShortcut(Qt::Key_F7);
    btnFecharCaixa->setShortcut(Qt::Key_F8);
    QFont negrito = btnFecharCaixa->font();
    negrito.setBold(true);
    btnFecharCaixa->setFont(negrito);
    btnAtualizar = CriarBotao("btnAtualizar", QStringLiteral("Atualizar"));
    btnHistorico = CriarBotao("btnHistorico", QStringLiteral("Histórico"));
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Voltar (Esc)"), TPapelBotao::Cancelar);

    auto* coluna = new QVBoxLayout(pnlBotoes);
    coluna->setContentsMargins(8, 6, 8, 0);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* botao : {btnSangria, btnSuprimento, btnFecharCaixa, btnAtualizar, btnHistorico}) {
        botao->setMinimumHeight(36);
        botoes->addWidget(botao);
    }
    botoes->addStretch();
    btnFechar->setMinimumHeight(36);
    botoes->addWidget(btnFechar);
    coluna->addLayout(botoes);
    coluna->addWidget(CriarLinhaMensagem());
    // layout() is the column set in the constructor, so this must run after that layout exists.
    layout()->addWidget(pnlBotoes);

    connect(btnSangria, &QPushButton::clicked, this, [this] {
        Movimentar(MovimentoSangria,
            PedidoMovimento(QStringLiteral("Sangria"),
                QStringLiteral("Retirada de dinheiro do caixa. Fica registrada."),
                QStringLiteral("Motivo (obrigatório)"), true));
    });
    connect(btnSuprimento, &QPushButton::clicked, this, [this] {
        Movimentar(MovimentoSuprimento,
            PedidoMovimento(QStringLiteral("Suprimento"),
                QStringLiteral("Dinheiro colocado no caixa (por exemplo, troco)."),
                QStringLiteral("Descrição (opcional)"), false));
    });
    connect(btnFecharCaixa, &QPushButton::clicked, this, &TfrmCaixa::FecharCaixa);
    connect(btnAtualizar, &QPushButton::clicked, this, &TfrmCaixa::Recarregar);
    connect(btnHistorico, &QPushButton::clicked, this, &TfrmCaixa::Historico);
    // Disabled until a load reports an open drawer.
    HabilitarAcoesDoCaixa(false);
}

// Withdrawal, supply and closing act on an open drawer only; their keys follow the buttons.
void TfrmCaixa::HabilitarAcoesDoCaixa(bool aberto)
{
    for (QPushButton* botao : {btnSangria, btnSuprimento, btnFecharCaixa})
        botao->setEnabled(aberto);
}

// Loads on the first show only, not on construction; later refreshes come from the actions and the
// Atualizar button.
void TfrmCaixa::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (FCarregou)
        return;
    FCarregou = true;
    Recarregar();
}

// While a call is running, a new one is dropped instead of queued. The answer clears the busy
// state first; then, for writes, the key is concluded with whether the connection failed. An
// expired session is handled before anything else; after that, success runs aoConcluir and failure
// shows the server's message.
void TfrmCaixa::Rodar(TTrabalho trabalho, TAoConcluir aoConcluir, bool escrita)
{
    if (Ocupado())
        return;
    LimparMensagem();
    EntrarOcupado(nullptr, QString(), {btnAbrir, edtAbertura, btnSangria, btnSuprimento, btnFecharCaixa, btnAtualizar});
    // Money moving on the server: the screen stays until the answer says what happened.
    ProtegerFechamento(escrita);
    Executar(std::move(trabalho), [this, aoConcluir = std::move(aoConcluir), escrita](const TResultadoCaixa& r) {
        SairOcupado();
        ProtegerFechamento(false);
        if (escrita)
            FChave.Concluir(r.SemConexao);
        if (TratarSessaoExpirada(r.SessaoExpirada))
            return;
        if (r.Ok)
            aoConcluir(r);
        else
            MostrarMensagem(r.Mensagem);
    });
}

void TfrmCaixa::Recarregar()
{
    // A read, so it passes no key and leaves FChave untouched.
    Rodar([] { return TCaixaService::Atual(); }, [this](const TResultadoCaixa& r) { Mostrar(r.Caixa); });
}

// FCaixa is kept so that Movimentar and FecharCaixa know whether a drawer is open, and which one.
void TfrmCaixa::Mostrar(const TCaixaInfo& caixa)
{
    FCaixa = caixa;
    TAvisoCaixa::Instancia().Informar(caixa.Existe);
    HabilitarAcoesDoCaixa(caixa.Existe);
    pnlFechado->setVisible(!caixa.Existe);
    pnlAberto->setVisible(caixa.Existe);
    if (!caixa.Existe) {
        lblStatus->setText(QStringLiteral("Fechado"));
        lblStatus->show();
        // A closed drawer has no movements to show, and the default button moves to Abrir.
        FMov->Limpar();
        TornarPadrao(btnAbrir);
        edtAbertura->setFocus();
        return;
    }
    lblStatus->setText(QStringLiteral("Aberto por %1 desde %2")
                           .arg(caixa.AbertoPor, caixa.AbertoEm.toString(QStringLiteral("dd/MM 'às' HH:mm"))));
    lblStatus->show();
    lblResumo->setText(TextoResumo(caixa));
    PreencherMovimentos(caixa);
}

void TfrmCaixa::PreencherMovimentos(const TCaixaInfo& caixa)
{
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TCaixaMov& m : caixa.Movimentos) {
        // Amounts are shown unsigned: the kind and its colour say which way the money went.
        const QString natureza = NaturezaDoMovimento(m.Tipo, m.Valor);
        linhas.append({m.Quando.toString(QStringLiteral("HH:mm")), TipoDoMovimento(natureza), m.Descricao,
            FormatarMoeda(natureza == m.Tipo ? m.Valor : -m.Valor), natureza});
    }
    // Repainting is paused while the grid is refilled; afterwards the last row is selected.
    dbgMov->setUpdatesEnabled(false);
    FMov->Preencher(std::move(linhas));
    if (FMov->Linhas() > 0)
        dbgMov->setCurrentIndex(FMov->index(FMov->Linhas() - 1, 0));
    dbgMov->setUpdatesEnabled(true);
}

void TfrmCaixa::Abrir()
{
    double valor = 0;
    // Zero is a valid float; only text that LerMoeda rejects is refused.
    if (!LerMoeda(edtAbertura->text(), valor)) {
        MostrarMensagem(QStringLiteral("Informe um valor válido para a abertura, por exemplo 100,00. Pode ser zero."));
        edtAbertura->setFocus();
        edtAbertura->selectAll();
        return;
    }
    // No drawer exists yet, so the signature uses id 0.
    const QString chave = FChave.Para(Assinatura(QStringLiteral("abrir"), 0, valor, QString()));
    Rodar([valor, chave] { return TCaixaService::Abrir(valor, chave); },
        [this](const TResultadoCaixa&) {
            // This float is in the drawer now; the next shift counts its own.
            edtAbertura->setText(AberturaInicial);
            Recarregar();
        },
        true);
}

void TfrmCaixa::Movimentar(const char* tipo, const TPedidoValor& pedido)
{
    // Also guards calls made while no drawer is open or while a call is running.
    if (!FCaixa.Existe || Ocupado())
        return;
    double valor = 0;
    QString descricao;
    if (!TfrmCaixaValor::Pedir(pedido, valor, descricao, this))
        return;
    // The id and the inputs are captured by value, because the job runs after this method has
    // returned.
    const int32_t id = FCaixa.Id;
    const QString natureza = QString::fromLatin1(tipo);
    const QString chave = FChave.Para(Assinatura(natureza, id, valor, descricao));
    Rodar([id, natureza, valor, descricao,
              chave] { return TCaixaService::Movimentar(id, natureza, valor, descricao, chave); },
        [this](const TResultadoCaixa&) { Recarregar(); }, true);
}

void TfrmCaixa::FecharCaixa()
{
    if (!FCaixa.Existe || Ocupado())
        return;
    TPedidoValor pedido;
    pedido.Titulo = QStringLiteral("Fechar caixa");
    pedido.Subtitulo = QStringLiteral("Conte o dinheiro da gaveta e informe o valor. A diferença fica registrada.");
    pedido.RotuloValor = QStringLiteral("Dinheiro contado");
    pedido.RotuloDescricao = QStringLiteral("Observação (opcional)");
    pedido.TextoBotao = QStringLiteral("Fechar o caixa");
    double contado = 0;
    QString observacao;
    if (!TfrmCaixaValor::Pedir(pedido, contado, observacao, this))
        return;
    const int32_t id = FCaixa.Id;
    // The counted amount and the note are part of the signature, so changing either one counts as
    // a new write.
    const QString chave = FChave.Para(Assinatura(QStringLiteral("fechar"), id, contado, observacao));
    Rodar([id, contado, observacao, chave] { return TCaixaService::Fechar(id, contado, observacao, chave); },
        [this, id](const TResultadoCaixa& r) { Fechado(id, r); }, true);
}

// Reports the closed state, then the counted difference (as information when there is none, as a
// warning otherwise), then prints, then reloads.
void TfrmCaixa::Fechado(int32_t id, const TResultadoCaixa& r)
{
    // The summary and the receipt come before the reload: the status bar need not wait for them.
    TAvisoCaixa::Instancia().Informar(false);
    const QString texto = TextoFechamento(r.Caixa);
    if (SemDiferenca(r.Caixa.Diferenca))
        AlertaInfo(texto);
    else
        AlertaAviso(texto);
    ImprimirComprovante(id, r.Imprimir);
    Recarregar();
}

// The server's policy, trimmed and lowercased, decides the receipt: "detalhado" prints the
// detailed one, and "perguntar" asks first, where cancelling skips printing and the reprint
// button. Any other value prints the simple receipt.
void TfrmCaixa::ImprimirComprovante(int32_t id, const QString& politica)
{
    const QString escolha = politica.trimmed().toLower();
    bool detalhado = escolha == QLatin1String("detalhado");
    if (escolha == QLatin1String("perguntar") && !TfrmEscolherCupom::Escolher(detalhado, this))
        return;
    // Whoever closed the drawer may print its closing again from here (Histórico is the
    // administrator's).
    FFechamento = {id, detalhado};
    btnReimprimirFechamento->show();
    // The callback speaks only on failure and points to the reprint button, which was already
    // shown.
    ImprimirFechamento(Token(), id, false, detalhado, [](const QString& erro) {
        if (!erro.isEmpty())
            AlertaAviso(QStringLiteral("O caixa foi fechado, mas o comprovante não imprimiu:\r\n") + erro
                + QStringLiteral("\r\n\r\nUse \"Reimprimir fechamento\" nesta tela para imprimir de novo."));
    });
}

// Reprints the closing recorded last in FFechamento, with the same detail choice, passing true for
// reprint.
void TfrmCaixa::ReimprimirFechamento()
{
    ImprimirFechamento(Token(), FFechamento.CaixaId, true, FFechamento.Detalhado, [](const QString& erro) {
        if (!erro.isEmpty())
            AlertaAviso(QStringLiteral("O comprovante do fechamento não imprimiu:\r\n") + erro);
    });
}

// Only the administrator may open the history. If the history dialog ends with mrAbortar, this
// screen closes with that same result.
void TfrmCaixa::Historico()
{
    if (!Sessao().EhAdmin()) {
        AlertaInfo(QStringLiteral("Somente o administrador vê o histórico de caixas."));
        return;
    }
    TfrmCaixaHistorico tela(this);
    if (tela.exec() == mrAbortar)
        done(mrAbortar);
}
