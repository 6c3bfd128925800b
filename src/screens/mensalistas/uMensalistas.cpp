/*
 * Lists the monthly customers in a coloured grid and leads to creating, editing, attaching
 * vehicles and receiving fees. Carregar asks the service for the list filtered by the search text,
 * keeps it in FLista and refills the table, keeping the selected customer when it is still there.
 * Atual maps the current row back to FLista by id. Each action first checks Ocupado, and creating,
 * editing and vehicles also need an administrator session. A child dialog returning mrAbortar
 * closes this screen with mrAbortar too; other results reload the list where data may have
 * changed.
 */
#include "uMensalistas.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"
#include "Rvx.Session.h"
#include "Rvx.Tabela.h"
#include "uCaixaGrade.h"
#include "uMensalidade.h"
#include "uMensalistaCad.h"
#include "uVeiculosMensalista.h"

namespace {
namespace Campo {
// Column names shared by the table definition and the lookups by name.
const QString Nome = QStringLiteral("Nome");
const QString Situacao = QStringLiteral("Situacao");
const QString Id = QStringLiteral("Id");
} // namespace Campo

// Display texts of the states; CorDaLinha compares the cell text with these same strings, so the
// colours follow any change here.
const QString Vencido = QStringLiteral("Vencido");
const QString Vencendo = QStringLiteral("Vencendo");
const QString Inativo = QStringLiteral("Inativo");

QString SituacaoExibida(const QString& situacao)
{
    if (situacao == QLatin1String("vencido"))
        return Vencido;
    if (situacao == QLatin1String("vencendo"))
        return Vencendo;
    if (situacao == QLatin1String("inativo"))
        return Inativo;
    // Any other state from the server, the empty one included, shows as up to date.
    return QStringLiteral("Em dia");
}

bool SomenteAdministrador()
{
    if (Sessao().EhAdmin())
        return true;
    AlertaInfo(QStringLiteral("Somente o administrador cadastra e edita mensalistas."));
    return false;
}
} // namespace

TfrmMensalistas::TfrmMensalistas(QWidget* dono)
    : TTela(dono)
{
    resize(980, 600);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Mensalistas"),
        QStringLiteral("Clientes com contrato mensal. A placa deles entra no pátio sem cobrança de estacionamento."),
        "lblNome", "lblSub"));

    edtBusca = CriarCampo("edtBusca");
    edtBusca->setPlaceholderText(QStringLiteral("Buscar por nome ou placa (Enter)"));
    ForcarMaiusculas(edtBusca);
    connect(edtBusca, &QLineEdit::returnPressed, this, &TfrmMensalistas::Carregar);

    // The Id column holds each row's customer id, which Atual and Preencher use to find rows.
    FTabela = new TTabelaMemoria(
        {{Campo::Nome, TTipoCampo::Texto, 120, QStringLiteral("Nome"), 26},
            {QStringLiteral("Placas"), TTipoCampo::Texto, 120, QStringLiteral("Placas"), 24},
            {QStringLiteral("Mensalidade"), TTipoCampo::Texto, 16, QStringLiteral("Mensalidade"), 13},
            {QStringLiteral("Validade"), TTipoCampo::Texto, 12, QStringLiteral("Válido até"), 12},
            {Campo::Situacao, TTipoCampo::Texto, 14, QStringLiteral("Situação"), 12},
            {Campo::Id, TTipoCampo::Inteiro, 0, QString(), 0, false}},
        this);
    dbgMens = CriarGrade(this, "dbgMens", FTabela);
    // The delegate asks CorDaLinha for each row's colour.
    dbgMens->setItemDelegate(new TDelegadoCores([this](int linha) { return CorDaLinha(linha); },
        {FTabela->IndiceCampo(QStringLiteral("Mensalidade"))}, dbgMens));
    // A double-click on a row opens the receipt, like the button.
    connect(dbgMens, &QTableView::doubleClicked, this, &TfrmMensalistas::Receber);

    btnNovo = CriarBotao("btnNovo", QStringLiteral("Novo"));
    btnEditar = CriarBotao("btnEditar", QStringLiteral("Editar"));
    btnVeiculos = CriarBotao("btnVeiculos", QStringLiteral("Veículos"));
    btnReceber = CriarBotao("btnReceber", QStringLiteral("Receber mensalidade"));
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar (Esc)"));
    connect(btnNovo, &QPushButton::clicked, this, &TfrmMensalistas::Novo);
    connect(btnEditar, &QPushButton::clicked, this, &TfrmMensalistas::Editar);
    connect(btnVeiculos, &QPushButton::clicked, this, &TfrmMensalistas::Veiculos);
    connect(btnReceber, &QPushButton::clicked, this, &TfrmMensalistas::Receber);
    connect(btnFechar, &QPushButton::clicked, this, [this] { done(mrOk); });
    CriarLinhaMensagem();
    MostrarSucesso(QStringLiteral("Carregando..."));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 6, 8, 0);
    corpo->addWidget(edtBusca);
    corpo->addWidget(dbgMens, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(LinhaMensagem(), 1);
    for (QPushButton* botao : {btnNovo, btnEditar, btnVeiculos, btnReceber, btnFechar})
        botoes->addWidget(botao);
    corpo->addLayout(botoes);
    raiz->addLayout(corpo, 1);
}

// A dialog hides itself only once this part of it is gone, and hiding makes the grid measure its
// rows, which asks this screen for their colours: hidden here, the colours come from a live screen.
TfrmMensalistas::~TfrmMensalistas()
{
    hide();
}

