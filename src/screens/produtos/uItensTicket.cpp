/*
 * Lets the operator add products and services to one yard ticket, and remove them, through server
 * calls made with Executar. On the first show it loads the catalogue and then the ticket's items,
 * in a chain that holds one busy state across both calls. Every add or remove answer carries the
 * updated item list, which PreencherItens redraws. Catalogue rows map back to FCatalogo through
 * their hidden id, and the price field follows the selected product. Adds are keyed through
 * FChave, and each successful add reads the catalogue again to refresh stock.
 */
#include "uItensTicket.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"
#include "Rvx.Tabela.h"
#include "uCaixaGrade.h"

namespace {

const QString CampoId = QStringLiteral("Id");

// Catalogue grid: price and stock are preformatted text, and the stock cell stays blank for
// products that do not track stock. The Id column links a row back to FCatalogo.
QList<TCampo> CamposCatalogo()
{
    return {{QStringLiteral("Descricao"), TTipoCampo::Texto, 120, QStringLiteral("Produto / serviço"), 24},
        {QStringLiteral("Preco"), TTipoCampo::Texto, 16, QStringLiteral("Preço"), 10},
        {QStringLiteral("Estoque"), TTipoCampo::Texto, 12, QStringLiteral("Estoque"), 8},
        {CampoId, TTipoCampo::Inteiro, 0, QString(), 0, false}};
}

// Ticket item grid; its Id column holds the item id that Remover sends.
QList<TCampo> CamposItens()
{
    return {{QStringLiteral("Descricao"), TTipoCampo::Texto, 120, QStringLiteral("Descrição"), 28},
        {QStringLiteral("Qtd"), TTipoCampo::Texto, 12, QStringLiteral("Qtd"), 8},
        {QStringLiteral("Unit"), TTipoCampo::Texto, 16, QStringLiteral("Unitário"), 12},
        {QStringLiteral("Total"), TTipoCampo::Texto, 16, QStringLiteral("Total"), 12},
        {CampoId, TTipoCampo::Inteiro, 0, QString(), 0, false}};
}

const QString Aguarde = QStringLiteral("Aguarde...");
const QString MsgEscolha = QStringLiteral("Escolha o produto ou serviço.");

} // namespace

// The ticket number and plate only feed the subtitle, for example "Ticket 12  -  ABC1D23"; the
// data loads on the first show.
TfrmItensTicket::TfrmItensTicket(int32_t patioId, const QString& numero, const QString& placa, QWidget* dono)
    : TTela(dono)
    , FPatioId(patioId)
{
    setFixedSize(640, 626);
    Montar();
    Subtitulo()->setText(QStringLiteral("Ticket %1  -  %2").arg(numero, placa));
    MostrarSucesso(QStringLiteral("Carregando..."));
}

int TfrmItensTicket::Abrir(QWidget* dono, int32_t patioId, const QString& numero, const QString& placa)
{
    TfrmItensTicket tela(patioId, numero, placa, dono);
    return tela.exec();
}

void TfrmItensTicket::Montar()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Itens do ticket"), QString(), "lblNome", "lblSub"));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 6, 10, 0);
    corpo->addWidget(CriarRotulo("lblProduto", QStringLiteral("Produto ou serviço")));
    FCat = new TTabelaMemoria(CamposCatalogo(), this);
    dbgProdutos = CriarGrade(this, "dbgProdutos", FCat);
    // Moving the catalogue selection refreshes the price field and hint through ProdutoMudou; a
    // double click launches the item just as the button does.
    connect(
        dbgProdutos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmItensTicket::ProdutoMudou);
    connect(dbgProdutos, &QTableView::doubleClicked, this, &TfrmItensTicket::Lancar);
    corpo->addWidget(dbgProdutos, 3);

    edtQtd = CriarCampoValor("edtQtd");
    edtQtd->setText(QStringLiteral("1"));
    edtValor = CriarCampoValor("edtValor");
    // Enabled only while a variable-price product is selected; ProdutoMudou switches it.
    edtValor->setEnabled(false);
    for (QLineEdit* campo : {edtQtd, edtValor})
        connect(campo, &QLineEdit::textChanged, this, &TfrmItensTicket::LimparMensagem);
    btnAdicionar = CriarBotao("btnAdicionar", QStringLiteral("Lançar"), TPapelBotao::Padrao);
    connect(btnAdicionar, &QPushButton::clicked, this, &TfrmItensTicket::Lancar);
    auto* linhaLancar = new QHBoxLayout;
    linhaLancar->addWidget(CriarRotulo("lblQtd", QStringLiteral("Qtd")));
    linhaLancar->addWidget(edtQtd);
    linhaLancar->addWidget(CriarRotulo("lblValor", QStringLiteral("Valor unitário (R$)")));
    linhaLancar->addWidget(edtValor);
    linhaLancar->addWidget(btnAdicionar);
    corpo->addLayout(linhaLancar);
    lblValorDica = CriarRotulo("lblValorDica", QString());
    lblValorDica->setStyleSheet(QStringLiteral("color: #6B6B6B; font-size: 8pt;"));
    corpo->addWidget(lblValorDica);

    FMem = new TTabelaMemoria(CamposItens(), this);
    dbgItens = CriarGrade(this, "dbgItens", FMem);
    corpo->addWidget(dbgItens, 2);
    btnRemover = CriarBotao("btnRemover", QStringLiteral("Remover selecionado"));
    connect(btnRemover, &QPushButton::clicked, this, &TfrmItensTicket::Remover);
    lblTotais = CriarRotulo("lblTotais", QString());
    auto* linhaItens = new QHBoxLayout;
    linhaItens->addWidget(btnRemover);
    linhaItens->addStretch();
    linhaItens->addWidget(lblTotais);
    corpo->addLayout(linhaItens);
    raiz->addLayout(corpo, 1);

    btnFechar = CriarBotao("btnFechar", QStringLiteral("Voltar (Esc)"), TPapelBotao::Cancelar);
    auto* rodape = new QHBoxLayout;
    rodape->setContentsMargins(10, 6, 10, 0);
    rodape->addWidget(CriarLinhaMensagem(), 1);
    rodape->addWidget(btnFechar);
    raiz->addLayout(rodape);
}

