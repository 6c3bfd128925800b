/*
 * Runs the vehicle exit dialog in stages, and each stage waits on one asynchronous service call
 * through Executar: a search by plate or ticket number, an optional pick from a candidate grid,
 * the detail of one open ticket, the payment forms, the close and the receipt print. FCarregado
 * splits the dialog into a search mode and a loaded mode. Confirmar acts on whichever mode is
 * current, and typing a different search term returns to search mode. Ocupar and Desocupar wrap
 * every call, and FChave keeps one idempotency key per close attempt until the server gives an
 * answer that settles it.
 */
#include "uSaida.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>
#include <utility>

#include "Rvx.CampoValor.h"
#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"
#include "Rvx.Imprimir.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "uAcoes.h"
#include "uPagamento.h"

namespace {

// A total at or below this is nothing to charge (monthly customer, courtesy).
constexpr double TotalNulo = 0.004;

// Hidden column of the candidate grid that holds the ticket id EscolherCandidato loads.
const QString CampoId = QStringLiteral("Id");

// Caption of the action button: it searches until a ticket is loaded, then receives and closes it.
QString Legenda(bool carregado)
{
    return carregado ? QStringLiteral("Receber e confirmar saída") : QStringLiteral("Buscar");
}

// Right-aligned amount label parented to the ticket panel; MostrarTicket sets its text for each
// ticket.
QLabel* Valor(QWidget* dono, const char* nome)
{
    auto* rotulo = new QLabel(dono);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return rotulo;
}

// True only for a non-empty text that keeping just its digits leaves unchanged, so "12" passes
// while "A12" and "" do not.
bool SoNumero(const QString& texto)
{
    return !texto.isEmpty() && SomenteDigitos(texto) == texto;
}

// Strips leading zeros but always keeps the last character, so "004521" gives "4521" and "000"
// gives "0" rather than an empty string; an empty input stays empty because the loop bound is then
// -1.
QString SemZerosAEsquerda(const QString& numero)
{
    qsizetype inicio = 0;
    while (inicio < numero.size() - 1 && numero[inicio] == QLatin1Char('0'))
        ++inicio;
    return numero.mid(inicio);
}

// The vehicle the term names: its plate, or its ticket number read as a number, since a
// scanner types the receipt's barcode with leading zeros ("004521" is ticket 4521).
bool Nomeia(const TTicketResumo& ticket, const QString& termo)
{
    // Plates compare ignoring case, so "abc1d23" names ABC1D23.
    if (ticket.Placa.compare(termo, Qt::CaseInsensitive) == 0)
        return true;
    // Both sides must be pure digits for the zero-insensitive match; "004521" and "4521" then both
    // reduce to "4521".
    if (SoNumero(termo) && SoNumero(ticket.Numero))
        return SemZerosAEsquerda(ticket.Numero) == SemZerosAEsquerda(termo);
    // A non-numeric ticket number or term falls back to a plain case-insensitive comparison.
    return ticket.Numero.compare(termo, Qt::CaseInsensitive) == 0;
}

} // namespace

// Only the digits of the text count, so the punctuation in "123.456.789-09" is ignored. A text
// with no digits at all is accepted as a blank document, 11 digits must pass the CPF check and 14
// the CNPJ check, and any other count gets the completeness message.
QString ErroDocumento(const QString& texto)
{
    const QString digitos = SomenteDigitos(texto);
    if (digitos.isEmpty())
        return {};
    if (digitos.size() == 11)
        return CpfValido(digitos) ? QString() : QStringLiteral("CPF inválido: confira os números ou deixe em branco.");
    if (digitos.size() == 14)
        return CnpjValido(digitos) ? QString()
                                   : QStringLiteral("CNPJ inválido: confira os números ou deixe em branco.");
    return QStringLiteral("Informe o CPF (11 dígitos) ou o CNPJ (14 dígitos) completo, ou deixe em branco.");
}

