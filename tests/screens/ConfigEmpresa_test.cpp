/*
 * Drives the company settings screen TfrmConfigEmpresa through scripted server replies. It checks
 * what the screen refuses before saving, what its save request carries, the CEP and CNPJ lookups
 * made on leaving a field, the logo preview, upload and removal, and how an expired session ends.
 * The TelaEmpresa fixture points the client at Servidor and starts each test with an admin
 * session. Abrir must run before any control is touched: it scripts the load reply, shows the
 * screen and waits until it is idle. Replies for one route are served in the order scripted, so a
 * test that reloads the screen scripts one reply per load and opens with Abrir(std::nullopt).
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>
#include <nlohmann/json.hpp>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uConfigEmpresa.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

// Load reply used by most tests. It carries fields this screen does not show (print policies,
// accounting contact, SMTP settings), so a save can be checked to send them back unchanged. It
// says a mail password exists without holding one, and it has no logo keys; the logo tests splice
// those in.
const char* const EmpresaSemLogo = R"({"razao_social": "Pátio Central Ltda", "nome_fantasia": "Pátio Central",
  "cpf_cnpj": "", "email": "contato@patio.com.br", "vagas_total": 30, "cep": "01001-000",
  "imp_avulso_entrada": "nunca", "imp_fechamento_caixa": "detalhado", "email_contabilidade": "c@contab.com.br",
  "responsavel_contabilidade": "Rita", "smtp_host": "smtp.patio.com.br", "smtp_porta": 465, "smtp_usuario": "u",
  "tem_smtp_senha": true, "flg_logo_cupom": true})";

// Encodes a solid red image of the given size as PNG bytes in memory. The upload test compares the
// decoded upload with a fresh PngDe(30, 30), so equal arguments must give equal bytes.
QByteArray PngDe(int largura, int altura)
{
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    imagem.save(&saida, "PNG");
    return bytes;
}

// TearDown destroys the screen before clearing the session. Servidor and Dialogos are declared
// before Tela, so they outlive it in any case, since members are destroyed in reverse order.
class TelaEmpresa : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;
    std::unique_ptr<TfrmConfigEmpresa> Tela;

    // After pointing the client at Servidor, clears whatever a previous test left in the session,
    // then logs in with the tokens "tk"/"rf" and the admin profile.
    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
    }
    void TearDown() override
    {
        Tela.reset();
        Sessao().Limpar();
    }
    // Empresa: the company record of the screen's loading, or nothing when the test scripted the
    // replies (the fake server serves one route's replies in the order scripted).
    void Abrir(std::optional<std::string> empresa = EmpresaSemLogo)
    {
        // Only scripts the load when given a record, so a test that needs several load replies in
        // order can script them all itself.
        if (empresa)
            Servidor.Roteirizar("GET", "/configuracoes", {200, EnvelopeOk(*empresa)});
        Tela = std::make_unique<TfrmConfigEmpresa>();
        Tela->show();
        // The load counts as finished only when the screen is not busy and lblMensagem is empty,
        // so a load ending in an error message fails this assertion.
        ASSERT_TRUE(EsperarAte([&] { return !Tela->Ocupado() && Texto(*Tela, "lblMensagem").isEmpty(); }));
    }
    // sendEvent delivers the focus-out synchronously without moving the real focus, and it is what
    // makes the screen run the lookup tied to leaving that field.
    void SairDe(const char* campo)
    {
        QFocusEvent saida(QEvent::FocusOut);
        QCoreApplication::sendEvent(Controle<QLineEdit>(*Tela, campo), &saida);
    }
    // Returns a null JSON value when the screen never sent a PUT.
    ordered_json UltimoSalvo() const
    {
        const auto pedidos = Servidor.Requisicoes("PUT", "/configuracoes");
        return pedidos.empty() ? ordered_json() : ordered_json::parse(pedidos.back().Corpo);
    }
};

TEST_F(TelaEmpresa, SalvarValidaEmailEVagas)
{
    struct TCaso {
        const char* Email;
        const char* Vagas;
        const char* Mensagem;
    };
    const TCaso casos[] = {
        {"sem-arroba.com.br", "10",
            "Informe o e-mail da empresa: é para onde vai o código quando alguém esquece a senha."},
        {"@patio.com.br", "10", "Informe o e-mail da empresa: é para onde vai o código quando alguém esquece a senha."},
        {"nome.sobrenome@patio", "10",
            "Informe o e-mail da empresa: é para onde vai o código quando alguém esquece a senha."},
        {"a@b.c", "", "Informe o número de vagas (zero se não quiser controlar)."},
        {"a@b.c", "-1", "Informe o número de vagas (zero se não quiser controlar)."},
        {"a@b.c", "dez", "Informe o número de vagas (zero se não quiser controlar)."},
    };
    Abrir();
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Email + std::string(" / ") + caso.Vagas);
        Digitar(*Tela, "edtEmail", caso.Email);
        Digitar(*Tela, "edtVagas", caso.Vagas);
        Clicar(*Tela, "btnSalvar");
        EXPECT_EQ(Texto(*Tela, "lblMensagem"), QString::fromUtf8(caso.Mensagem));
        // No PUT is scripted yet, so an empty request list after each click shows the refusal came
        // before anything was sent.
        EXPECT_TRUE(Servidor.Requisicoes("PUT", "/configuracoes").empty());
    }

    // In the valid save that follows, " 0 " is accepted as zero vagas once trimmed, and "sp" must
    // reach the body as "SP".
    Servidor.Roteirizar("PUT", "/configuracoes", {200, EnvelopeOk()});
    Digitar(*Tela, "edtEmail", " novo@patio.com.br ");
    Digitar(*Tela, "edtVagas", " 0 ");
    Digitar(*Tela, "edtUf", "sp");
    Controle<QCheckBox>(*Tela, "chkQr")->setChecked(true);
    Clicar(*Tela, "btnSalvar");
    // A successful save closes the screen with mrOk and announces it in a dialog rather than in
    // lblMensagem.
    ASSERT_TRUE(EsperarAte([&] { return Tela->result() == mrOk; }));
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Dados da empresa salvos.");
    const ordered_json corpo = UltimoSalvo();
    EXPECT_EQ(corpo["email"], "novo@patio.com.br");
    EXPECT_EQ(corpo["vagas_total"], 0);
    EXPECT_EQ(corpo["estado"], "SP");
    EXPECT_EQ(corpo["flg_qr_code"], true);
    // What this screen does not show goes back as it came, and the mail password is not sent.
    EXPECT_EQ(corpo["imp_avulso_entrada"], "nunca");
    EXPECT_EQ(corpo["imp_fechamento_caixa"], "detalhado");
    EXPECT_EQ(corpo["email_contabilidade"], "c@contab.com.br");
    EXPECT_EQ(corpo["responsavel_contabilidade"], "Rita");
    EXPECT_EQ(corpo["smtp_host"], "smtp.patio.com.br");
    EXPECT_EQ(corpo["smtp_porta"], 465);
    EXPECT_FALSE(corpo.contains("smtp_senha"));
}

TEST_F(TelaEmpresa, SalvarSoDepoisDeUmaMudancaEFalhaMantemOQueFoiDigitado)
{
    Abrir();
    // Right after the load nothing has changed, so saving is disabled; checking any box enables
    // it.
    EXPECT_FALSE(Controle<QPushButton>(*Tela, "btnSalvar")->isEnabled());
    Controle<QCheckBox>(*Tela, "chkCaixa")->setChecked(true);
    EXPECT_TRUE(Controle<QPushButton>(*Tela, "btnSalvar")->isEnabled());

    // The cleared trade name is refused by the server here, and the expected message is the one
    // scripted in the 422 reply. The screen then stays open with the button enabled and the
    // checkbox still checked, so a retry needs no retyping.
    Servidor.Roteirizar("PUT", "/configuracoes", {422, EnvelopeErro("x", "Informe o nome fantasia.")});
    Digitar(*Tela, "edtFantasia", "");
    Clicar(*Tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return Texto(*Tela, "lblMensagem") == "Informe o nome fantasia."; }));
    EXPECT_TRUE(Tela->isVisible());
    EXPECT_TRUE(Controle<QPushButton>(*Tela, "btnSalvar")->isEnabled());
    EXPECT_TRUE(Controle<QCheckBox>(*Tela, "chkCaixa")->isChecked());
}

TEST_F(TelaEmpresa, CepConsultadoUmaVezPorNumero)
{
    Abrir();
    // The CEP route holds digits only, so the masked "04538-133" typed below must be looked up as
    // 04538133.
    Servidor.Roteirizar("GET", "/consultas/cep/04538133",
        {200, EnvelopeOk(R"({"logradouro": "Av. Brig. Faria Lima", "bairro": "Itaim Bibi", "cidade": "São Paulo",
            "estado": "SP"})")});
    SairDe("edtCep");
    // Leaving the box with the CEP that came in the load starts no lookup: the only request so far
    // is the load.
    EXPECT_EQ(Servidor.Requisicoes().size(), 1u) << "the loaded CEP is not looked up again";
    Digitar(*Tela, "edtCep", "04538-133");
    SairDe("edtCep");
    ASSERT_TRUE(EsperarAte([&] { return Controle<QLineEdit>(*Tela, "edtCidade")->text() == "São Paulo"; }));
    EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtRua")->text(), "Av. Brig. Faria Lima");
    EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtUf")->text(), "SP");
    EXPECT_TRUE(Controle<QPushButton>(*Tela, "btnSalvar")->isEnabled()) << "filled boxes count as changes";
    // Leaving again with the same number, and then retyping it without the dash, must not repeat
    // the lookup, so numbers are compared by their digits. qWait leaves time for a stray request
    // to appear before counting.
    SairDe("edtCep");
    Digitar(*Tela, "edtCep", "04538133");
    SairDe("edtCep");
    QTest::qWait(100);
    EXPECT_EQ(Servidor.Requisicoes("GET", "/consultas/cep/04538133").size(), 1u);
}

TEST_F(TelaEmpresa, CnpjConsultadoGuardaOQueJaFoiDigitadoEAvisaSituacao)
{
    struct TCaso {
        const char* Situacao;
        const char* Mensagem;
    };
    // ATIVA and ativa both give no notice, so situação is compared ignoring case; BAIXADA is shown
    // as a warning with the text as received.
    const TCaso casos[] = {{"ATIVA", ""}, {"ativa", ""}, {"BAIXADA", "Atenção: situação do CNPJ na Receita: BAIXADA"}};
    int numero = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Situacao);
        Abrir();
        // Appending the case counter gives each case a different number, and so its own route and
        // scripted reply.
        const std::string cnpj = "1122233300018" + std::to_string(numero++);
        Servidor.Roteirizar("GET", "/consultas/cnpj/" + cnpj,
            {200,
                EnvelopeOk(std::string(R"({"razao_social": "ACME LTDA", "nome_fantasia": "ACME",
                "situacao": ")")
                    + caso.Situacao
                    + R"(", "logradouro": "RUA A", "numero": "10", "cidade": "CAMPINAS", "cep": "13010000",
                "telefone": "1933334444", "email": "acme@acme.com"})")});
        // The phone is blanked first to show that a blank box is filled from the lookup.
        Digitar(*Tela, "edtFone", "");
        Digitar(*Tela, "edtDoc", QString::fromStdString(cnpj));
        SairDe("edtDoc");
        ASSERT_TRUE(EsperarAte([&] { return Controle<QLineEdit>(*Tela, "edtRazao")->text() == "ACME LTDA"; }));
        // The lookup fills razão social and blank boxes but keeps the loaded trade name and
        // e-mail. The CEP loaded as 01001-000 is still replaced by the looked-up 13010000.
        EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtFantasia")->text(), "Pátio Central") << "typed trade name kept";
        EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtEmail")->text(), "contato@patio.com.br");
        EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtFone")->text(), "1933334444") << "a blank phone is filled";
        EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtRua")->text(), "RUA A");
        EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtNum")->text(), "10");
        EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtCep")->text(), "13010000");
        EXPECT_EQ(Texto(*Tela, "lblMensagem"), QString::fromUtf8(caso.Mensagem));
    }
    // A CPF is never looked up.
    Digitar(*Tela, "edtDoc", "12345678909");
    // An 11-digit document is a CPF. After leaving the box and a short wait, no request may have
    // gone to the CNPJ route for it.
    SairDe("edtDoc");
    QTest::qWait(100);
    for (const auto& pedido : Servidor.Requisicoes())
        EXPECT_NE(pedido.Caminho, "/consultas/cnpj/12345678909");
}

TEST_F(TelaEmpresa, LogoSemImagemNaoDeixaMarcarAImpressao)
{
    Abrir();
    // The record says flg_logo_cupom true, yet with no logo the print option stays disabled, as
    // does removal; only sending is offered.
    EXPECT_EQ(Texto(*Tela, "lblLogoInfo"), "Nenhuma logo enviada. Use PNG ou JPG, até 2 MB.");
    EXPECT_FALSE(Controle<QCheckBox>(*Tela, "chkLogoCupom")->isEnabled());
    EXPECT_FALSE(Controle<QPushButton>(*Tela, "btnLogoRemover")->isEnabled());
    EXPECT_TRUE(Controle<QPushButton>(*Tela, "btnLogoEnviar")->isEnabled());
}

// The preview comes in the background: the screen is usable while a slow download runs.
TEST_F(TelaEmpresa, PreviaDaLogoBaixadaSemTravarATela)
{
    // The logo download is answered after 800 ms with a PNG content type, long enough to use the
    // screen before it arrives.
    TRespostaFalsa imagem{200, PngDe(40, 20).toStdString(), 800ms};
    imagem.TipoConteudo = "image/png";
    Servidor.Roteirizar("GET", "/configuracoes/logo", imagem);
    // Inserting at index 1 puts the logo keys right after the opening brace; the trailing comma
    // and space join them to the rest of the record.
    std::string comLogo = EmpresaSemLogo;
    comLogo.insert(
        1, R"("tem_logo": true, "logo_bytes": 3072, "logo_tamanho": "40 x 20 px", "logo_mime": "image/png", )");
    Abrir(comLogo);
    // The info line comes from the record, not the image, so it is there while the download runs:
    // logo_tamanho as sent, then 3072 bytes / 1024 shown as 3 KB.
    EXPECT_EQ(Texto(*Tela, "lblLogoInfo"), "40 x 20 px  -  3 KB");
    EXPECT_TRUE(Controle<QLabel>(*Tela, "imgLogo")->pixmap().isNull()) << "still downloading";
    Digitar(*Tela, "edtNum", "12");
    EXPECT_TRUE(Controle<QPushButton>(*Tela, "btnSalvar")->isEnabled());
    ASSERT_TRUE(EsperarAte([&] { return !Controle<QLabel>(*Tela, "imgLogo")->pixmap().isNull(); }));
    // The print option is enabled only once the preview has arrived, and the image is downloaded
    // once.
    EXPECT_TRUE(Controle<QCheckBox>(*Tela, "chkLogoCupom")->isEnabled());
    EXPECT_EQ(Servidor.Requisicoes("GET", "/configuracoes/logo").size(), 1u);
}

TEST_F(TelaEmpresa, EnviarERemoverLogoGuardamAsEdicoes)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("logo.png");
    QFile saida(arquivo);
    ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
    saida.write(PngDe(30, 30));
    saida.close();

    std::string comLogo = EmpresaSemLogo;
    comLogo.insert(
        1, R"("tem_logo": true, "logo_bytes": 2048, "logo_tamanho": "30 x 30 px", "logo_mime": "image/png", )");
    // Loading, the refresh after sending, the refresh after removing.
    for (const std::string& empresa : {std::string(EmpresaSemLogo), comLogo, std::string(EmpresaSemLogo)})
        Servidor.Roteirizar("GET", "/configuracoes", {200, EnvelopeOk(empresa)});
    // No default record: the three load replies above are taken in order by the first load, the
    // reload after sending and the reload after removing. EscolherImagem then returns the
    // temporary file instead of asking the user.
    Abrir(std::nullopt);
    Tela->EscolherImagem = [arquivo](QWidget*) { return arquivo; };
    Servidor.Roteirizar("POST", "/configuracoes/logo", {200, EnvelopeOk()});
    TRespostaFalsa imagem{200, PngDe(30, 30).toStdString()};
    imagem.TipoConteudo = "image/png";
    Servidor.Roteirizar("GET", "/configuracoes/logo", imagem);

    // An unsaved edit made before sending must survive the reload that follows the upload.
    Digitar(*Tela, "edtBairro", "Centro novo");
    Clicar(*Tela, "btnLogoEnviar");
    // The new info line comes from the second load reply: 2048 bytes shown as 2 KB.
    ASSERT_TRUE(EsperarAte([&] { return Texto(*Tela, "lblLogoInfo") == "30 x 30 px  -  2 KB"; }));
    EXPECT_EQ(Texto(*Tela, "lblMensagem"), "Logo enviada.");
    EXPECT_EQ(Controle<QLineEdit>(*Tela, "edtBairro")->text(), "Centro novo") << "unsaved edits stay";
    EXPECT_TRUE(Controle<QPushButton>(*Tela, "btnSalvar")->isEnabled());
    // The upload body is JSON whose arquivo field holds the file in Base64; decoding it must give
    // back the PNG written to disk.
    const ordered_json enviado = ordered_json::parse(Servidor.Requisicoes("POST", "/configuracoes/logo").at(0).Corpo);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(enviado["arquivo"].get<std::string>())), PngDe(30, 30));
    ASSERT_TRUE(EsperarAte([&] { return !Controle<QLabel>(*Tela, "imgLogo")->pixmap().isNull(); }));

    Servidor.Roteirizar("DELETE", "/configuracoes/logo", {200, EnvelopeOk()});
    // The DELETE reply is already scripted, so an empty DELETE list after answering no shows the
    // refusal stops before sending.
    Dialogos.Responder(false);
    Clicar(*Tela, "btnLogoRemover");
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Remover a logo da empresa?");
    EXPECT_TRUE(Servidor.Requisicoes("DELETE", "/configuracoes/logo").empty());
    Dialogos.Responder(true);
    Clicar(*Tela, "btnLogoRemover");
    // The third load reply, without a logo, disables the print option and clears the preview after
    // the removal.
    ASSERT_TRUE(EsperarAte([&] { return Texto(*Tela, "lblMensagem") == "Logo removida." && !Tela->Ocupado(); }));
    ASSERT_TRUE(EsperarAte([&] { return !Controle<QCheckBox>(*Tela, "chkLogoCupom")->isEnabled(); }));
    EXPECT_TRUE(Controle<QLabel>(*Tela, "imgLogo")->pixmap().isNull());
}

TEST_F(TelaEmpresa, SessaoExpiradaFechaComAbortar)
{
    // The load gets 401, and the refresh is scripted to fail too, so the session cannot be
    // renewed. Abrir is not used, because it waits for an idle screen with no message. The screen
    // must instead end by itself with mrAbortar after the expiry dialog.
    Servidor.Roteirizar("GET", "/configuracoes", {401, EnvelopeErro("sessao_expirada", "x")});
    Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    Tela = std::make_unique<TfrmConfigEmpresa>();
    Tela->show();
    ASSERT_TRUE(EsperarAte([&] { return Tela->result() == mrAbortar; }));
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Sua sessão expirou. Entre novamente.");
}

} // namespace