// A reject is turned into accept, so the dialog always ends accepted. Each add or remove is booked
// by its own call, so leaving discards nothing.
void TfrmItensTicket::reject()
{
    accept();
}

void TfrmItensTicket::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // The load runs only on the first show.
    if (FCarregou)
        return;
    FCarregou = true;
    Carregar();
}

void TfrmItensTicket::Ocupar(QPushButton* acao)
{
    // The button of the running action shows the wait text, and the other action button, the
    // catalogue and the quantity are handed to EntrarOcupado with it.
    QPushButton* outro = acao == btnAdicionar ? btnRemover : btnAdicionar;
    EntrarOcupado(acao, Aguarde, {dbgProdutos, edtQtd, outro});
}

bool TfrmItensTicket::Tratar(const TResultadoBase& r)
{
    // An expired session is handled by TratarSessaoExpirada and returns false without showing
    // r.Mensagem; other failures show it.
    if (TratarSessaoExpirada(r.SessaoExpirada))
        return false;
    if (!r.Ok)
        MostrarMensagem(r.Mensagem);
    return r.Ok;
}

void TfrmItensTicket::Carregar()
{
    Ocupar(btnAdicionar);
    Executar([] { return TProdutosService::Listar(false); },
        [this](const TResultadoProdutos& r) {
            // On failure the busy state ends here, because CarregarItens, which normally ends it,
            // will not run. On success the same busy state covers both calls.
            if (!r.Ok)
                SairOcupado();
            if (!Tratar(r))
                return;
            PreencherCatalogo(r.Lista);
            CarregarItens();
        });
}

void TfrmItensTicket::CarregarItens()
{
    const int32_t patioId = FPatioId;
    Executar([patioId] { return TProdutosService::Itens(patioId); },
        [this](const TResultadoItens& r) {
            SairOcupado();
            if (!Tratar(r))
                return;
            PreencherItens(r);
            // The empty-catalogue notice replaces the loading message only after the items are
            // shown.
            if (FCatalogo.empty())
                MostrarMensagem(QStringLiteral("Nenhum produto ou serviço ativo. O administrador cadastra em "
                                               "Configurações."));
            else
                LimparMensagem();
        });
}

void TfrmItensTicket::PreencherCatalogo(const std::vector<TProduto>& lista)
{
    // The current product id is noted before the list is replaced, so the selection can follow
    // that product after a refresh.
    const TProduto* antes = ProdutoSelecionado();
    const int32_t idAntes = antes ? antes->Id : 0;
    FCatalogo = lista;
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TProduto& p : FCatalogo)
        linhas.append(
            {p.Descricao, FormatarMoeda(p.Preco), p.ControlaEstoque ? FormatarQuantidade(p.Estoque) : QString(), p.Id});
    FCat->Preencher(std::move(linhas));
    // Localizar finds the previous product's row, and a negative result is clamped to the first
    // row; with no previous selection, row 0 is used.
    const int linha = std::max(idAntes == 0 ? 0 : FCat->Localizar(CampoId, idAntes), 0);
    if (FCat->Linhas() > 0)
        dbgProdutos->setCurrentIndex(FCat->index(linha, 0));
    // Called directly so the price field reflects the refreshed product even when the current row
    // number did not change.
    ProdutoMudou();
}

void TfrmItensTicket::PreencherItens(const TResultadoItens& r)
{
    FItens = r.Itens;
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TItemTicket& i : FItens)
        linhas.append({i.Descricao, FormatarQuantidade(i.Quantidade), FormatarMoeda(i.ValorUnit),
            FormatarMoeda(i.ValorTotal), i.Id});
    FMem->Preencher(std::move(linhas));
    // The first item is selected after each refresh, so Remover has a target.
    if (FMem->Linhas() > 0)
        dbgItens->setCurrentIndex(FMem->index(0, 0));
    lblTotais->setText(QStringLiteral("Produtos %1     Serviços %2")
                           .arg(FormatarMoeda(r.TotalProdutos), FormatarMoeda(r.TotalServicos)));
}