QString ResumoSaida(const TResultadoSaida& saida)
{
    // Lines are joined with CR LF, the same separator the print-failure alert uses when it appends
    // to this text.
    QString resumo = QStringLiteral("Saída registrada.\r\n\r\nTicket ") + saida.Numero + QStringLiteral("\r\nTotal: ")
        + FormatarMoeda(saida.Total);
    // Change is added only above the zero threshold, so a residue such as 0.003 is never shown as
    // TROCO.
    if (saida.Troco > TotalNulo)
        resumo += QStringLiteral("\r\n\r\nTROCO: ") + FormatarMoeda(saida.Troco);
    return resumo;
}

// The preset id is only stored here; showEvent loads it on the first show.
TfrmSaida::TfrmSaida(int32_t idTicket, QWidget* dono)
    : TTela(dono)
    , FPreset(idTicket)
{
    setFixedSize(560, 700);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 10);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Saída de veículo"),
        QStringLiteral("Digite a placa ou o número do ticket e tecle Enter"), "lblNome", "lblSub"));

    edtBusca = CriarCampo("edtBusca");
    ForcarMaiusculas(edtBusca);
    // Back in the box after a search, the next plate or scan replaces the last one.
    SelecionarTudoAoFocar(edtBusca);
    edtBusca->setPlaceholderText(QStringLiteral("ABC1D23 ou 12"));
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixa.setBold(true);
    fixa.setPointSize(18);
    edtBusca->setFont(fixa);

    // The candidate grid's model holds the number, plate and model of each open ticket, plus the
    // Id column that MostrarBusca fills with the ticket id for EscolherCandidato.
    FMem = new TTabelaMemoria({{QStringLiteral("Ticket"), TTipoCampo::Texto, 12, QStringLiteral("Ticket"), 10},
                                  {QStringLiteral("Placa"), TTipoCampo::Texto, 10, QStringLiteral("Placa"), 10},
                                  {QStringLiteral("Modelo"), TTipoCampo::Texto, 60, QStringLiteral("Modelo"), 24},
                                  {CampoId, TTipoCampo::Inteiro, 0, CampoId, 0, false}},
        this);
    dbgOpcoes = new QTableView(this);
    dbgOpcoes->setObjectName(QStringLiteral("dbgOpcoes"));
    dbgOpcoes->setModel(FMem);
    dbgOpcoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgOpcoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgOpcoes->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgOpcoes->verticalHeader()->hide();
    AplicarColunas(dbgOpcoes);
    // The grid stays hidden until a search returns more than one open ticket and none of them
    // matches exactly.
    dbgOpcoes->hide();

    CriarLinhaMensagem();
    btnConfirmar = CriarBotao("btnConfirmar", Legenda(false), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(16, 10, 16, 0);
    corpo->addWidget(CriarRotulo("lblBusca", QStringLiteral("Placa ou ticket")));
    corpo->addWidget(edtBusca);
    corpo->addWidget(dbgOpcoes, 1);
    // MontarPainelTicket must run before the connections below, because it creates btnItens,
    // btnValor, lblTarifa and edtCpf.
    corpo->addWidget(MontarPainelTicket());
    corpo->addStretch();
    corpo->addWidget(LinhaMensagem());
    corpo->addLayout(LinhaDeBotoes({btnConfirmar, btnCancelar}));
    raiz->addLayout(corpo, 1);

    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmSaida::Confirmar);
    connect(edtBusca, &QLineEdit::textChanged, this, &TfrmSaida::BuscaEditada);
    connect(dbgOpcoes, &QTableView::doubleClicked, this, &TfrmSaida::EscolherCandidato);
    connect(btnItens, &QPushButton::clicked, this, &TfrmSaida::Itens);
    connect(btnValor, &QPushButton::clicked, this, &TfrmSaida::AlterarValor);
    // Both go through eventFilter: a click on the tariff line opens the breakdown, and leaving the
    // CPF field reformats it.
    lblTarifa->installEventFilter(this);
    edtCpf->installEventFilter(this);
}

