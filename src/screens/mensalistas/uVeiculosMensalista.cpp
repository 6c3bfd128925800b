/*
 * Keeps the plate list of one monthly customer, whose id Preparar sets before the dialog is shown.
 * The first show loads the customer through the service. Adding or removing a plate also runs a
 * service call, and its answer carries the whole customer again, so Concluir refills the grid from
 * it each time. While a plate is typed, leaving the box or pressing Enter looks it up in the yard
 * service to prefill model and colour and to warn when another customer holds it; Enter then moves
 * the focus on to the next empty box. Ocupar marks the screen busy during every load, add and
 * remove, and Adicionar and Remover do nothing while it is busy.
 */
#include "uVeiculosMensalista.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Rvx.Dialogs.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.Tabela.h"
#include "uCaixaGrade.h"

namespace {
// Field names shared by the grid definition in the constructor and the reads in Remover, so both
// must name the same columns.
const QString CampoPlaca = QStringLiteral("Placa");
const QString CampoId = QStringLiteral("Id");

// A plate this short is not looked up: it cannot be a whole one.
constexpr int PlacaMinimaConsulta = 7;
// Below this length Enter on the plate does nothing and Adicionar refuses. At 5 or 6 characters
// Enter moves on without a look-up.
constexpr int PlacaMinima = 5;

// True only for a key press of Return or of the keypad Enter; any other event type is rejected
// before the cast to QKeyEvent.
bool EhEnter(const QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    const int tecla = static_cast<const QKeyEvent*>(evento)->key();
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}
} // namespace

TfrmVeiculosMensalista::TfrmVeiculosMensalista(QWidget* dono)
    : TTela(dono)
{
    resize(620, 480);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Veículos do mensalista"), QString(), "lblNome", "lblSub"));

    // The Id field has no caption and carries each vehicle's id, which Remover sends to the
    // service. Preencher must append its values in this same order: plate, model, colour, id.
    FVeiculos = new TTabelaMemoria({{CampoPlaca, TTipoCampo::Texto, 10, QStringLiteral("Placa"), 10},
                                       {QStringLiteral("Modelo"), TTipoCampo::Texto, 60, QStringLiteral("Modelo"), 22},
                                       {QStringLiteral("Cor"), TTipoCampo::Texto, 30, QStringLiteral("Cor"), 12},
                                       {CampoId, TTipoCampo::Inteiro, 0, QString(), 0, false}},
        this);
    dbgVeiculos = CriarGrade(this, "dbgVeiculos", FVeiculos);
    btnRemover = CriarBotao("btnRemover", QStringLiteral("Remover selecionado"));
    connect(btnRemover, &QPushButton::clicked, this, &TfrmVeiculosMensalista::Remover);

    edtPlaca = CriarCampo("edtPlaca");
    edtPlaca->setMaxLength(8);
    ForcarMaiusculas(edtPlaca);
    edtModelo = CriarCampo("edtModelo");
    edtModelo->setMaxLength(80);
    edtCor = CriarCampo("edtCor");
    edtCor->setMaxLength(40);
    btnAdicionar = CriarBotao("btnAdicionar", QStringLiteral("Adicionar"));
    connect(btnAdicionar, &QPushButton::clicked, this, &TfrmVeiculosMensalista::Adicionar);
    // All three boxes send their keys through eventFilter, and any edit clears the message line.
    // That is why code that fills a box by program puts its message back afterwards.
    for (QLineEdit* campo : {edtPlaca, edtModelo, edtCor}) {
        campo->installEventFilter(this);
        connect(campo, &QLineEdit::textChanged, this, &TfrmVeiculosMensalista::LimparMensagem);
    }
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Voltar (Esc)"));
    connect(btnFechar, &QPushButton::clicked, this, [this] { done(mrOk); });
    CriarLinhaMensagem();

    auto* novo = new QHBoxLayout;
    novo->addWidget(CriarRotulo("lblPlaca", QStringLiteral("Placa")));
    novo->addWidget(edtPlaca);
    novo->addWidget(CriarRotulo("lblModelo", QStringLiteral("Modelo")));
    novo->addWidget(edtModelo, 1);
    novo->addWidget(CriarRotulo("lblCor", QStringLiteral("Cor")));
    novo->addWidget(edtCor);
    novo->addWidget(btnAdicionar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(12, 8, 12, 0);
    corpo->addWidget(dbgVeiculos, 1);
    corpo->addLayout(LinhaDeBotoes({btnRemover}));
    corpo->addLayout(novo);
    corpo->addWidget(LinhaMensagem());
    corpo->addLayout(LinhaDeBotoes({btnFechar}));
    raiz->addLayout(corpo, 1);
}

// The dialog lives on the stack and is destroyed when exec returns. The id must be set before
// exec, because the first show loads with it.
int TfrmVeiculosMensalista::Abrir(int32_t id, const QString& nome, QWidget* dono)
{
    TfrmVeiculosMensalista tela(dono);
    tela.Preparar(id, nome);
    return tela.exec();
}

void TfrmVeiculosMensalista::Preparar(int32_t id, const QString& nome)
{
    FId = id;
    Subtitulo()->setText(nome);
}

// Focus goes back to the plate on every show, but loading runs once: FCarregou stops later shows
// from reloading.
void TfrmVeiculosMensalista::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    edtPlaca->setFocus();
    if (FCarregou)
        return;
    FCarregou = true;
    Carregar();
}

