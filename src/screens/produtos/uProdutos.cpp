/*
 * Lists every catalogue entry and sends creations, edits and activation changes to the service.
 * The first show triggers Carregar, whose reply Preencher copies into FLista and into FTabela, the
 * memory table behind the grid, keeping the selected entry by its Id. Selecionado maps the grid's
 * current row back to an FLista entry through the hidden Id column. Novo, Editar and Ativar each
 * build a TProduto and hand it to Salvar, which reloads the list once the server accepts it. While
 * a call is running, each handler returns at once.
 */
#include "uProdutos.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "Rvx.Format.h"
#include "Rvx.Tabela.h"
#include "uCaixaGrade.h"
#include "uProdutoCad.h"

namespace {

// Id and Situacao are looked up by name; SituacaoInativo must match both the text Linha writes and
// the colour test.
const QString CampoId = QStringLiteral("Id");
const QString CampoSituacao = QStringLiteral("Situacao");
const QString SituacaoInativo = QStringLiteral("Inativo");
const QColor CorInativo(0x80, 0x80, 0x80);

QList<TCampo> Campos()
{
    // The column order here must match the value order in Linha; the untitled Id column comes
    // last.
    return {{QStringLiteral("Descricao"), TTipoCampo::Texto, 120, QStringLiteral("Descrição"), 30},
        {QStringLiteral("Tipo"), TTipoCampo::Texto, 12, QStringLiteral("Tipo"), 10},
        {QStringLiteral("Preco"), TTipoCampo::Texto, 16, QStringLiteral("Preço"), 13},
        {QStringLiteral("Estoque"), TTipoCampo::Texto, 16, QStringLiteral("Estoque"), 13},
        {CampoSituacao, TTipoCampo::Texto, 16, QStringLiteral("Situação"), 12},
        {CampoId, TTipoCampo::Inteiro, 0, QString(), 0, false}};
}

TTabelaMemoria::TLinha Linha(const TProduto& p)
{
    // An entry without stock control shows "-" in the stock column instead of a count.
    return {p.Descricao,
        p.Tipo == QLatin1String(TipoProdutoServico) ? QStringLiteral("Serviço") : QStringLiteral("Produto"),
        FormatarMoeda(p.Preco), p.ControlaEstoque ? FormatarQuantidade(p.Estoque) : QStringLiteral("-"),
        p.Ativo ? QStringLiteral("Ativo") : SituacaoInativo, p.Id};
}

} // namespace

TfrmProdutos::TfrmProdutos(QWidget* dono)
    : TTela(dono)
{
    setFixedSize(780, 520);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Produtos e serviços"),
        QStringLiteral("O que pode ser lançado no ticket além do estacionamento"), "lblNome", "lblSub"));

    FTabela = new TTabelaMemoria(Campos(), this);
    dbgProdutos = CriarGrade(this, "dbgProdutos", FTabela);
    // The colour is chosen from the row's Situacao text: grey for inactive rows, an invalid QColor
    // for all others.
    dbgProdutos->setItemDelegate(new TDelegadoCores(
        [this](int linha) {
            return FTabela->Valor(linha, CampoSituacao).toString() == SituacaoInativo ? CorInativo : QColor();
        },
        {}, dbgProdutos));
    // In this file FTabela is refilled, never replaced, so this selection model and its connection
    // last as long as the screen.
    connect(dbgProdutos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmProdutos::LinhaMudou);
    connect(dbgProdutos, &QTableView::doubleClicked, this, &TfrmProdutos::Editar);
    auto* grade = new QVBoxLayout;
    grade->setContentsMargins(8, 6, 8, 0);
    grade->addWidget(dbgProdutos);
    raiz->addLayout(grade, 1);

    btnNovo = CriarBotao("btnNovo", QStringLiteral("Novo"));
    btnEditar = CriarBotao("btnEditar", QStringLiteral("Editar"));
    btnAtivar = CriarBotao("btnAtivar", QStringLiteral("Desativar"));
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar (Esc)"), TPapelBotao::Cancelar);
    connect(btnNovo, &QPushButton::clicked, this, &TfrmProdutos::Novo);
    connect(btnEditar, &QPushButton::clicked, this, &TfrmProdutos::Editar);
    connect(btnAtivar, &QPushButton::clicked, this, &TfrmProdutos::Ativar);
    auto* pnlBotoes = new QFrame(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* linha = new QHBoxLayout(pnlBotoes);
    linha->setContentsMargins(8, 6, 8, 0);
    linha->addWidget(btnNovo);
    linha->addWidget(btnEditar);
    linha->addWidget(btnAtivar);
    linha->addWidget(CriarLinhaMensagem(), 1);
    linha->addWidget(btnFechar);
    raiz->addWidget(pnlBotoes);
    // Stays until the reply to the first Carregar replaces it.
    MostrarSucesso(QStringLiteral("Carregando..."));
}

// A dialog hides itself only once this part of it is gone, and hiding makes the grid measure its
// rows, which asks this screen for their colours: hidden here, the colours come from a live screen.
TfrmProdutos::~TfrmProdutos()
{
    hide();
}

void TfrmProdutos::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // Only the first show loads; later reloads come from Salvar.
    if (FCarregou)
        return;
    FCarregou = true;
    Carregar();
}

