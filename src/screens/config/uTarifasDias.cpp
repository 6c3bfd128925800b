#include "uTarifasDias.h"

#include <QKeyEvent>
#include <QLabel>
#include <algorithm>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Rvx.GridOrdem.h"
#include "Rvx.Tabela.h"
#include "uCaixaGrade.h"

namespace {
// Indexed by weekday number, 0 for Domingo; FDias holds these indexes.
const char* const NomesLongos[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
} // namespace

TfrmEscolherDias::TfrmEscolherDias(QWidget* dono, int origem)
    : TTela(dono)
{
    resize(340, 380);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Copiar tarifa"),
        QStringLiteral("Copiar a tarifa de ") + QString::fromUtf8(NomesLongos[origem % 7]) + QStringLiteral(" para:"),
        "lblNome", "lblSub"));
    FTabela
        = new TTabelaMemoria({{QStringLiteral("Marcado"), TTipoCampo::Booleano, 0, QStringLiteral(" "), 4},
                                 {QStringLiteral("Nome"), TTipoCampo::Texto, 12, QStringLiteral("Dia da semana"), 24},
                                 {QStringLiteral("Dia"), TTipoCampo::Inteiro, 0, QString(), 0, false}},
            this);
    // Example: origem 3 gives FDias {0, 1, 2, 4, 5, 6}, so row 3 is day 4, Quinta; FMarcado gets
    // one cleared flag per row.
    for (int dia = 0; dia < 7; ++dia)
        if (dia != origem) {
            FDias.push_back(dia);
            FMarcado.push_back(false);
        }
    dbgDias = CriarGrade(this, "dbgDias", FTabela);
    // Rows stay in weekday order: a click marks the day of its row.
    dbgDias->setProperty(PropOrdemPropria, true);
    connect(dbgDias, &QTableView::clicked, this, [this](const QModelIndex& indice) { Alternar(indice.row()); });
    dbgDias->installEventFilter(this);
    auto* grade = new QVBoxLayout;
    grade->setContentsMargins(8, 6, 8, 0);
    grade->addWidget(dbgDias);
    grade->addWidget(CriarLinhaMensagem());
    raiz->addLayout(grade, 1);

    btnTodos = CriarBotao("btnTodos", QStringLiteral("Marcar todos"));
    btnOk = CriarBotao("btnOk", QStringLiteral("Copiar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar"), TPapelBotao::Cancelar);
    connect(btnTodos, &QPushButton::clicked, this, &TfrmEscolherDias::MarcarTodos);
    connect(btnOk, &QPushButton::clicked, this, &TfrmEscolherDias::Confirmar);
    raiz->addLayout(LinhaDeBotoes({btnTodos, btnOk, btnCancelar}));
    Preencher();
    // Puts the cursor on the first row so Space works before any click.
    dbgDias->setCurrentIndex(FTabela->index(0, 0));
}

bool TfrmEscolherDias::Escolher(int origem, std::vector<int>& destinos, QWidget* dono)
{
    TfrmEscolherDias tela(dono, origem);
    // Returns false on cancel, and destinos is then left untouched.
    if (tela.exec() != mrOk)
        return false;
    destinos = tela.Marcados();
    return !destinos.empty();
}

std::vector<int> TfrmEscolherDias::Marcados() const
{
    std::vector<int> dias;
    // Rows map to FDias by position, so the result comes out in weekday order.
    for (size_t i = 0; i < FDias.size(); ++i)
        if (FMarcado[i])
            dias.push_back(FDias[i]);
    return dias;
}

bool TfrmEscolherDias::eventFilter(QObject* alvo, QEvent* evento)
{
    // The grid, which has the focus, would take Space for its own selection.
    if (alvo == dbgDias && evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Space
        && dbgDias->currentIndex().isValid()) {
        Alternar(dbgDias->currentIndex().row());
        return true;
    }
    return TTela::eventFilter(alvo, evento);
}

void TfrmEscolherDias::Preencher()
{
    // The current row is read before the table is refilled so the cursor can be put back on it
    // afterwards; before any cursor exists it is -1 and nothing is restored.
    const int atual = dbgDias ? dbgDias->currentIndex().row() : 0;
    QList<TTabelaMemoria::TLinha> linhas;
    for (size_t i = 0; i < FDias.size(); ++i)
        linhas.append({bool(FMarcado[i]), QString::fromUtf8(NomesLongos[FDias[i]]), FDias[i]});
    FTabela->Preencher(std::move(linhas));
    if (dbgDias && atual >= 0)
        dbgDias->setCurrentIndex(FTabela->index(atual, 0));
}

void TfrmEscolherDias::Alternar(int linha)
{
    // Ignores rows outside FMarcado, such as -1 when no row is current.
    if (linha < 0 || linha >= static_cast<int>(FMarcado.size()))
        return;
    FMarcado[static_cast<size_t>(linha)] = !FMarcado[static_cast<size_t>(linha)];
    LimparMensagem();
    Preencher();
}

void TfrmEscolherDias::MarcarTodos()
{
    std::fill(FMarcado.begin(), FMarcado.end(), true);
    LimparMensagem();
    Preencher();
}

void TfrmEscolherDias::Confirmar()
{
    // Keeps the dialog open with a message instead of returning an empty choice.
    if (Marcados().empty()) {
        MostrarMensagem(QStringLiteral("Marque ao menos um dia."));
        return;
    }
    done(mrOk);
}