// Builds the ticket panel, which stays hidden until MostrarTicket fills and shows it. Every label
// and button it creates is stored in the members the rest of the dialog reads.
QFrame* TfrmSaida::MontarPainelTicket()
{
    pnlTicket = new QFrame(this);
    pnlTicket->setObjectName(QStringLiteral("pnlTicket"));
    pnlTicket->setAutoFillBackground(true);
    QPalette paleta = pnlTicket->palette();
    paleta.setColor(QPalette::Window, QColor(QStringLiteral("#F8F8F8")));
    pnlTicket->setPalette(paleta);

    lblTicket = CriarRotulo("lblTicket", QString());
    QFont destaque = lblTicket->font();
    destaque.setBold(true);
    destaque.setPointSize(14);
    lblTicket->setFont(destaque);
    lblVeiculo = CriarRotulo("lblVeiculo", QString());
    lblEntrada = CriarRotulo("lblEntrada", QString());
    lblTarifa = CriarRotulo("lblTarifa", QString());
    lblTarifa->setStyleSheet(QStringLiteral("color: grey;"));
    lblTipo = CriarRotulo("lblTipo", QString());
    lblTipo->setStyleSheet(QStringLiteral("color: #1A5AB0; font-weight: bold;"));
    btnItens = CriarBotao("btnItens", QStringLiteral("Itens (F5)"));
    btnValor = CriarBotao("btnValor", QStringLiteral("Alterar valor"));

    // Amount column of the totals grid; MostrarTicket fills it with formatted currency.
    lblEstac = Valor(pnlTicket, "lblEstac");
    lblProd = Valor(pnlTicket, "lblProd");
    lblServ = Valor(pnlTicket, "lblServ");
    lblDesc = Valor(pnlTicket, "lblDesc");
    lblTotal = Valor(pnlTicket, "lblTotal");
    auto* lblTotalRot = CriarRotulo("lblTotalRot", QStringLiteral("TOTAL"));
    QFont total = lblTotal->font();
    total.setBold(true);
    total.setPointSize(20);
    lblTotal->setFont(total);
    // The TOTAL caption gets the same 20-point bold font as its amount.
    lblTotalRot->setFont(total);

    edtCpf = CriarCampo("edtCpf");
    edtCpf->setPlaceholderText(QStringLiteral("opcional"));
    // 18 characters leave room for a CNPJ with its punctuation, which eventFilter inserts through
    // FormatarDocumento on focus out.
    edtCpf->setMaxLength(18);

    auto* painel = new QVBoxLayout(pnlTicket);
    painel->addWidget(lblTicket);
    painel->addWidget(lblVeiculo);
    painel->addWidget(lblEntrada);
    // With the value button hidden the layout puts the items button in its place.
    auto* linhaTarifa = new QHBoxLayout;
    linhaTarifa->setSpacing(6);
    linhaTarifa->addWidget(lblTarifa, 1);
    linhaTarifa->addWidget(btnItens);
    linhaTarifa->addWidget(btnValor);
    painel->addLayout(linhaTarifa);
    painel->addWidget(lblTipo);

    auto* valores = new QGridLayout;
    const std::pair<QLabel*, QLabel*> linhas[] = {
        {CriarRotulo("lblEstacRot", QStringLiteral("Estacionamento")), lblEstac},
        {CriarRotulo("lblProdRot", QStringLiteral("Produtos")), lblProd},
        {CriarRotulo("lblServRot", QStringLiteral("Serviços")), lblServ},
        {CriarRotulo("lblDescRot", QStringLiteral("Desconto")), lblDesc},
        {lblTotalRot, lblTotal},
    };
    int linha = 0;
    // Each pair becomes one grid row, with the caption in column 0 and the amount in column 1.
    for (const auto& [rotulo, valor] : linhas) {
        valores->addWidget(rotulo, linha, 0);
        valores->addWidget(valor, linha++, 1);
    }
    painel->addLayout(valores);
    painel->addWidget(CriarRotulo("lblCpf", QStringLiteral("CPF/CNPJ no cupom")));
    painel->addWidget(edtCpf);
    pnlTicket->hide();
    return pnlTicket;
}

int TfrmSaida::Abrir(int32_t idTicket)
{
    // Modal: exec returns the code the dialog ends with through done, such as mrOk after a
    // registered exit.
    TfrmSaida tela(idTicket, QApplication::activeWindow());
    return tela.exec();
}