void TfrmProdutos::Carregar()
{
    // Only the action buttons are locked, so Fechar stays usable while the list loads.
    EntrarOcupado(nullptr, QString(), {btnNovo, btnEditar, btnAtivar});
    Executar([] { return TProdutosService::Listar(true); },
        [this](const TResultadoProdutos& r) {
            SairOcupado();
            // An expired session is checked first and leaves the list as it was.
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            Preencher(r.Lista);
            MostrarSucesso(QStringLiteral("%1 item(ns)").arg(static_cast<int>(r.Lista.size())));
        });
}

void TfrmProdutos::Preencher(const std::vector<TProduto>& lista)
{
    // `antes` points into FLista, so its Id must be read before the assignment below replaces the
    // vector.
    const TProduto* antes = Selecionado();
    const int32_t idAntes = antes ? antes->Id : 0;
    FLista = lista;
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TProduto& p : FLista)
        linhas.append(Linha(p));
    // Drawing is held back until the refill and the reselection are done.
    dbgProdutos->setUpdatesEnabled(false);
    FTabela->Preencher(std::move(linhas));
    // With nothing selected before, the first row is used; std::max turns any negative result from
    // Localizar into row 0.
    const int linha = std::max(idAntes == 0 ? 0 : FTabela->Localizar(CampoId, idAntes), 0);
    // With an empty table no row is made current, and LinhaMudou then finds no entry.
    if (FTabela->Linhas() > 0)
        dbgProdutos->setCurrentIndex(FTabela->index(linha, 0));
    dbgProdutos->setUpdatesEnabled(true);
    // Called directly because setCurrentIndex emits nothing when the row number is unchanged, even
    // if that row now holds another entry or a changed Ativo.
    LinhaMudou();
}

const TProduto* TfrmProdutos::Selecionado() const
{
    // Goes from row to Id to entry, so the grid's row order need not match FLista; the pointer is
    // valid only until the next Preencher.
    const int linha = dbgProdutos->currentIndex().row();
    if (linha < 0 || linha >= FTabela->Linhas())
        return nullptr;
    const int32_t id = FTabela->Valor(linha, CampoId).toInt();
    const auto achado = std::find_if(FLista.begin(), FLista.end(), [id](const TProduto& p) { return p.Id == id; });
    return achado == FLista.end() ? nullptr : &*achado;
}

void TfrmProdutos::LinhaMudou()
{
    const TProduto* p = Selecionado();
    // With no entry selected the label reads "Desativar", and Ativar then does nothing.
    btnAtivar->setText(p && !p->Ativo ? QStringLiteral("Reativar") : QStringLiteral("Desativar"));
}

void TfrmProdutos::Novo()
{
    // Blocks a second save, for example from a double-click, while a call is still running.
    if (Ocupado())
        return;
    TProduto novo;
    // Read only when the dialog returns true, and the dialog sets it in that case.
    bool comEstoque = true;
    if (TfrmProdutoCad::Editar(true, TProduto{}, novo, comEstoque, this))
        Salvar(novo, comEstoque, QStringLiteral("Item cadastrado."));
}

void TfrmProdutos::Editar()
{
    if (Ocupado())
        return;
    const TProduto* p = Selecionado();
    if (!p)
        return;
    // Copied because p points into FLista, which the reload after a save replaces.
    const TProduto atual = *p;
    TProduto editado;
    bool comEstoque = false;
    if (!TfrmProdutoCad::Editar(false, atual, editado, comEstoque, this))
        return;
    // Ties the saved entry to the selected one whatever Id comes back from the dialog.
    editado.Id = atual.Id;
    Salvar(editado, comEstoque, QStringLiteral("Item salvo."));
}

void TfrmProdutos::Ativar()
{
    if (Ocupado())
        return;
    const TProduto* p = Selecionado();
    if (!p)
        return;
    TProduto trocado = *p;
    // The flip acts on a copy, so the list keeps its old state until the reload.
    trocado.Ativo = !trocado.Ativo;
    // The stock shown may be behind the sales made since the list was read: it is not sent.
    Salvar(trocado, false, QStringLiteral("Item atualizado."));
}

void TfrmProdutos::Salvar(const TProduto& produto, bool comEstoque, const QString& sucesso)
{
    EntrarOcupado(nullptr, QString(), {btnNovo, btnEditar, btnAtivar});
    // Only a new entry is posted; a creation retried after a lost reply keeps its key.
    const QString chave = produto.Id == 0
        ? FChave.Para(QStringLiteral("%1|%2|%3").arg(produto.Descricao, produto.Tipo).arg(produto.Preco))
        : QString();
    // Captured by value, because `produto` refers to a local of the handler that called Salvar.
    Executar([produto, comEstoque, chave] { return TProdutosService::Salvar(produto, comEstoque, chave); },
        [this, sucesso, novo = produto.Id == 0](const TResultadoProduto& r) {
            // Placed before the early returns so the key is settled on every outcome of a
            // creation.
            if (novo)
                FChave.Concluir(r.SemConexao);
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            MostrarSucesso(sucesso);
            // The message in `sucesso` stays only until the reload's item count replaces it.
            Carregar();
        });
}
