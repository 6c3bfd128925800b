// The bank screen against the scripted server: the charge lifetime's bounds, the secret sent
// only when typed, the certificate's kind chosen by its extension, and the stored provider kept.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DialogosFalsos.h"
#include "EscolhasFalsas.h"
#include "Rvx.Json.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uConfigBanco.h"

namespace {

// The two providers appended to every scripted reply, "a" and "b", with their labels.
const std::string Provedores
    = R"("provedores": [{"nome": "a", "rotulo": "Banco A"}, {"nome": "b", "rotulo": "Banco B"}])";

// Joins the given fields and the providers with a comma only when there are fields. Config("")
// yields {"provedores": [...]}.
std::string Config(const std::string& campos)
{
    return EnvelopeOk("{" + campos + (campos.empty() ? "" : ", ") + Provedores + "}");
}

class TelaDoBanco : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    // Fake file and password pickers, fed from queues the tests fill.
    TEscolhasFalsas Escolhas;
    // Temporary folder for certificate files, removed along with the fixture.
    QTemporaryDir Pasta;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    void TearDown() override { Sessao().Limpar(); }

    // GET and PUT get the same reply, so a save comes back with the config it started from.
    void Abrir(TfrmConfigBanco& tela, const std::string& campos)
    {
        Servidor.Roteirizar("GET", "/banco", {200, Config(campos)});
        Servidor.Roteirizar("PUT", "/banco", {200, Config(campos)});
        tela.show();
        ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && !Servidor.Requisicoes("GET", "/banco").empty(); }));
    }
    // What the last save sent, or null when none was sent.
    TJson UltimoSalvo() const
    {
        const auto pedidos = Servidor.Requisicoes("PUT", "/banco");
        // A default TJson when no PUT was received, otherwise the body of the newest one.
        return pedidos.empty() ? TJson() : TJson::parse(pedidos.back().Corpo);
    }
    void SalvarEEsperar(TfrmConfigBanco& tela)
    {
        // Counts before clicking, so the wait is for a new PUT and not one from an earlier save.
        const size_t antes = Servidor.Requisicoes("PUT", "/banco").size();
        Clicar(tela, "btnSalvar");
        ASSERT_TRUE(
            EsperarAte([&] { return !tela.Ocupado() && Servidor.Requisicoes("PUT", "/banco").size() > antes; }));
    }
    QString Arquivo(const char* nome, const QByteArray& conteudo)
    {
        // Writes the content into the temporary folder and returns its path. A failed open is only
        // recorded, and the path is still returned.
        const QString caminho = QDir(Pasta.path()).filePath(QString::fromLatin1(nome));
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        return caminho;
    }
};

TEST_F(TelaDoBanco, CobrancaExpiraEntreCincoMinutosEUmDia)
{
    TfrmConfigBanco tela;
    Abrir(tela, "");
    // The reply has no "expiracao_padrao", so the field shows 60 minutes.
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtExpiracao")->text(), "60") << "a reply without it shows an hour";
    struct TCaso {
        const char* Minutos;
        int Segundos; // 0: refused before any request
    };
    // Allowed range is 5 to 1440 minutes, so "4" and "1441" are refused, and so is "x", which is
    // not a number. " 5 " is trimmed and sent as 5×60 = 300 seconds. "1440" is sent as 86400.
    for (const TCaso& c : {TCaso{"4", 0}, TCaso{"1441", 0}, TCaso{"x", 0}, TCaso{" 5 ", 300}, TCaso{"1440", 86400}}) {
        // Clears earlier dialogs, so Ultimo and Pedidos speak of this case only.
        Dialogos.Limpar();
        const size_t antes = Servidor.Requisicoes("PUT", "/banco").size();
        Digitar(tela, "edtExpiracao", QString::fromLatin1(c.Minutos));
        if (c.Segundos == 0) {
            Clicar(tela, "btnSalvar");
            EXPECT_EQ(Dialogos.Ultimo().Texto, "A cobrança deve expirar entre 5 minutos e 24 horas.") << c.Minutos;
            EXPECT_EQ(Servidor.Requisicoes("PUT", "/banco").size(), antes) << c.Minutos;
        } else {
            SalvarEEsperar(tela);
            EXPECT_EQ(UltimoSalvo()["expiracao_padrao"], c.Segundos) << c.Minutos;
            EXPECT_TRUE(Dialogos.Pedidos().empty()) << c.Minutos;
        }
    }
}

TEST_F(TelaDoBanco, SegredoSoVaiQuandoDigitado)
{
    TfrmConfigBanco tela;
    Abrir(tela, R"("provedor": "b", "tem_secret": true, "client_id": "id-1", "expiracao_padrao": 600)");
    EXPECT_EQ(Texto(tela, "lblSecret"), "Client Secret (já salvo)");
    SalvarEEsperar(tela);
    TJson salvo = UltimoSalvo();
    // Nothing typed in the secret box means the key is left out of the body, not sent empty.
    EXPECT_FALSE(salvo.contains("client_secret"));
    EXPECT_EQ(salvo["client_id"], "id-1");
    EXPECT_EQ(salvo["provedor"], "b");
    EXPECT_EQ(Texto(tela, "lblSecret"), "Client Secret (já salvo)");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Configuração salva.");

    // The surrounding spaces must reach the server as typed, with no trimming.
    Digitar(tela, "edtSecret", " com espaços ");
    SalvarEEsperar(tela);
    EXPECT_EQ(UltimoSalvo()["client_secret"], " com espaços ");
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtSecret")->text(), "") << "the box empties after saving";
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtSecret")->echoMode(), QLineEdit::Password);
}