// Maps the grid row to FCatalogo by id, not by position. The returned pointer lives in FCatalogo
// and is valid only until PreencherCatalogo replaces the vector.
const TProduto* TfrmItensTicket::ProdutoSelecionado() const
{
    const int linha = dbgProdutos->currentIndex().row();
    if (linha < 0 || linha >= FCat->Linhas())
        return nullptr;
    const int32_t id = FCat->Valor(linha, CampoId).toInt();
    const auto achado
        = std::find_if(FCatalogo.begin(), FCatalogo.end(), [id](const TProduto& p) { return p.Id == id; });
    return achado == FCatalogo.end() ? nullptr : &*achado;
}

void TfrmItensTicket::ProdutoMudou()
{
    const TProduto* p = ProdutoSelecionado();
    // With no product selected, the price shows as zero and the field stays locked.
    edtValor->setText(FormatarPreco(p ? p->Preco : 0));
    edtValor->setEnabled(p && p->ValorVariavel);
    if (!p)
        lblValorDica->clear();
    else
        lblValorDica->setText(p->ValorVariavel ? QStringLiteral("Valor variável: ajuste se precisar.")
                                               : QStringLiteral("Preço do cadastro."));
}

void TfrmItensTicket::Lancar()
{
    if (Ocupado())
        return;
    if (dbgProdutos->currentIndex().row() < 0) {
        MostrarMensagem(MsgEscolha);
        return;
    }
    double quantidade = 0;
    // The quantity is read with LerMoeda like an amount; a zero, negative or unreadable quantity
    // is refused.
    if (!LerMoeda(edtQtd->text(), quantidade) || quantidade <= 0) {
        MostrarMensagem(QStringLiteral("Informe uma quantidade maior que zero."));
        edtQtd->setFocus();
        return;
    }
    const TProduto* p = ProdutoSelecionado();
    if (!p) {
        MostrarMensagem(MsgEscolha);
        return;
    }
    double valor = -1; // the catalogue price
    // A fixed-price product sends -1, while a variable-price one must parse from the value field.
    if (p->ValorVariavel && !LerMoeda(edtValor->text(), valor)) {
        MostrarMensagem(QStringLiteral("Informe um valor válido."));
        edtValor->setFocus();
        return;
    }
    LimparMensagem();
    Ocupar(btnAdicionar);
    const int32_t patioId = FPatioId;
    // The key is built from ticket, product, quantity and value; for example, "7|3|2|-1" means two
    // units of product 3 on ticket 7 at the catalogue price.
    const int32_t produtoId = p->Id;
    // The same add retried after a lost reply carries the same key, so the server books it once.
    const QString chave
        = FChave.Para(QStringLiteral("%1|%2|%3|%4").arg(patioId).arg(produtoId).arg(quantidade).arg(valor));
    Executar([patioId, produtoId, quantidade, valor,
                 chave] { return TProdutosService::AdicionarItem(patioId, produtoId, quantidade, valor, chave); },
        [this](const TResultadoItens& r) {
            // FChave is told whether the reply was lost before the result is handled in any other
            // way.
            FChave.Concluir(r.SemConexao);
            SairOcupado();
            if (!Tratar(r))
                return;
            PreencherItens(r);
            // The quantity resets to 1 for the next add.
            edtQtd->setText(QStringLiteral("1"));
            // The stock just moved: the catalogue is read again, quietly.
            Executar([] { return TProdutosService::Listar(false); },
                [this](const TResultadoProdutos& lista) {
                    if (lista.Ok)
                        PreencherCatalogo(lista.Lista);
                });
        });
}

void TfrmItensTicket::Remover()
{
    // Does nothing while busy or when the ticket has no items.
    if (Ocupado() || FItens.empty())
        return;
    const int linha = dbgItens->currentIndex().row();
    if (linha < 0)
        return;
    const int32_t itemId = FMem->Valor(linha, CampoId).toInt();
    const QString descricao = FMem->Valor(linha, QStringLiteral("Descricao")).toString();
    // The confirmation names the item, and declining leaves the ticket untouched.
    if (!Confirmar(QStringLiteral("Remover \"%1\" do ticket?\r\nO estoque é devolvido.").arg(descricao)))
        return;
    LimparMensagem();
    Ocupar(btnRemover);
    const int32_t patioId = FPatioId;
    // The server answers with the updated item list, which PreencherItens draws.
    Executar([patioId, itemId] { return TProdutosService::RemoverItem(patioId, itemId); },
        [this](const TResultadoItens& r) {
            SairOcupado();
            if (!Tratar(r))
                return;
            PreencherItens(r);
            MostrarSucesso(QStringLiteral("Item removido."));
        });
}