// std::exchange zeroes FPreset, so a later show does not reload the preset ticket. Without a
// preset, focus goes to the search box unless a ticket is already loaded.
void TfrmSaida::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // The ticket given by the caller is loaded once, on the first show.
    if (const int32_t id = std::exchange(FPreset, 0); id > 0)
        CarregarTicket(id);
    else if (!FCarregado)
        edtBusca->setFocus();
}

bool TfrmSaida::eventFilter(QObject* objeto, QEvent* evento)
{
    // When focus leaves the CPF field, its text is reduced to digits and reformatted. Every event
    // still continues to the base filter.
    if (objeto == edtCpf && evento->type() == QEvent::FocusOut)
        edtCpf->setText(FormatarDocumento(SomenteDigitos(edtCpf->text())));
    else if (objeto == lblTarifa && evento->type() == QEvent::MouseButtonRelease)
        MostrarTrechos();
    return TTela::eventFilter(objeto, evento);
}

// ------------------------------------------------------------------ busy state and modes

void TfrmSaida::Ocupar()
{
    // The confirm button carries the busy caption, and the search and CPF fields are handed to
    // EntrarOcupado along with it.
    EntrarOcupado(btnConfirmar, QStringLiteral("Aguarde..."), {edtBusca, edtCpf});
}

void TfrmSaida::Desocupar()
{
    // AtualizarLegenda restores the mode caption that Ocupar replaced with the wait text.
    SairOcupado();
    AtualizarLegenda();
}

void TfrmSaida::AtualizarLegenda()
{
    btnConfirmar->setText(Legenda(FCarregado));
}

// Drops the loaded ticket and its key, so the next close attempt gets a fresh key.
void TfrmSaida::VoltarABusca()
{
    FCarregado = false;
    FTermoCarregado.clear();
    FChave.clear();
    pnlTicket->hide();
    dbgOpcoes->hide();
    FMem->Limpar();
    AtualizarLegenda();
}

void TfrmSaida::BuscaEditada(const QString& texto)
{
    LimparMensagem();
    // Leaves loaded mode only when the text differs from the term that loaded the ticket. A preset
    // ticket is loaded with an empty search box, so the first keystroke returns to search.
    if (FCarregado && texto != FTermoCarregado)
        VoltarABusca();
}

void TfrmSaida::Confirmar()
{
    if (Ocupado())
        return;
    // The order matters. A selected candidate comes first, so Enter on the grid loads it instead
    // of searching again; next a loaded ticket is received; otherwise the text is searched.
    if (!FCarregado && !dbgOpcoes->isHidden() && dbgOpcoes->currentIndex().isValid()) {
        EscolherCandidato();
        return;
    }
    if (FCarregado) {
        Receber();
        return;
    }
    const QString termo = edtBusca->text().trimmed();
    if (termo.isEmpty()) {
        MostrarMensagem(QStringLiteral("Digite a placa ou o número do ticket."));
        edtBusca->setFocus();
        return;
    }
    Buscar(termo);
}

// ------------------------------------------------------------------ search and load

void TfrmSaida::Buscar(const QString& termo)
{
    LimparMensagem();
    // Clears any loaded ticket and candidates before the call, so the callback starts from search
    // mode.
    VoltarABusca();
    Ocupar();
    Executar([termo] { return TPatioService::Buscar(termo); },
        [this, termo](const TResultadoPatio& r) {
            // Desocupar must come before MostrarBusca, because MostrarBusca may start
            // CarregarTicket, which enters the busy state again.
            Desocupar();
            MostrarBusca(termo, r);
        });
}

