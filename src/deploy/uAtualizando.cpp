/*
 * Runs one update behind a modal screen that cannot be dismissed. The first showEvent calls
 * Iniciar, which hands copies of the updater and of the validation to TTela::Executar for
 * BaixarETrocar. Progress reports from that work are queued onto the interface thread and drawn by
 * MostrarProgresso. Concluir stores the result, marks the screen finished and ends exec(), which
 * lets Atualizar return that result.
 */
#include "uAtualizando.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

#include "Rvx.Config.h"
#include "Rvx.Programa.h"

namespace {

constexpr double BytesPorMb = 1048576.0;

// Rounds half to even, as the percentage must.
int Percentual(qint64 total, qint64 recebido)
{
    // Called only with total > 0. Example: 1 of 8 bytes gives 12.5, which nearbyint under the
    // default rounding mode turns into 12; qBound caps a count above the total at 100.
    const double exato = static_cast<double>(recebido) * 100.0 / static_cast<double>(total);
    return static_cast<int>(qBound(0.0, std::nearbyint(exato), 100.0));
}

QLabel* RotuloCinza(QWidget* dono, const char* nome)
{
    auto* rotulo = new QLabel(dono);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setStyleSheet(QStringLiteral("color: grey;"));
    return rotulo;
}

} // namespace

// Delegates with an updater for the running program and the configured public key.
TfrmAtualizando::TfrmAtualizando(QWidget* dono)
    : TfrmAtualizando(dono, TAtualizador(CaminhoPrograma(), ChavePublicaAtualizacao()))
{
}

TfrmAtualizando::TfrmAtualizando(QWidget* dono, TAtualizador atualizador)
    : TTela(dono, QStringLiteral("Tarvola"))
    , FAtualizador(std::move(atualizador))
{
    Montar();
}

void TfrmAtualizando::Montar()
{
    // Its own taskbar entry and no title-bar buttons: the user cannot leave mid-swap.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(460, 250);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 12);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Atualizando o programa"), QString()));
    lblTitulo = Titulo();

    auto* corpo = new QVBoxLayout();
    corpo->setContentsMargins(16, 8, 16, 0);
    lblDetalhe = CriarRotulo("lblDetalhe", QString());
    pbarra = new QProgressBar(this);
    pbarra->setObjectName(QStringLiteral("pbarra"));
    pbarra->setRange(0, 100);
    pbarra->setValue(0);
    lblPercentual = RotuloCinza(this, "lblPercentual");
    lblAviso = RotuloCinza(this, "lblAviso");
    lblAviso->setWordWrap(true);
    lblAviso->setText(QStringLiteral("Não feche esta janela. O programa abre sozinho quando terminar."));
    corpo->addWidget(lblDetalhe);
    corpo->addWidget(pbarra);
    corpo->addWidget(lblPercentual);
    corpo->addWidget(lblAviso);
    corpo->addStretch();
    raiz->addLayout(corpo);
}

TResultadoAtualizacao TfrmAtualizando::Executar(const TValidacao& v)
{
    // A parentless local screen whose life ends with the update.
    TfrmAtualizando tela;
    return tela.Atualizar(v);
}

TResultadoAtualizacao TfrmAtualizando::Atualizar(const TValidacao& v)
{
    FValidacao = v;
    // Blocks until Concluir calls done.
    exec();
    return FResultado;
}

void TfrmAtualizando::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // A screen shown again after hiding does not start a second update.
    if (!FIniciado)
        Iniciar();
}

void TfrmAtualizando::Iniciar()
{
    FIniciado = true;
    lblDetalhe->setText(QStringLiteral("Versão %1 -> %2").arg(QString::fromLatin1(VersaoApp), FValidacao.VersaoAtual));

    const std::shared_ptr<IToken> token = Token();
    TProgresso progresso = [this, token](qint64 total, qint64 recebido) {
        // Queued in order on the interface thread; dropped once the screen is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, token, total, recebido] {
                if (!token->Cancelado())
                    MostrarProgresso(total, recebido);
            },
            Qt::QueuedConnection);
    };
    // The worker gets its own copies of the updater and validation, so it reads none of the
    // screen's members.
    TTela::Executar(
        [atualizador = FAtualizador, v = FValidacao, progresso] { return atualizador.BaixarETrocar(v, progresso); },
        [this](const TResultadoAtualizacao& resultado) { Concluir(resultado); });
}

void TfrmAtualizando::MostrarProgresso(qint64 total, qint64 recebido)
{
    // A total of zero or less means an unknown size, so only the received MB are shown. Example:
    // 5242880 of 10485760 bytes shows "50%  (5.0 de 10.0 MB)".
    if (total > 0) {
        pbarra->setValue(Percentual(total, recebido));
        lblPercentual->setText(QString::asprintf("%d%%  (%.1f de %.1f MB)", pbarra->value(),
            static_cast<double>(recebido) / BytesPorMb, static_cast<double>(total) / BytesPorMb));
    } else {
        lblPercentual->setText(QString::asprintf("%.1f MB", static_cast<double>(recebido) / BytesPorMb));
    }
}

void TfrmAtualizando::Concluir(const TResultadoAtualizacao& resultado)
{
    // Stored before done(), since Atualizar returns FResultado as soon as exec() ends.
    FResultado = resultado;
    FTerminado = true;
    done(mrOk);
}

void TfrmAtualizando::reject()
{
    // Requests to reject the screen are ignored until Concluir has run.
    if (FTerminado)
        TTela::reject();
}

void TfrmAtualizando::closeEvent(QCloseEvent* evento)
{
    // Until then, ignoring the event keeps the window open while the swap runs.
    if (FTerminado)
        TTela::closeEvent(evento);
    else
        evento->ignore();
}
