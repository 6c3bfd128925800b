// The common frame of the screens: a subtitle learnt after the band is built, the focus given
// back when a busy state ends, and the message line's two looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Tela.h"
#include "Telas.h"

namespace {

// A minimal screen built from TTela's helpers: a top band whose subtitle starts empty, two edits,
// the message line and a row of two buttons. The using-declarations make TTela's protected members
// callable from the tests.
class TTelaDeExemplo : public TTela {
public:
    TTelaDeExemplo()
        : TTela(nullptr)
    {
        auto* raiz = new QVBoxLayout(this);
        // The subtitle is passed empty here so the first test can check that it takes no height
        // until text is set after the band is built.
        raiz->addWidget(CriarFaixaTopo(QStringLiteral("Itens do ticket"), QString(), "lblNome", "lblSub"));
        edtValor = CriarCampo("edtValor");
        edtObs = CriarCampo("edtObs");
        btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Salvar"), TPapelBotao::Padrao);
        btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar"), TPapelBotao::Cancelar);
        raiz->addWidget(edtValor);
        raiz->addWidget(edtObs);
        raiz->addWidget(CriarLinhaMensagem());
        raiz->addLayout(LinhaDeBotoes({btnSalvar, btnFechar}));
        resize(420, 300);
    }
    using TTela::EntrarOcupado;
    using TTela::MostrarMensagem;
    using TTela::MostrarSucesso;
    using TTela::SairOcupado;
    using TTela::Subtitulo;

    QLineEdit* edtValor;
    QLineEdit* edtObs;
    QPushButton* btnSalvar;
    QPushButton* btnFechar;
};

class TelaBase : public ::testing::Test {
protected:
    TTelaDeExemplo Tela;
    // Focus checks depend on the window being active, so SetUp waits for activation before any
    // test runs.
    void SetUp() override
    {
        Tela.show();
        QApplication::setActiveWindow(&Tela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Tela));
    }
};

TEST_F(TelaBase, SubtituloDefinidoDepoisDeMontadaAparece)
{
    EXPECT_EQ(Tela.Subtitulo()->height(), 0) << "an empty subtitle takes no room under the title";
    Tela.Subtitulo()->setText(QStringLiteral("Ticket 000241  -  RIO2A19"));
    // The label is not resized by the same call that sets its text, so the test polls until its
    // height reaches the size hint.
    ASSERT_TRUE(EsperarAte([&] { return Tela.Subtitulo()->height() >= Tela.Subtitulo()->sizeHint().height(); }));
    EXPECT_TRUE(Tela.Subtitulo()->isVisible());
    EXPECT_GT(Tela.Subtitulo()->height(), 0);
}

TEST_F(TelaBase, FimDoOcupadoDevolveOFocoAoControleQueOPerdeu)
{
    struct TCaso {
        const char* Nome;
        bool ValorDesabilitado; // the focused edit is among the controls the busy state disables
        const char* FocoDepois;
    };
    // Both cases start with the focus on edtValor and differ only in whether edtValor is among the
    // controls disabled while busy.
    const TCaso casos[] = {
        {"o campo desabilitado recebe o foco de volta", true, "edtValor"},
        {"um campo que seguiu habilitado fica com o foco", false, "edtValor"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Tela.edtValor->setFocus();
        ASSERT_TRUE(EsperarAte([&] { return Tela.edtValor->hasFocus(); }));
        if (caso.ValorDesabilitado)
            Tela.EntrarOcupado(Tela.btnSalvar, QStringLiteral("Aguarde..."), {Tela.edtValor, Tela.edtObs});
        else
            Tela.EntrarOcupado(Tela.btnSalvar, QStringLiteral("Aguarde..."), {Tela.edtObs});
        // Disabling the focused edit takes its focus away, so the focus stays only when edtValor
        // was left enabled.
        EXPECT_EQ(Tela.edtValor->hasFocus(), !caso.ValorDesabilitado);
        Tela.SairOcupado();
        // This guards the objectName call below against a window with no focused widget.
        ASSERT_NE(Tela.focusWidget(), nullptr);
        EXPECT_EQ(Tela.focusWidget()->objectName(), caso.FocoDepois);
        EXPECT_TRUE(Tela.edtValor->isEnabled());
    }
    // A control the user moved to during the busy state keeps the focus.
    Tela.edtValor->setFocus();
    // Here edtValor is the only control disabled, and the next assertion expects the focus to have
    // moved on to edtObs.
    Tela.EntrarOcupado(Tela.btnSalvar, QStringLiteral("Aguarde..."), {Tela.edtValor});
    ASSERT_TRUE(Tela.edtObs->hasFocus()) << "Qt moved the focus on to the next control";
    Tela.btnFechar->setFocus();
    Tela.SairOcupado();
    EXPECT_TRUE(Tela.btnFechar->hasFocus());
}

// Whether any pixel of the line is drawn near `cor` (the darkest parts of anti-aliased glyphs).
bool TemCor(QLabel* linha, const QColor& cor)
{
    // The label is rendered to an image and every pixel is scanned, so the check depends on what
    // is drawn rather than on a style property.
    const QImage imagem = linha->grab().toImage();
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) {
            const QColor p = imagem.pixelColor(x, y);
            // The distance is summed over the three channels. For example, pixel (200,30,30)
            // against colour (220,20,20) gives 20+10+10 = 40, which is a match.
            if (std::abs(p.red() - cor.red()) + std::abs(p.green() - cor.green()) + std::abs(p.blue() - cor.blue())
                < 60)
                return true;
        }
    return false;
}

TEST_F(TelaBase, LinhaDeMensagemComAparenciaDeErroOuDeSucesso)
{
    // The message line is looked up by its object name.
    auto* linha = Controle<QLabel>(Tela, "lblMensagem");
    const QColor vermelho(CorMensagem), verde(CorMensagemSucesso);
    Tela.MostrarSucesso(QStringLiteral("Tarifas salvas."));
    EXPECT_EQ(linha->text(), "Tarifas salvas.");
    EXPECT_TRUE(TemCor(linha, verde));
    EXPECT_FALSE(TemCor(linha, vermelho));
    Tela.MostrarMensagem(QStringLiteral("Informe o valor."));
    EXPECT_TRUE(TemCor(linha, vermelho));
    EXPECT_FALSE(TemCor(linha, verde));
    // This success message comes right after an error.
    Tela.MostrarSucesso(QStringLiteral("2 usuários"));
    EXPECT_TRUE(TemCor(linha, verde)) << "a success after an error loses the error's look";
    EXPECT_FALSE(TemCor(linha, vermelho));
}

} // namespace
