#include "Rvx.FaixaTopo.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "Rvx.Tela.h"

namespace {

// Screens often learn their subtitle (the ticket, the customer) after the band is built:
// rather than hidden, an empty subtitle takes no height, so text set at any time shows.
class TSubtituloFaixa : public QLabel {
public:
    TSubtituloFaixa(const QString& texto, QWidget* dono)
        : QLabel(texto, dono)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum); // the band's spare height is the title's
    }
    QSize sizeHint() const override { return Recolhido(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return Recolhido(QLabel::minimumSizeHint()); }
    int heightForWidth(int largura) const override { return text().isEmpty() ? 0 : QLabel::heightForWidth(largura); }

private:
    QSize Recolhido(QSize tamanho) const { return text().isEmpty() ? QSize(tamanho.width(), 0) : tamanho; }
};

} // namespace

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

    f.Subtitulo = new TSubtituloFaixa(subtitulo, f.Faixa);
    f.Subtitulo->setObjectName(QString::fromLatin1(nomeSub));
    f.Subtitulo->setStyleSheet(QStringLiteral("color: %1;").arg(CorSubtitulo));

    auto* coluna = new QVBoxLayout(f.Faixa);
    coluna->setContentsMargins(16, 10, 16, 10);
    coluna->setSpacing(2);
    coluna->addWidget(f.Titulo);
    coluna->addWidget(f.Subtitulo);
    return f;
}
