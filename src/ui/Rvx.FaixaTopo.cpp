#include "Rvx.FaixaTopo.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "Rvx.Tela.h"

TFaixaTopo MontarFaixaTopo(QWidget* dono, const QString& titulo, const QString& subtitulo, const char* nomeTitulo,
    const char* nomeSub, const char* tamanhoTitulo)
{
    TFaixaTopo f;
    f.Faixa = new QFrame(dono);
    f.Faixa->setObjectName(QStringLiteral("pnlTopo"));
    f.Faixa->setAutoFillBackground(true);
    f.Faixa->setStyleSheet(QStringLiteral("QFrame#pnlTopo { background-color: %1; }").arg(CorTopo));
    f.Faixa->setMinimumHeight(60);

    f.Titulo = new QLabel(titulo, f.Faixa);
    f.Titulo->setObjectName(QString::fromLatin1(nomeTitulo));
    f.Titulo->setStyleSheet(
        QStringLiteral("color: white; font-weight: bold; font-size: %1;").arg(QString::fromLatin1(tamanhoTitulo)));

    f.Subtitulo = new QLabel(subtitulo, f.Faixa);
    f.Subtitulo->setObjectName(QString::fromLatin1(nomeSub));
    f.Subtitulo->setStyleSheet(QStringLiteral("color: %1;").arg(CorSubtitulo));
    f.Subtitulo->setVisible(!subtitulo.isEmpty());

    auto* coluna = new QVBoxLayout(f.Faixa);
    coluna->setContentsMargins(16, 10, 16, 10);
    coluna->setSpacing(2);
    coluna->addWidget(f.Titulo);
    coluna->addWidget(f.Subtitulo);
    return f;
}