TEST_F(TelaDoBanco, SemBancosOferecidosAEscolhaDizPorque)
{
    Servidor.Roteirizar("GET", "/banco", {200, EnvelopeOk(R"({"provedores": []})")});
    TfrmConfigBanco tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && !Servidor.Requisicoes("GET", "/banco").empty(); }));
    const auto* bancos = Controle<QComboBox>(tela, "cbxBanco");
    // No items, so the placeholder text is what the user sees.
    EXPECT_EQ(bancos->count(), 0);
    EXPECT_EQ(bancos->placeholderText(), "Nenhum banco disponível: este servidor não oferece o Pix integrado.");
}

TEST_F(TelaDoBanco, ProvedorGuardadoForaDaListaNaoViraOPrimeiro)
{
    TfrmConfigBanco tela;
    Abrir(tela, R"("provedor": "c", "expiracao_padrao": 600)");
    // Stored provider "c" is in neither list entry. The combo shows nothing selected, and saving
    // must send "c" back unchanged.
    EXPECT_EQ(Controle<QComboBox>(tela, "cbxBanco")->currentIndex(), -1);
    SalvarEEsperar(tela);
    EXPECT_EQ(UltimoSalvo()["provedor"], "c");
    // Only an explicit choice replaces it. Index 1 is "b".
    Controle<QComboBox>(tela, "cbxBanco")->setCurrentIndex(1);
    SalvarEEsperar(tela);
    EXPECT_EQ(UltimoSalvo()["provedor"], "b");
}

TEST_F(TelaDoBanco, TipoDoCertificadoPelaExtensao)
{
    TfrmConfigBanco tela;
    Abrir(tela, R"("expiracao_padrao": 600)");
    Servidor.Roteirizar("POST", "/banco/certificado",
        {200, Config(R"("tem_certificado": true, "cert_validade": "2036-06-30", "expiracao_padrao": 600)")});
    // 100 bytes encode to 136 base64 characters, long enough to test the line break the body
    // carries after the first 76.
    const QByteArray bytes(100, 'x');
    const QString pfx = Arquivo("empresa.P12", bytes);
    const QString pem = Arquivo("empresa.pem", "certificado");
    const QString chave = Arquivo("empresa.key", "chave");
    const auto enviados = [&] { return Servidor.Requisicoes("POST", "/banco/certificado"); };

    // A bundle in capitals asks for its password with hidden echo.
    Escolhas.Arquivos = {pfx};
    // One queued password for the single prompt that a .p12 or .pfx bundle raises. An uppercase
    // extension must still be recognized.
    Escolhas.Senhas = {QStringLiteral("s3nha")};
    Clicar(tela, "btnCertificado");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && enviados().size() == 1; }));
    TJson corpo = TJson::parse(enviados().back().Corpo);
    EXPECT_EQ(corpo["tipo"], "pfx");
    EXPECT_EQ(corpo["senha"], "s3nha");
    EXPECT_FALSE(corpo.contains("chave"));
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(corpo["arquivo"])), bytes);
    // The encoded file is broken into lines with CRLF after every 76 characters. Decoding above
    // still gives back the original bytes.
    EXPECT_EQ(std::string(corpo["arquivo"]).substr(76, 2), "\r\n");
    EXPECT_EQ(Escolhas.PerguntasDeSenha, QStringList{"Tarvola | Senha do certificado:"});
    EXPECT_EQ(Texto(tela, "lblCertificado"), "Certificado enviado — válido até 30/06/2036");
    EXPECT_EQ(Texto(tela, "lblMensagem"), "Certificado enviado.");

    // A .pem certificate wants its key file; cancelling that sends nothing.
    Escolhas.Filtros.clear();
    // Queue for two clicks. The first takes the .pem and then gets no key (cancel). The second
    // takes the .pem and the key.
    Escolhas.Arquivos = {pem, std::nullopt, pem, chave};
    Clicar(tela, "btnCertificado");
    // The message comes before the key picker opens. The cancelled key picker sends nothing.
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Agora escolha o arquivo da chave privada (.key) do mesmo certificado.");
    EXPECT_EQ(enviados().size(), 1u);
    Clicar(tela, "btnCertificado");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && enviados().size() == 2; }));
    // Each picker records its filter: certificate, key, certificate, key, one pair per click.
    EXPECT_EQ(
        Escolhas.Filtros, (QStringList{FiltroCertificado, FiltroChavePrivada, FiltroCertificado, FiltroChavePrivada}));
    corpo = TJson::parse(enviados().back().Corpo);
    EXPECT_EQ(corpo["tipo"], "crt_key");
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(corpo["chave"])), "chave");
    // A certificate-and-key pair carries no password.
    EXPECT_FALSE(corpo.contains("senha"));

    // A file that cannot be read goes nowhere.
    Escolhas.Arquivos = {QDir(Pasta.path()).filePath("sumiu.pfx")};
    // The chosen file does not exist, so reading fails before any request.
    Clicar(tela, "btnCertificado");
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Não consegui ler o arquivo escolhido.");
    EXPECT_EQ(enviados().size(), 2u);
}

TEST_F(TelaDoBanco, FalhaDoTesteMostraAMensagemDoBanco)
{
    TfrmConfigBanco tela;
    Abrir(tela, R"("expiracao_padrao": 600)");
    // A 422 carrying the bank's refusal text as its message.
    Servidor.Roteirizar("POST", "/banco/testar",
        {422, EnvelopeErro("banco_recusou", "O banco recusou (HTTP 401): Credenciais invalidas")});
    Clicar(tela, "btnTestar");
    ASSERT_TRUE(EsperarAte([&] { return !tela.Ocupado() && !Dialogos.Pedidos().empty(); }));
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "O banco recusou (HTTP 401): Credenciais invalidas");
    // The text goes only to the warning dialog, and the status label stays empty.
    EXPECT_EQ(Texto(tela, "lblMensagem"), "");
}

} // namespace
