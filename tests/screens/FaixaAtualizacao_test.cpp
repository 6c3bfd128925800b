// The update banner of a program installed from the package: it names the new version and asks
// for the package to be updated; it never downloads a build to replace the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "DialogosFalsos.h"
#include "Rvx.Config.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uFaixaAtualizacao.h"

namespace {

class FaixaDoPacote : public ::testing::Test {
protected:
    void SetUp() override
    {
        ApontarClientePara(Servidor);
        DefinirChaveEmpresa("chave");
        // The package's layout: the program in bin/, its desktop entry in share/applications/.
        const QDir prefixo(Pasta.path());
        prefixo.mkpath("bin");
        prefixo.mkpath("share/applications");
        QFile(prefixo.filePath("share/applications/tarvola.desktop")).open(QIODevice::WriteOnly);
        Programa = prefixo.filePath("bin/tarvola");
        Servidor.Roteirizar("GET", "/ping", {200, EnvelopeOk(R"({"banco": "ok", "schema": "ok"})")});
    }
    void TearDown() override { DefinirChaveEmpresa(""); }

    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    QTemporaryDir Pasta;
    QString Programa;
};

TEST_F(FaixaDoPacote, PedeOPacoteEmVezDeBaixar)
{
    for (const bool obrigatoria : {false, true}) {
        SCOPED_TRACE(obrigatoria ? "obrigatória" : "opcional");
        Servidor.Roteirizar("GET", "/versao",
            {200,
                EnvelopeOk(std::string(R"({"atualizacao_disponivel": true, "versao_atual": "1.6.0", "sha256": "00",
              "atualizacao_obrigatoria": )")
                    + (obrigatoria ? "true" : "false") + "}")});
        Dialogos.Limpar();
        TFaixaAtualizacao faixa(nullptr, Programa);
        faixa.Consultar(true);
        ASSERT_TRUE(EsperarAte([&] { return !Dialogos.Pedidos().empty(); }));
        const QString texto = "Nova versão 1.6.0 disponível: peça ao responsável para atualizar o pacote.";
        EXPECT_EQ(Controle<QLabel>(faixa, "lblAtualizacao")->text(), texto);
        EXPECT_TRUE(faixa.isVisible());
        EXPECT_FALSE(Controle<QPushButton>(faixa, "btnAtualizarAgora")->isVisible());
        EXPECT_EQ(Dialogos.Ultimo().Texto, texto);
        EXPECT_EQ(Dialogos.Pedidos().size(), 1u) << "no question about downloading";
        EXPECT_TRUE(Servidor.Requisicoes("GET", "/app/download").empty());
    }
}

} // namespace