void TfrmSaida::MostrarBusca(const QString& termo, const TResultadoPatio& r)
{
    if (!r.Ok) {
        if (!TratarSessaoExpirada(r.SessaoExpirada))
            MostrarMensagem(r.Mensagem);
        return;
    }
    // Only open tickets can leave, so closed and cancelled results are dropped before any choice
    // is made.
    std::vector<TTicketResumo> abertos;
    for (const TTicketResumo& t : r.Itens)
        if (t.Situacao == QLatin1String(SituacaoAberto))
            abertos.push_back(t);
    if (abertos.empty()) {
        MostrarMensagem(QStringLiteral("Nenhum veículo no pátio com \"") + termo + QStringLiteral("\"."));
        edtBusca->setFocus();
        return;
    }
    // An exact plate or number match wins even when the search returned other tickets too; for
    // example, the term "004521" loads ticket 4521 at once.
    for (const TTicketResumo& t : abertos)
        if (Nomeia(t, termo)) {
            CarregarTicket(t.Id);
            return;
        }
    // A single open result is loaded even when it does not match the term exactly.
    if (abertos.size() == 1) {
        CarregarTicket(abertos.front().Id);
        return;
    }
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TTicketResumo& t : abertos)
        linhas.append({t.Numero, t.Placa, t.Modelo, qint64(t.Id)});
    FMem->Preencher(linhas);
    dbgOpcoes->show();
    // The first candidate is preselected and focused, so Enter through Confirmar loads it right
    // away.
    dbgOpcoes->selectRow(0);
    dbgOpcoes->setFocus();
    MostrarMensagem(QStringLiteral("Mais de um veículo: escolha na lista e tecle Enter."));
}

void TfrmSaida::EscolherCandidato()
{
    // Returns without loading when nothing is selected (row -1), when a call is running, or when
    // the row lies beyond the current model.
    const int linha = dbgOpcoes->currentIndex().row();
    if (Ocupado() || linha < 0 || linha >= FMem->Linhas())
        return;
    CarregarTicket(static_cast<int32_t>(FMem->Valor(linha, CampoId).toLongLong()));
}

void TfrmSaida::CarregarTicket(int32_t id)
{
    LimparMensagem();
    Ocupar();
    // Only an open ticket is shown; a cancelled or finished one just produces a message and leaves
    // the dialog in its current mode.
    Executar([id] { return TPatioService::Detalhe(id); },
        [this](const TTicketDetalhe& d) {
            Desocupar();
            if (!d.Ok) {
                if (!TratarSessaoExpirada(d.SessaoExpirada))
                    MostrarMensagem(d.Mensagem);
            } else if (d.Situacao == QLatin1String(SituacaoAberto)) {
                MostrarTicket(d);
            } else if (d.Situacao == QLatin1String(SituacaoCancelado)) {
                MostrarMensagem(QStringLiteral("Este ticket foi cancelado."));
            } else {
                MostrarMensagem(QStringLiteral("Este ticket já foi finalizado."));
            }
        });
}

void TfrmSaida::MostrarTicket(const TTicketDetalhe& ticket)
{
    // Receber, Fechar, Itens and AlterarValor all read this copy later.
    FTicket = ticket;
    FCarregado = true;
    // A freshly loaded charge starts without a key, so Fechar creates a new one for it.
    FChave.clear();
    // Remembered so BuscaEditada can tell when the operator types a different term.
    FTermoCarregado = edtBusca->text();
    dbgOpcoes->hide();

    lblTicket->setText(QStringLiteral("TICKET ") + ticket.Numero + QStringLiteral("   -   ") + ticket.Placa);
    lblVeiculo->setText((ticket.Modelo + QStringLiteral("  ") + ticket.Cor).trimmed());
    const QString entrada
        = ticket.Entrada.isValid() ? ticket.Entrada.toString(QStringLiteral("dd/MM 'às' hh:mm")) : QString();
    lblEntrada->setText(
        QStringLiteral("Entrada: ") + entrada + QStringLiteral("     Permanência: ") + ticket.PermanenciaTexto);
    MostrarTarifa();
    if (ticket.Mensalista)
        lblTipo->setText(QStringLiteral("MENSALISTA: estacionamento não é cobrado"));
    else if (ticket.Cortesia)
        lblTipo->setText(QStringLiteral("CORTESIA: estacionamento não é cobrado"));
    else
        lblTipo->clear();
    lblEstac->setText(FormatarMoeda(ticket.ValorEstadia));
    lblProd->setText(FormatarMoeda(ticket.Produtos));
    lblServ->setText(FormatarMoeda(ticket.Servicos));
    lblDesc->setText(FormatarMoeda(ticket.Desconto));
    lblTotal->setText(FormatarMoeda(ticket.Total));

    // Shown only to administrators; AlterarValor checks the session again before it opens the
    // adjustment.
    btnValor->setVisible(Sessao().EhAdmin());
    pnlTicket->show();
    AtualizarLegenda();
    // Focus on the action button lets Enter go straight to Receber.
    btnConfirmar->setFocus();
}

