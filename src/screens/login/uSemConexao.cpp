/*
 * Blocking screen for an unreachable server. A 10-second timer and the retry button both run
 * Verificar, which lets only one check run at a time. Concluir stores the result and accepts when
 * the server is online; otherwise it shows the check's message and restores the status text.
 */
#include "uSemConexao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Status shown between checks; Concluir restores it after each failed one.
const QString TextoStatus = QStringLiteral("Nova tentativa automática a cada 10 segundos.");
}

TfrmSemConexao::TfrmSemConexao(QWidget* dono)
    : TTela(dono)
{
    setWindowFlag(Qt::Window);
    resize(460, 250);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Sem conexão com o servidor"), QString()));

    lblMensagem = new QLabel(QStringLiteral("Não foi possível falar com o servidor. Verifique a internet do "
                                            "computador. Nenhuma operação é feita enquanto esta tela estiver "
                                            "aberta."),
        this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setWordWrap(true);

    lblStatus = new QLabel(TextoStatus, this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setStyleSheet(QStringLiteral("color: grey;"));

    btnTentar = CriarBotao("btnTentar", QStringLiteral("Tentar novamente"), TPapelBotao::Padrao);
    btnSair = CriarBotao("btnSair", QStringLiteral("Sair"), TPapelBotao::Cancelar);
    connect(btnTentar, &QPushButton::clicked, this, &TfrmSemConexao::Verificar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(16, 8, 16, 0);
    corpo->addWidget(lblMensagem);
    corpo->addStretch();
    corpo->addWidget(lblStatus);
    raiz->addLayout(corpo, 1);

    auto* botoes = LinhaDeBotoes({btnTentar, btnSair});
    botoes->setContentsMargins(16, 0, 16, 0);
    raiz->addLayout(botoes);

    tmrReconectar = new QTimer(this);
    tmrReconectar->setObjectName(QStringLiteral("tmrReconectar"));
    tmrReconectar->setInterval(10000);
    connect(tmrReconectar, &QTimer::timeout, this, &TfrmSemConexao::Verificar);
    // The timer runs from construction until a check succeeds.
    tmrReconectar->start();
}

void TfrmSemConexao::Exibir(const QString& motivo)
{
    if (!motivo.isEmpty())
        lblMensagem->setText(motivo);
}

void TfrmSemConexao::Verificar()
{
    // The timer keeps ticking while a check runs; one in flight is enough.
    if (FVerificando)
        return;
    FVerificando = true;
    // The retry button is disabled during the check and re-enabled in Concluir whatever the
    // result.
    btnTentar->setEnabled(false);
    lblStatus->setText(QStringLiteral("Verificando a conexão..."));
    Executar([] { return ValidarServidor(); }, [this](const TValidacao& v) { Concluir(v); });
}

void TfrmSemConexao::Concluir(const TValidacao& v)
{
    FVerificando = false;
    btnTentar->setEnabled(true);
    if (v.Online) {
        FValidacao = v;
        // Stopping the timer keeps any further check from starting after accept.
        tmrReconectar->stop();
        accept();
        return;
    }
    // An empty message keeps the current explanation, since Exibir ignores it.
    Exibir(v.Mensagem);
    lblStatus->setText(TextoStatus);
}
