/*
 * Lists the payment methods in a grid backed by an in-memory table and lets the user add, edit, or
 * switch one on or off. Loading happens once, on first show: CarregarFormas runs through Executar
 * and fetches the kinds, then the methods, and the callback stores them in FTipos and FLista
 * before Preencher rebuilds the rows. Selecionada maps the grid's current row back to its FLista
 * entry through the hidden Id column. Every change goes through Salvar, which sends one record to
 * the service and then reloads the whole list, keeping the selected Id.
 */
#include "uFormasPagamento.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "Rvx.Tabela.h"
#include "uCaixaGrade.h"
#include "uFormaPagamentoCad.h"

namespace {

// The hidden column that ties each grid row to its FLista entry; both Preencher and Selecionada
// match on it.
const QString CampoId = QStringLiteral("Id");
const QColor CorInativa(0x80, 0x80, 0x80);

// The column order here must match the order of values Preencher appends for each row; the Id
// column has no title, zero width and a trailing false that the visible columns do not pass.
QList<TCampo> CamposFormas()
{
    return {{QStringLiteral("Ordem"), TTipoCampo::Texto, 8, QStringLiteral("Ordem"), 7},
        {QStringLiteral("Nome"), TTipoCampo::Texto, 60, QStringLiteral("Nome"), 26},
        {QStringLiteral("Tipo"), TTipoCampo::Texto, 22, QStringLiteral("Tipo"), 18},
        {QStringLiteral("Troco"), TTipoCampo::Texto, 10, QStringLiteral("Troco"), 9},
        {QStringLiteral("Situacao"), TTipoCampo::Texto, 12, QStringLiteral("Situação"), 10},
        {CampoId, TTipoCampo::Inteiro, 0, QString(), 0, false}};
}

// What one load brings: the kinds and the methods, both or the failure.
struct TCargaFormas : TResultadoBase {
    std::vector<TTipoForma> Tipos;
    std::vector<TFormaCad> Lista;
};

// Stops at the first failure: if the kinds fail, their status is returned and the methods are
// never listed; otherwise the status comes from the list call, and data from both calls is copied
// only when it succeeded, so a failed result carries empty vectors.
TCargaFormas CarregarFormas()
{
    TCargaFormas carga;
    const TResultadoTiposForma tipos = TFormaPagamentoService::Tipos();
    if (!tipos.Ok) {
        // Copies only the base part of the result (status, message, session flag) into carga.
        static_cast<TResultadoBase&>(carga) = tipos;
        return carga;
    }
    const TResultadoFormasCad formas = TFormaPagamentoService::Listar(true);
    static_cast<TResultadoBase&>(carga) = formas;
    if (formas.Ok) {
        carga.Tipos = tipos.Tipos;
        carga.Lista = formas.Lista;
    }
    return carga;
}

} // namespace

TfrmFormasPagamento::TfrmFormasPagamento(QWidget* dono)
    : TTela(dono)
{
    resize(780, 520);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Formas de pagamento"),
        QStringLiteral("O que o operador pode escolher na hora de receber"), "lblNome", "lblSub"));

    FTabela = new TTabelaMemoria(CamposFormas(), this);
    dbgFormas = CriarGrade(this, "dbgFormas", FTabela);
    // Rows whose Situacao text is "Inativa" get grey, others an invalid QColor; the lambda reads
    // FTabela through this, which is why the destructor hides the screen first.
    dbgFormas->setItemDelegate(new TDelegadoCores(
        [this](int linha) {
            return FTabela->Valor(linha, QStringLiteral("Situacao")).toString() == QLatin1String("Inativa") ? CorInativa
                                                                                                            : QColor();
        },
        {}, dbgFormas));
    connect(
        dbgFormas->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmFormasPagamento::LinhaMudou);
    connect(dbgFormas, &QTableView::doubleClicked, this, &TfrmFormasPagamento::Editar);
    auto* grade = new QVBoxLayout;
    grade->setContentsMargins(8, 6, 8, 0);
    grade->addWidget(dbgFormas);
    raiz->addLayout(grade, 1);

    btnNovo = CriarBotao("btnNovo", QStringLiteral("Nova"));
    btnEditar = CriarBotao("btnEditar", QStringLiteral("Editar"));
    btnAtivar = CriarBotao("btnAtivar", QStringLiteral("Desativar"));
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar (Esc)"), TPapelBotao::Cancelar);
    connect(btnNovo, &QPushButton::clicked, this, &TfrmFormasPagamento::Nova);
    connect(btnEditar, &QPushButton::clicked, this, &TfrmFormasPagamento::Editar);
    connect(btnAtivar, &QPushButton::clicked, this, &TfrmFormasPagamento::AlternarAtiva);
    auto* botoes = new QHBoxLayout;
    botoes->setContentsMargins(8, 6, 8, 0);
    botoes->addWidget(btnNovo);
    botoes->addWidget(btnEditar);
    botoes->addWidget(btnAtivar);
    botoes->addWidget(CriarLinhaMensagem(), 1);
    botoes->addWidget(btnFechar);
    raiz->addLayout(botoes);
}

// A dialog hides itself only once this part of it is gone, and hiding makes the grid measure its
// rows, which asks this screen for their colours: hidden here, the colours come from a live screen.
TfrmFormasPagamento::~TfrmFormasPagamento()
{
    hide();
}