bool TfrmVeiculosMensalista::eventFilter(QObject* alvo, QEvent* evento)
{
    // Leaving the plate box starts a silent look-up. The isVisible check keeps the dialog's own
    // closing from starting one. The event still goes on to the base filter below.
    if (alvo == edtPlaca && evento->type() == QEvent::FocusOut && isVisible())
        ConsultarPlaca(false);
    // Enter is consumed in all three boxes. On the plate it looks up or moves on, on the model it
    // jumps to colour, and on the colour it adds the vehicle.
    if (!EhEnter(evento))
        return TTela::eventFilter(alvo, evento);
    if (alvo == edtPlaca)
        EnterNaPlaca();
    else if (alvo == edtModelo)
        edtCor->setFocus();
    else if (alvo == edtCor)
        Adicionar();
    return true;
}

void TfrmVeiculosMensalista::Ocupar()
{
    // Passes no button and no caption, only the inputs and the two action buttons. The same list
    // serves the load, the add and the remove.
    EntrarOcupado(nullptr, QString(), {edtPlaca, edtModelo, edtCor, btnAdicionar, btnRemover});
}

void TfrmVeiculosMensalista::Carregar()
{
    MostrarSucesso(QStringLiteral("Carregando..."));
    Ocupar();
    // Only the copied id goes into the service call; the screen itself is used only in the
    // completion callback.
    const int32_t id = FId;
    Executar([id] { return TMensalistasService::Detalhe(id); },
        [this](const TResultadoMensalista& r) { Concluir(r, QString()); });
}

void TfrmVeiculosMensalista::Concluir(const TResultadoMensalista& r, const QString& sucesso)
{
    // Busy ends first, so the controls come back even when the answer is a failure or an expired
    // session.
    SairOcupado();
    if (TratarSessaoExpirada(r.SessaoExpirada))
        return;
    if (!r.Ok) {
        MostrarMensagem(r.Mensagem);
        return;
    }
    Preencher(r.Mensalista);
    if (sucesso.isEmpty())
        LimparMensagem();
    else
        MostrarSucesso(sucesso);
}

void TfrmVeiculosMensalista::Preencher(const TMensalista& m)
{
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TVeiculoMensalista& v : m.Veiculos)
        linhas.append({v.Placa, v.Modelo, v.Cor, v.Id});
    FVeiculos->Preencher(std::move(linhas));
    // The first row becomes current so Remover has a row to act on. With no vehicles, no row is
    // set here and Remover finds row -1.
    if (FVeiculos->Linhas() > 0)
        dbgVeiculos->setCurrentIndex(FVeiculos->index(0, 0));
}

QString TfrmVeiculosMensalista::PlacaDigitada() const
{
    // Trimmed and upper-cased, so " abc1d23 " compares equal to "ABC1D23" in FUltimaPlaca and in
    // the length checks.
    return edtPlaca->text().trimmed().toUpper();
}

