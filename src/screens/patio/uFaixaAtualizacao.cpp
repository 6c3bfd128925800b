/*
 * Runs the update check behind the banner and acts on its result. A single timer first fires after
 * two minutes (120000 ms) and then switches itself to every 30 minutes (1800000 ms); each tick,
 * like a manual request, goes through Consultar, which hands ValidarServidor to TAsync::Run and
 * gets the outcome back in Concluir. FConsultando allows one check at a time, and FParada, set by
 * Parar, silences both the start and the end of a check. A newer build is kept in FVersaoNova,
 * which Mostrar and AtualizarAgora read. AtualizarAgora pauses the timer and emits signals so the
 * owning window can pause its own refreshes or close.
 */
#include "uFaixaAtualizacao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "Rvx.Atualizador.h"
#include "Rvx.Config.h"
#include "Rvx.Dialogs.h"
#include "Rvx.Programa.h"
#include "Rvx.Retomada.h"
#include "Rvx.Svc.Auth.h"
#include "uAtualizando.h"

namespace {

constexpr int PrimeiraConsultaMs = 120000;
constexpr int IntervaloConsultasMs = 1800000;
const QString CorObrigatoria = QStringLiteral("#FFC8C8");
const QString CorOpcional = QStringLiteral("#FFE699");

} // namespace

TFaixaAtualizacao::TFaixaAtualizacao(QWidget* dono, const QString& programa)
    : QWidget(dono)
    , FToken(TAsync::NovoToken())
    , FInstalado(ProgramaInstalado(programa))
{
    setObjectName(QStringLiteral("pnlAtualizacao"));
    setAutoFillBackground(true);
    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(12, 6, 12, 6);
    lblAtualizacao = new QLabel(this);
    lblAtualizacao->setObjectName(QStringLiteral("lblAtualizacao"));
    lblAtualizacao->setStyleSheet(QStringLiteral("color: #131313; font-weight: bold;"));
    lblAtualizacao->setWordWrap(true);
    btnAtualizarAgora = new QPushButton(QStringLiteral("Atualizar agora"), this);
    btnAtualizarAgora->setObjectName(QStringLiteral("btnAtualizarAgora"));
    connect(btnAtualizarAgora, &QPushButton::clicked, this, &TFaixaAtualizacao::AtualizarAgora);
    linha->addWidget(lblAtualizacao, 1);
    linha->addWidget(btnAtualizarAgora);
    hide();

    tmrVersao = new QTimer(this);
    tmrVersao->setObjectName(QStringLiteral("tmrVersao"));
    tmrVersao->setInterval(PrimeiraConsultaMs);
    // Only the first timeout switches to the long interval, so checks run at 2 minutes, then every
    // 30 minutes after that.
    connect(tmrVersao, &QTimer::timeout, this, [this] {
        tmrVersao->setInterval(IntervaloConsultasMs);
        Consultar(false);
    });
    tmrVersao->start();
}

TFaixaAtualizacao::~TFaixaAtualizacao()
{
    FToken->Cancelar();
}

void TFaixaAtualizacao::Parar()
{
    // Both Consultar and Concluir test this flag. A check already running when Parar is called
    // still clears FConsultando when it ends, but shows and asks nothing.
    FParada = true;
    tmrVersao->stop();
}

void TFaixaAtualizacao::Consultar(bool manual)
{
    if (FParada)
        return;
    // An automatic tick that meets a running check is dropped silently. Only a manual request is
    // told to wait.
    if (FConsultando) {
        if (manual)
            AlertaInfo(QStringLiteral("Já estou verificando. Aguarde um instante."));
        return;
    }
    FConsultando = true;
    TAsync::Run(
        FToken, [] { return ValidarServidor(); }, [this, manual](const TValidacao& v) { Concluir(v, manual); });
}

void TFaixaAtualizacao::Concluir(const TValidacao& v, bool manual)
{
    // Cleared before any early return, so every outcome, including an offline one, lets the next
    // check start.
    FConsultando = false;
    if (FParada)
        return;
    if (!v.Online) {
        if (manual)
            AlertaAviso(
                QStringLiteral("Sem conexão com o servidor agora. Tente de novo em instantes.\r\n") + v.Mensagem);
        return;
    }
    // A block message wins over an available update. A manual check then reports the block, or
    // "already newest" when neither applies. An automatic check only ever shows the banner.
    if (v.Bloqueio.isEmpty() && v.AtualizacaoDisponivel) {
        FVersaoNova = v;
        Mostrar(v);
        // A manual check on a package install repeats the banner's package message as an alert.
        // Otherwise it goes straight to AtualizarAgora, which still asks for confirmation first.
        if (manual && FInstalado)
            AlertaAviso(lblAtualizacao->text());
        else if (manual)
            AtualizarAgora();
    } else if (manual && !v.Bloqueio.isEmpty()) {
        // This build is below the server's minimum and nothing can be downloaded: saying it is
        // the newest would be false.
        AlertaAviso(v.Bloqueio);
    } else if (manual) {
        AlertaSucesso(QStringLiteral("Você já está na versão mais nova (%1).").arg(QString::fromUtf8(VersaoApp)),
            QStringLiteral("Programa atualizado"));
    }
}

void TFaixaAtualizacao::Mostrar(const TValidacao& v)
{
    const QString atualizar = QStringLiteral("\"Atualizar agora\"");
    const QString cor = v.AtualizacaoObrigatoria ? CorObrigatoria : CorOpcional;
    // A package install cannot replace itself, so it gets no download button, only the text asking
    // for the package to be updated.
    btnAtualizarAgora->setVisible(!FInstalado);
    if (FInstalado) {
        lblAtualizacao->setText(MsgAtualizarPacote(v.VersaoAtual));
    } else if (v.AtualizacaoObrigatoria) {
        lblAtualizacao->setText(QStringLiteral("Atualização obrigatória: versão ") + v.VersaoAtual
            + QStringLiteral(". Termine o atendimento e clique em ") + atualizar + QStringLiteral("."));
    } else {
        lblAtualizacao->setText(QStringLiteral("Versão ") + v.VersaoAtual + QStringLiteral(" disponível. Clique em ")
            + atualizar + QStringLiteral(" (ou feche e abra o programa)."));
    }
    // The banner's Window colour shows because the constructor turned on autoFillBackground. The
    // pink tone is used for mandatory updates and the yellow for optional ones.
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, QColor(cor));
    setPalette(paleta);
    show();
}

void TFaixaAtualizacao::AtualizarAgora()
{
    if (!Confirmar(QStringLiteral("O programa vai baixar a versão ") + FVersaoNova.VersaoAtual
                + QStringLiteral(", fechar e abrir de novo. Continuar?"),
            QStringLiteral("Atualizar agora")))
        return;
    // No check may start while the download runs. The timer restarts only on failure, because on
    // success this build is on its way out.
    tmrVersao->stop();
    emit AtualizacaoComecou();
    const TResultadoAtualizacao r = TfrmAtualizando::Executar(FVersaoNova);
    if (!r.Ok) {
        AlertaAviso(r.Mensagem + QStringLiteral("\r\nO programa continua na versão atual."));
        tmrVersao->start();
        emit AtualizacaoFalhou();
        return;
    }
    // The new build signs the same user in with this one-time code.
    SalvarRetomada(TAuthService::PedirRetomada().toStdString());
    // ReinicioPedido is emitted even when the restart failed, so the owning window still closes
    // after the error is shown.
    if (ReiniciarPrograma() == TDesfechoReinicio::Falhou)
        AlertaErro(QString::fromUtf8(MsgReinicioFalhou));
    emit ReinicioPedido();
}