void TfrmSaida::MostrarTarifa()
{
    FTrechosTexto = FTicket.Trechos.join(QLatin1Char('\n'));
    // Breakdown mode starts at two segments. With 3 segments the label reads "3 trechos de
    // cobrança - clique para ver o detalhe", underlined, with a hand cursor and the joined lines
    // as tooltip. With 0 or 1 segments it shows the day's tariff plainly.
    const bool detalhe = FTicket.Trechos.size() >= 2;
    QFont fonte = lblTarifa->font();
    fonte.setUnderline(detalhe);
    lblTarifa->setFont(fonte);
    lblTarifa->setCursor(detalhe ? Qt::PointingHandCursor : Qt::ArrowCursor);
    lblTarifa->setToolTip(detalhe ? FTrechosTexto : QString());
    lblTarifa->setText(detalhe
            ? QStringLiteral("%1 trechos de cobrança - clique para ver o detalhe").arg(FTicket.Trechos.size())
            : QStringLiteral("Tarifa de ") + FTicket.TarifaDia);
}

void TfrmSaida::MostrarTrechos()
{
    // Same two-segment condition as MostrarTarifa, so a click on a plain tariff line does nothing.
    if (FCarregado && FTicket.Trechos.size() >= 2)
        AlertaInfo(FTrechosTexto, QStringLiteral("Como a permanência foi cobrada"));
}

// ------------------------------------------------------------------ receive and close

bool TfrmSaida::ConferirDocumento()
{
    // On error the message is shown, and the CPF field is focused with its text selected so it can
    // be retyped.
    const QString erro = ErroDocumento(edtCpf->text());
    if (erro.isEmpty())
        return true;
    MostrarMensagem(erro);
    edtCpf->setFocus();
    edtCpf->selectAll();
    return false;
}

void TfrmSaida::Receber()
{
    if (!ConferirDocumento())
        return;
    // A total at or below TotalNulo, such as 0.00 for a monthly customer, skips the payment forms
    // and closes with no payments.
    if (FTicket.Total <= TotalNulo) {
        Fechar({});
        return;
    }
    Ocupar();
    Executar([] { return TPatioService::FormasPagamento(); },
        [this](const TResultadoFormas& r) {
            Desocupar();
            Pagar(r);
        });
}

void TfrmSaida::Pagar(const TResultadoFormas& r)
{
    if (!r.Ok) {
        if (!TratarSessaoExpirada(r.SessaoExpirada))
            MostrarMensagem(r.Mensagem);
        return;
    }
    // Stops when there are no active forms, since the payment dialog would have nothing to offer.
    if (r.Formas.empty()) {
        MostrarMensagem(QStringLiteral("Nenhuma forma de pagamento ativa. Cadastre uma nas configurações."));
        return;
    }
    std::vector<TPagamentoSaida> pagamentos;
    // When Pedir returns false nothing is closed, and the ticket stays loaded for another attempt.
    if (TfrmPagamento::Pedir(FTicket.Total, r.Formas, pagamentos, this))
        Fechar(pagamentos);
}

void TfrmSaida::Fechar(const std::vector<TPagamentoSaida>& pagamentos)
{
    // Only the digits of the document are sent, whatever formatting the field shows.
    const QString documento = SomenteDigitos(edtCpf->text());
    // Kept after a failure without reply, so that a retry cannot close the ticket twice.
    if (FChave.isEmpty())
        FChave = QUuid::createUuid().toString(QUuid::WithoutBraces);
    LimparMensagem();
    Ocupar();
    ProtegerFechamento(true); // the ticket may be closing on the server
    // Id, payments, document and key are captured by value for the worker call, so later changes
    // to the dialog do not affect it.
    const int32_t id = FTicket.Id;
    const QString chave = FChave;
    Executar([id, pagamentos, documento, chave] { return TPatioService::Fechar(id, pagamentos, documento, chave); },
        [this](const TResultadoSaida& r) {
            Desocupar();
            ConcluirFechamento(r);
        });
}