void TfrmVeiculosMensalista::ConsultarPlaca(bool seguirDepois)
{
    const QString placa = PlacaDigitada();
    // Skips while busy, while another look-up is pending, below 7 characters, and for the plate
    // already looked up. FUltimaPlaca is set before the answer arrives, so Enter on the same plate
    // during the look-up goes straight to Seguir.
    if (Ocupado() || FConsultando || placa.size() < PlacaMinimaConsulta || placa == FUltimaPlaca)
        return;
    FUltimaPlaca = placa;
    FConsultando = true;
    MostrarSucesso(QStringLiteral("Consultando placa..."));
    Executar([placa] { return TPatioService::ConsultarPlaca(placa); },
        [this, seguirDepois](const TConsultaPlaca& c) {
            FConsultando = false;
            if (TratarSessaoExpirada(c.SessaoExpirada))
                return;
            // Clears the "Consultando placa..." line. A failed look-up shows nothing else and
            // leaves the boxes as typed.
            LimparMensagem();
            if (c.Ok) {
                if (c.Mensalista)
                    MostrarMensagem(QStringLiteral("Atenção: esta placa já é do mensalista ") + c.MensalistaNome
                        + QStringLiteral("."));
                // What the attendant already typed wins over the look-up. Filling a box clears the
                // message line, so the warning is put back afterwards.
                const QString aviso = LinhaMensagem()->text();
                if (edtModelo->text().trimmed().isEmpty() && !c.Modelo.isEmpty())
                    edtModelo->setText(c.Modelo);
                if (edtCor->text().trimmed().isEmpty() && !c.Cor.isEmpty())
                    edtCor->setText(c.Cor);
                if (!aviso.isEmpty())
                    MostrarMensagem(aviso);
            }
            // Enter on the plate asked to move on once any answer arrives, so focus skips boxes
            // the prefill just filled.
            if (seguirDepois)
                Seguir();
        });
}

void TfrmVeiculosMensalista::EnterNaPlaca()
{
    const QString placa = PlacaDigitada();
    if (placa.size() < PlacaMinima)
        return;
    // Trace: "ABC12" (5 characters) moves on without a look-up. "ABC1D23", already looked up when
    // the box lost focus, also moves on. A new 7-character plate is looked up first and moves on
    // in the callback.
    if (placa == FUltimaPlaca || placa.size() < PlacaMinimaConsulta) {
        Seguir();
        return;
    }
    ConsultarPlaca(true);
}

void TfrmVeiculosMensalista::Seguir()
{
    // Focus goes to the first of model and colour that is still empty, or to Adicionar when both
    // are filled.
    if (edtModelo->text().trimmed().isEmpty())
        edtModelo->setFocus();
    else if (edtCor->text().trimmed().isEmpty())
        edtCor->setFocus();
    else
        btnAdicionar->setFocus();
}

void TfrmVeiculosMensalista::Adicionar()
{
    if (Ocupado())
        return;
    const QString placa = PlacaDigitada();
    const QString modelo = edtModelo->text().trimmed();
    const QString cor = edtCor->text().trimmed();
    // Checks run in box order and focus the first missing box. So Enter on colour with an empty
    // model sends the user back to the model.
    if (placa.size() < PlacaMinima) {
        MostrarMensagem(QStringLiteral("Informe a placa."));
        edtPlaca->setFocus();
        return;
    }
    if (modelo.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe o modelo."));
        edtModelo->setFocus();
        return;
    }
    if (cor.isEmpty()) {
        MostrarMensagem(QStringLiteral("Informe a cor."));
        edtCor->setFocus();
        return;
    }
    LimparMensagem();
    Ocupar();
    const int32_t id = FId;
    // The values are captured as copies; the boxes stay filled until a successful answer arrives.
    Executar([id, placa, modelo, cor] { return TMensalistasService::AdicionarVeiculo(id, placa, modelo, cor); },
        [this](const TResultadoMensalista& r) {
            const QString sucesso = QStringLiteral("Placa adicionada.");
            // Concluir already shows this text. Clearing the boxes below fires textChanged, which
            // clears the message line, so the text is shown again afterwards.
            Concluir(r, sucesso);
            if (!r.Ok)
                return;
            for (QLineEdit* campo : {edtPlaca, edtModelo, edtCor})
                campo->clear();
            // Forgetting the last plate lets that same plate be looked up again if it is typed
            // next.
            FUltimaPlaca.clear();
            MostrarSucesso(sucesso);
            edtPlaca->setFocus();
        });
}

void TfrmVeiculosMensalista::Remover()
{
    // Row and values are read before the confirmation dialog, so the question names the plate that
    // is sent for removal.
    const int linha = dbgVeiculos->currentIndex().row();
    if (Ocupado() || linha < 0)
        return;
    const QString placa = FVeiculos->Valor(linha, CampoPlaca).toString();
    const int32_t veiculoId = FVeiculos->Valor(linha, CampoId).toInt();
    if (!Confirmar(QStringLiteral("Remover a placa ") + placa + QStringLiteral(" deste mensalista?")))
        return;
    Ocupar();
    const int32_t id = FId;
    // As with adding, the answer carries the customer again and Concluir refills the grid from it.
    Executar([id, veiculoId] { return TMensalistasService::RemoverVeiculo(id, veiculoId); },
        [this](const TResultadoMensalista& r) { Concluir(r, QStringLiteral("Placa removida.")); });
}
