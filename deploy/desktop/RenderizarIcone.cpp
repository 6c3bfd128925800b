// Renders the program's SVG icon as a square PNG: RenderizarIcone <icone.svg> <lado> <saida.png>.
// Run by the build for each size the icon theme lists.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "Uso: %s <icone.svg> <lado> <saida.png>\n", argv[0]);
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    const int lado = QByteArray(argv[2]).toInt();
    if (!svg.isValid() || lado <= 0) {
        std::fprintf(stderr, "Ícone ou tamanho inválido.\n");
        return 1;
    }
    QImage imagem(lado, lado, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    svg.render(&pintor);
    pintor.end();
    return imagem.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