void TfrmSaida::ConcluirFechamento(const TResultadoSaida& r)
{
    // On success the key is cleared and the dialog ends through ImprimirComprovante; the close
    // guard set in Fechar is not lifted on this path.
    if (r.Ok) {
        FChave.clear();
        ImprimirComprovante(r.Imprimir, ResumoSaida(r), r.Troco > TotalNulo);
        return;
    }
    // Every failure lifts the guard set in Fechar before any message is shown.
    ProtegerFechamento(false);
    if (TratarSessaoExpirada(r.SessaoExpirada))
        return;
    AlertaAviso(r.Mensagem, QStringLiteral("A saída não foi registrada"));
    // Without a reply the outcome is unknown, so FChave and the loaded ticket are kept, and the
    // next Receber resends the same key.
    if (r.SemConexao) {
        MostrarMensagem(r.Mensagem);
        return;
    }
    // The server answered: the charge may have changed, show it before the next attempt.
    FChave.clear();
    CarregarTicket(FTicket.Id);
}

void TfrmSaida::ImprimirComprovante(const QString& politica, const QString& resumo, bool comTroco)
{
    // DeveImprimir decides from the server's policy. When it declines and the policy is "nunca",
    // an exit with change still shows the summary so the operator can read the change amount.
    if (!DeveImprimir(politica, resumo)) {
        // Without a receipt the change must still be seen.
        if (comTroco && politica.trimmed().compare(QLatin1String("nunca"), Qt::CaseInsensitive) == 0)
            AlertaInfo(resumo);
        // The exit is already registered, so the dialog ends with OK whether or not a receipt is
        // printed.
        done(mrOk);
        return;
    }
    Ocupar();
    ImprimirTicket(
        Token(), FTicket.Id, QStringLiteral("saida"),
        [this, resumo](const QString& erro) {
            Desocupar();
            // A printing error is shown with the summary and the reprint hint, and the dialog
            // still closes with OK.
            if (!erro.isEmpty())
                AlertaAviso(resumo + QStringLiteral("\r\n\r\nO comprovante não foi impresso:\r\n") + erro
                    + QStringLiteral("\r\n\r\nPara imprimir depois, use Reimprimir (Ctrl+P) na tela principal."));
            done(mrOk);
        },
        false);
}

// ------------------------------------------------------------------ items and value correction

void TfrmSaida::Itens()
{
    if (!FCarregado || Ocupado())
        return;
    // mrAbortar from the items screen means the session expired there; any other result reloads
    // the ticket.
    if (AbrirItens() == mrAbortar) {
        TratarSessaoExpirada(true);
        return;
    }
    // Items change the total.
    CarregarTicket(FTicket.Id);
}

void TfrmSaida::AlterarValor()
{
    if (!FCarregado || Ocupado())
        return;
    // The button is hidden for non-admins, but the check is repeated here before the adjustment
    // opens.
    if (!Sessao().EhAdmin()) {
        AlertaInfo(QStringLiteral("Somente o administrador altera o valor."));
        return;
    }
    const int resultado = AbrirAjusteValor();
    // Only an OK result reloads the ticket with its new value; any other result leaves the ticket
    // as shown.
    if (resultado == mrAbortar)
        TratarSessaoExpirada(true);
    else if (resultado == mrOk)
        CarregarTicket(FTicket.Id);
}

int TfrmSaida::AbrirItens()
{
    // The leading :: calls the free function of the same name instead of this member.
    return ::AbrirItens(this, FTicket.Id, FTicket.Numero, FTicket.Placa);
}

int TfrmSaida::AbrirAjusteValor()
{
    return ::AbrirAjusteValor(this, FTicket.Id, FTicket.Numero, FTicket.Total, false);
}