void TfrmFormasPagamento::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (FCarregou)
        return;
    FCarregou = true;
    MostrarSucesso(QStringLiteral("Carregando..."));
    Carregar();
}

void TfrmFormasPagamento::Ocupar()
{
    // btnFechar is left out of the list, so the screen can still be closed while a request runs.
    EntrarOcupado(nullptr, QString(), {btnNovo, btnEditar, btnAtivar});
}

void TfrmFormasPagamento::Carregar()
{
    // The selected Id is taken before the reload so Preencher can select the same method again; 0
    // means nothing was selected.
    const TFormaCad* atual = Selecionada();
    const int32_t manterId = atual ? atual->Id : 0;
    Ocupar();
    Executar(&CarregarFormas, [this, manterId](const TCargaFormas& r) {
        SairOcupado();
        if (TratarSessaoExpirada(r.SessaoExpirada))
            return;
        if (!r.Ok) {
            MostrarMensagem(r.Mensagem);
            return;
        }
        FTipos = r.Tipos;
        FLista = r.Lista;
        Preencher(manterId);
        MostrarSucesso(QStringLiteral("%1 forma(s) de pagamento").arg(static_cast<int>(FLista.size())));
    });
}

// Matches case-insensitively against the server's kinds, or against TiposFormaPadrao when the
// server sent none; a code found in neither is shown as it is.
QString TfrmFormasPagamento::NomeDoTipo(const QString& tipo) const
{
    for (const TTipoForma& conhecido : FTipos.empty() ? TiposFormaPadrao() : FTipos)
        if (conhecido.Tipo.compare(tipo, Qt::CaseInsensitive) == 0)
            return conhecido.Nome;
    return tipo;
}

void TfrmFormasPagamento::Preencher(int32_t manterId)
{
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TFormaCad& f : FLista)
        linhas.append({QString::number(f.Ordem), f.Nome, NomeDoTipo(f.Tipo),
            f.PermiteTroco ? QStringLiteral("Sim") : QStringLiteral("-"),
            f.Ativo ? QStringLiteral("Ativa") : QStringLiteral("Inativa"), f.Id});
    FTabela->Preencher(std::move(linhas));
    // If the kept Id is gone (Localizar gives -1) or none was kept, the first row is selected; an
    // empty table gets no selection.
    const int linha = manterId != 0 ? FTabela->Localizar(CampoId, qint64{manterId}) : -1;
    if (FTabela->Linhas() > 0)
        dbgFormas->setCurrentIndex(FTabela->index(linha >= 0 ? linha : 0, 0));
    // Called directly so the button caption is right even when no row change is signalled, as with
    // an empty list.
    LinhaMudou();
}

// Returns a pointer into FLista, which stays valid only until the next load replaces the list.
const TFormaCad* TfrmFormasPagamento::Selecionada() const
{
    const int linha = dbgFormas->currentIndex().row();
    if (linha < 0)
        return nullptr;
    const int32_t id = FTabela->Valor(linha, CampoId).toInt();
    for (const TFormaCad& f : FLista)
        if (f.Id == id)
            return &f;
    return nullptr;
}

void TfrmFormasPagamento::LinhaMudou()
{
    const TFormaCad* f = Selecionada();
    // An inactive selection offers "Reativar"; an active one, or no selection, offers "Desativar".
    btnAtivar->setText(f && !f->Ativo ? QStringLiteral("Reativar") : QStringLiteral("Desativar"));
}

void TfrmFormasPagamento::Salvar(const TFormaCad& forma, const QString& textoSucesso)
{
    Ocupar();
    Executar([forma] { return TFormaPagamentoService::Salvar(forma); },
        [this, textoSucesso](const TResultadoFormaCad& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // The reload keeps the saved method selected because Carregar records the current Id
            // first.
            Carregar();
            MostrarSucesso(textoSucesso);
        });
}

void TfrmFormasPagamento::Nova()
{
    if (Ocupado())
        return;
    TFormaCad nova;
    nova.Ativo = nova.Agrupa = true;
    nova.Tipo = QStringLiteral("outros");
    // New methods go after the last one: with 4 listed, Ordem starts at 5.
    nova.Ordem = static_cast<int32_t>(FLista.size()) + 1;
    TFormaCad resultado;
    if (TfrmFormaPagamentoCad::Editar(true, nova, resultado, FTipos, this))
        Salvar(resultado, QStringLiteral("Forma de pagamento cadastrada."));
}

void TfrmFormasPagamento::Editar()
{
    const TFormaCad* atual = Selecionada();
    if (Ocupado() || !atual)
        return;
    // Only the Id is stamped back onto the editor's result, so the save updates this record rather
    // than creating one.
    const int32_t id = atual->Id;
    TFormaCad resultado;
    if (!TfrmFormaPagamentoCad::Editar(false, *atual, resultado, FTipos, this))
        return;
    resultado.Id = id;
    Salvar(resultado, QStringLiteral("Forma de pagamento salva."));
}

void TfrmFormasPagamento::AlternarAtiva()
{
    const TFormaCad* atual = Selecionada();
    if (Ocupado() || !atual)
        return;
    // Flips Ativo on a copy and saves it directly, without opening the editor.
    TFormaCad alterada = *atual;
    alterada.Ativo = !alterada.Ativo;
    Salvar(alterada, QStringLiteral("Forma de pagamento atualizada."));
}
