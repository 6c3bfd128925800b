// Renders each kind of dialog, at the end of its animation, over a dimmed window and checks
// the picture. With TARVOLA_PASTA_DIALOGOS set the pictures are also saved there as PNG
// (scripts/ver-imagens.sh dialogos) so the look can be checked by eye.

#include "Rvx.Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

const QColor FundoDaJanela(240, 240, 240);

// A window like the program's: dark header band over a light list.
class TJanelaDeExemplo : public QWidget {
public:
    TJanelaDeExemplo()
    {
        setAutoFillBackground(true);
        QPalette paleta = palette();
        paleta.setColor(QPalette::Window, FundoDaJanela);
        setPalette(paleta);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* faixa = new QLabel("  Pátio", this);
        faixa->setFixedHeight(60);
        faixa->setStyleSheet("background: #1F2D3D; color: white; font: bold 16pt;");
        layout->addWidget(faixa);
        auto* grade = new QTableWidget(12, 3, this);
        grade->setHorizontalHeaderLabels({"Ticket", "Placa", "Entrada"});
        for (int linha = 0; linha < 12; ++linha) {
            grade->setItem(linha, 0, new QTableWidgetItem(QString::number(1000 + linha)));
            grade->setItem(linha, 1, new QTableWidgetItem(QString("ABC1D%1").arg(10 + linha)));
            grade->setItem(linha, 2, new QTableWidgetItem("01/05/2024 08:00"));
        }
        grade->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(grade);
        layout->addStretch();
        setGeometry(50, 50, 900, 640);
    }
};

QImage Compor(QWidget& janela, TSwalForm& forma)
{
    QImage imagem = janela.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter pintor(&imagem);
    pintor.drawImage(forma.geometry().topLeft() - janela.geometry().topLeft(), forma.grab().toImage());
    return imagem;
}

int Distancia(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

struct TCasoImagem {
    const char* Arquivo;
    TTipoAlerta Tipo;
    const char* Texto;
    const char* BotaoOk;
    const char* BotaoCancelar;
};

// Cases print as their file names (the listed test names stay readable).
void PrintTo(const TCasoImagem& caso, std::ostream* saida)
{
    *saida << caso.Arquivo;
}

class DialogoDesenhado : public testing::TestWithParam<TCasoImagem> { };

TEST_P(DialogoDesenhado, SobreAJanelaEscurecida)
{
    const TCasoImagem& caso = GetParam();
    TJanelaDeExemplo janela;
    janela.show();
    QApplication::setActiveWindow(&janela);
    auto forma = std::make_unique<TSwalForm>(caso.Tipo, TituloPadrao(caso.Tipo), QString::fromUtf8(caso.Texto),
        QString::fromUtf8(caso.BotaoOk), QString::fromUtf8(caso.BotaoCancelar));
    forma->Preparar();
    forma->show();
    QApplication::setActiveWindow(forma.get()); // so the focused button shows its halo
    forma->Animar(800);
    const QImage imagem = Compor(janela, *forma);

    if (const char* pasta = std::getenv("TARVOLA_PASTA_DIALOGOS")) {
        QDir().mkpath(pasta);
        ASSERT_TRUE(imagem.save(QDir(pasta).filePath(caso.Arquivo)));
    }

    const QPoint cartao = forma->geometry().topLeft() - janela.geometry().topLeft();
    // The window behind is dimmed by black at 100/255.
    const QColor escurecido(qRound(240 * 155 / 255.0), qRound(240 * 155 / 255.0), qRound(240 * 155 / 255.0));
    EXPECT_LE(Distancia(imagem.pixelColor(5, imagem.height() - 5), escurecido), 6);
    // The card: white with its grey border.
    EXPECT_EQ(imagem.pixelColor(cartao + QPoint(20, 20)), QColor(Qt::white));
    EXPECT_EQ(imagem.pixelColor(cartao + QPoint(0, 20)), QColor(224, 224, 224));
    // The ring is drawn in full, in the kind's colour (left edge of the circle, centre row).
    EXPECT_LE(Distancia(imagem.pixelColor(cartao + QPoint(172 + 10, 30 + 48)), CorDoTipo(caso.Tipo)), 30);
    // The OK button's face, beside its caption.
    const TSwalBotao* ok = forma->Botoes()[0];
    EXPECT_LE(Distancia(imagem.pixelColor(cartao + ok->pos() + QPoint(7, ok->height() / 2)), QColor(112, 102, 224)), 6);
    // The focused (last) button wears a translucent halo of its colour around the face.
    const TSwalBotao* focado = forma->Botoes().back();
    ASSERT_TRUE(focado->hasFocus());
    const QColor halo = imagem.pixelColor(cartao + focado->pos() + QPoint(2, focado->height() / 2));
    const QColor corDoFocado = focado->Resultado() == QDialog::Accepted ? QColor(112, 102, 224) : QColor(110, 120, 129);
    const auto misturar = [](int canal) { return qRound(255 + (canal - 255) * 110 / 255.0); };
    EXPECT_LE(Distancia(halo,
                  QColor(misturar(corDoFocado.red()), misturar(corDoFocado.green()), misturar(corDoFocado.blue()))),
        6);
}

INSTANTIATE_TEST_SUITE_P(Tipos, DialogoDesenhado,
    testing::Values(TCasoImagem{"sucesso.png", taSucesso, "Entrada registrada. Ticket 1042.", "OK", ""},
        TCasoImagem{"erro.png", taErro, "Sem conexão com o servidor. Verifique a internet e tente de novo.", "OK", ""},
        TCasoImagem{"aviso.png", taAviso, "Sua sessão expirou. Entre novamente.", "OK", ""},
        TCasoImagem{"info.png", taInfo, "Somente o administrador pode alterar as tarifas.", "OK", ""},
        TCasoImagem{"pergunta.png", taPergunta, "Deseja fechar o programa?", "Sim", "Não"},
        TCasoImagem{"longo.png", taAviso,
            "O caixa desta estação ainda está aberto desde ontem. Feche o caixa anterior "
            "antes de abrir um novo turno; os valores pendentes continuam no caixa antigo.\n"
            "Segunda linha depois de uma quebra.",
            "OK", ""}),
    [](const testing::TestParamInfo<TCasoImagem>& info) {
        std::string nome = info.param.Arquivo;
        return nome.substr(0, nome.find('.'));
    });

} // namespace