void TfrmMensalistas::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // Loads only on the first show.
    if (FCarregou)
        return;
    FCarregou = true;
    edtBusca->setFocus();
    Carregar();
}

void TfrmMensalistas::Ocupar()
{
    // Only the action buttons are locked; the search box stays editable, but Carregar drops
    // requests while busy.
    EntrarOcupado(nullptr, QString(), {btnNovo, btnEditar, btnVeiculos, btnReceber});
}

void TfrmMensalistas::Carregar()
{
    if (Ocupado())
        return;
    const QString busca = edtBusca->text().trimmed();
    Ocupar();
    Executar([busca] { return TMensalistasService::Listar(busca); },
        [this](const TResultadoMensalistas& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            FLista = r.Lista;
            Preencher(FLista);
            MostrarSucesso(QStringLiteral("%1 mensalista(s)").arg(static_cast<int>(FLista.size())));
        });
}

void TfrmMensalistas::Preencher(const std::vector<TMensalista>& lista)
{
    // Read before the refill, since Preencher replaces every row.
    const int linhaAtual = dbgMens->currentIndex().row();
    const QVariant idAnterior = linhaAtual >= 0 ? FTabela->Valor(linhaAtual, Campo::Id) : QVariant();
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TMensalista& m : lista)
        linhas.append(
            {m.Nome, m.Placas, FormatarMoeda(m.Valor), DataIsoParaBr(m.ValidoAte), SituacaoExibida(m.Situacao), m.Id});
    FTabela->Preencher(std::move(linhas));
    if (FTabela->Linhas() == 0)
        return;
    // When the old customer is gone or nothing was selected, a negative result falls to row 0
    // through std::max.
    const int linha = idAnterior.isValid() ? FTabela->Localizar(Campo::Id, idAnterior) : -1;
    dbgMens->setCurrentIndex(FTabela->index(std::max(linha, 0), 0));
}

const TMensalista* TfrmMensalistas::Atual() const
{
    const int linha = dbgMens->currentIndex().row();
    if (linha < 0)
        return nullptr;
    // The lookup goes by id rather than row, so a row whose customer is missing from FLista gives
    // null.
    const int32_t id = FTabela->Valor(linha, Campo::Id).toInt();
    const auto achado = std::find_if(FLista.begin(), FLista.end(), [id](const TMensalista& m) { return m.Id == id; });
    // The pointer points into FLista and holds only until the next load replaces the list.
    return achado == FLista.end() ? nullptr : &*achado;
}

QColor TfrmMensalistas::CorDaLinha(int linha) const
{
    const QString situacao = FTabela->Valor(linha, Campo::Situacao).toString();
    if (situacao == Vencido)
        return QColor(QStringLiteral("#C42A2A"));
    if (situacao == Vencendo)
        return QColor(QStringLiteral("#8C5000"));
    if (situacao == Inativo)
        return palette().color(QPalette::Disabled, QPalette::Text);
    return {};
}

void TfrmMensalistas::Novo()
{
    if (Ocupado() || !SomenteAdministrador())
        return;
    TMensalista novo;
    if (!TfrmMensalistaCad::Editar(true, TMensalista(), novo, this))
        return;
    // A new record always goes to the service with id 0.
    novo.Id = 0;
    Salvar(novo, true);
}

void TfrmMensalistas::Editar()
{
    if (Ocupado() || !SomenteAdministrador())
        return;
    const TMensalista* atual = Atual();
    if (!atual)
        return;
    TMensalista editado;
    if (!TfrmMensalistaCad::Editar(false, *atual, editado, this))
        return;
    // The id is set from the selected customer, so the edit is saved over that record whatever the
    // form returned.
    editado.Id = atual->Id;
    Salvar(editado, false);
}

void TfrmMensalistas::Salvar(const TMensalista& m, bool novo)
{
    Ocupar();
    Executar([m] { return TMensalistasService::Salvar(m); },
        [this, novo](const TResultadoMensalista& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // Reloads at once so the list shows the save, even when the vehicle dialog follows.
            Carregar();
            if (!novo) {
                MostrarSucesso(QStringLiteral("Mensalista salvo."));
                return;
            }
            // A new customer gets its plates at once; the list shows them afterwards.
            if (TfrmVeiculosMensalista::Abrir(r.Mensalista.Id, r.Mensalista.Nome, this) == mrAbortar) {
                done(mrAbortar);
                return;
            }
            Carregar();
        });
}

void TfrmMensalistas::Veiculos()
{
    if (Ocupado() || !SomenteAdministrador())
        return;
    const TMensalista* atual = Atual();
    if (!atual)
        return;
    // The dialog already told the user the session expired.
    if (TfrmVeiculosMensalista::Abrir(atual->Id, atual->Nome, this) == mrAbortar) {
        done(mrAbortar);
        return;
    }
    // Reloads because the plates shown in the list may have changed.
    Carregar();
}

void TfrmMensalistas::Receber()
{
    if (Ocupado())
        return;
    const TMensalista* atual = Atual();
    if (!atual)
        return;
    const int32_t id = atual->Id;
    Ocupar();
    Executar([id] { return TMensalistasService::Detalhe(id); },
        [this](const TResultadoMensalista& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // r.Mensalista is the fresh detail whose receipts feed the dialog's history.
            const int resultado = TfrmMensalidade::Receber(r.Mensalista, this);
            // mrAbortar closes this screen as well; mrOk reloads so validity and state are up to
            // date; a cancel leaves the list as it is.
            if (resultado == mrAbortar)
                done(mrAbortar);
            else if (resultado == mrOk)
                Carregar();
        });
}
