// Self-update against a real tarvola-servidor: the operator publishes two signed builds
// with "publicar-versao", the second one broken. The workstation takes the first, then
// tries the second, and ends on the first one, running, with the same command line.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "BuildsDeTeste.h"
#include "Rvx.Atualizador.h"
#include "Rvx.Config.h"
#include "Rvx.Conexao.h"
#include "Rvx.Troca.h"
#include "ServidorReal.h"

namespace {

std::string Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<ausente>");
}

class AtualizacaoContraServidorReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string erro;
        ASSERT_TRUE(FServidor.Iniciar(erro)) << erro;
        DefinirUrlBase(FServidor.UrlBase());
        DefinirChaveEmpresa(FServidor.Chave());
        std::string saida;
        const QString chave = FPublicacoes.filePath(QStringLiteral("assinatura.chave"));
        ASSERT_EQ(FServidor.Comando({"gerar-chave-assinatura", "--saida", chave.toStdString()}, saida), 0);
        const std::string prefixo = "Chave pública: ";
        ASSERT_EQ(saida.rfind(prefixo, 0), 0u) << saida;
        FChavePublica = QString::fromStdString(saida.substr(prefixo.size())).trimmed();
        FArquivoChave = chave;
        FPrograma = FEstacao.filePath(QStringLiteral("tarvola"));
    }
    void TearDown() override
    {
        EncerrarBuilds(FPrograma);
        DefinirChaveEmpresa("");
    }

    void Publicar(const QByteArray& build, const std::string& versao)
    {
        const QString arquivo = FPublicacoes.filePath(QString::fromStdString("build-" + versao));
        ASSERT_TRUE(GravarExecutavel(arquivo, build));
        std::string saida;
        ASSERT_EQ(FServidor.Comando({"publicar-versao", "--arquivo", arquivo.toStdString(), "--versao", versao,
                                        "--chave-assinatura", FArquivoChave.toStdString()},
                      saida),
            0)
            << saida;
    }

    // What the workstation's program, reporting `versao`, does at start: check the server and,
    // when a newer build is offered, take it and restart into it with its own arguments.
    // The refusal message when it does not take it.
    std::optional<TDesfechoReinicio> Iniciar(const QString& versao, QString& recusa) const
    {
        const TValidacao v = ValidarServidor();
        EXPECT_TRUE(v.Online) << v.Mensagem.toStdString();
        if (!v.AtualizacaoDisponivel)
            return std::nullopt;
        const TAtualizador estacao(FPrograma, FChavePublica, RenomearArquivo, versao);
        const TResultadoAtualizacao r = estacao.BaixarETrocar(v, {});
        if (!r.Ok) {
            recusa = r.Mensagem;
            return std::nullopt;
        }
        return estacao.Reiniciar({"visualizar"}, std::chrono::seconds(20));
    }

    TServidorReal FServidor;
    QTemporaryDir FPublicacoes;
    QTemporaryDir FEstacao;
    QString FChavePublica;
    QString FArquivoChave;
    QString FPrograma;
};

TEST_F(AtualizacaoContraServidorReal, BuildQuebradaVoltaParaAPrimeiraQueSegueRodando)
{
    ASSERT_TRUE(GravarExecutavel(FPrograma, BuildDeTeste("1.5.4", "confirmar")));
    QString recusa;

    const QByteArray primeira = BuildDeTeste("1.6.0", "confirmar");
    Publicar(primeira, "1.6.0");
    EXPECT_EQ(Iniciar("1.5.4", recusa), TDesfechoReinicio::Iniciado) << recusa.toStdString();
    auto inicios = AguardarInicios(FPrograma, 1);
    ASSERT_EQ(inicios.size(), 1u);
    EXPECT_EQ(inicios[0].Versao, "1.6.0");
    EXPECT_EQ(Conteudo(FPrograma), primeira.toStdString());
    EncerrarBuilds(FPrograma); // the user closes the program

    Publicar(BuildDeTeste("1.7.0", "sair"), "1.7.0");
    EXPECT_EQ(Iniciar("1.6.0", recusa), TDesfechoReinicio::Desfeito) << recusa.toStdString();
    inicios = AguardarInicios(FPrograma, 3);
    ASSERT_EQ(inicios.size(), 3u);
    EXPECT_EQ(inicios[1].Versao, "1.7.0");
    const TInicioRegistrado& ultimo = inicios[2];
    EXPECT_EQ(ultimo.Versao, "1.6.0");
    EXPECT_EQ(ultimo.Argumentos, "visualizar");
    EXPECT_EQ(
        ultimo.Aviso, "A versão 1.7.0 não abriu neste computador. O programa voltou para a versão anterior (1.6.0).");
    EXPECT_TRUE(BuildRodando(FEstacao.path(), ultimo.Pid));
    EXPECT_EQ(Conteudo(FPrograma), primeira.toStdString());

    // The broken build stays published; the first one, starting again, does not take it.
    EXPECT_FALSE(Iniciar("1.6.0", recusa).has_value());
    EXPECT_EQ(recusa, QString::fromUtf8(MsgVersaoDesfeita).arg("1.7.0"));
    EXPECT_EQ(Conteudo(FPrograma), primeira.toStdString());
    EXPECT_TRUE(BuildRodando(FEstacao.path(), ultimo.Pid));
}

} // namespace
