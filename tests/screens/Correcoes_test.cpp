// The three correction dialogs against the fake server: what each refuses before sending, what it
// sends, the notices of the payment-method dialog and how each ends.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DialogosFalsos.h"
#include "Rvx.Json.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uAjusteValor.h"
#include "uDocumentoCupom.h"
#include "uTrocaForma.h"

namespace {

// The combos list the methods in this order: index 1 is Pix with id 2 and index 2 is Débito with
// id 3. That is how the expected bodies below get their forma_pagamento_id.
const char* FormasJson = R"([{"id": 1, "nome": "Dinheiro", "tipo": "dinheiro", "permite_troco": true},
                             {"id": 2, "nome": "Pix", "tipo": "pix", "permite_troco": false},
                             {"id": 3, "nome": "Débito", "tipo": "debito", "permite_troco": false}])";

// Ticket detail for ticket id 9, number "42", with valor_total and the customer document. It is
// the document dialog's load reply and the value dialog's save reply.
std::string DetalheComTotal(double total, const char* documento = "")
{
    return TJson{
        {"ticket", {{"id", 9}, {"numero", "42"}, {"cpf_cliente", documento}}}, {"calculo", {{"valor_total", total}}}}
        .dump();
}

class Correcoes : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        // Token renewal fails in every test here, so a 401 cannot be recovered by a refresh.
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    // The fake server serves a route's answers in order and keeps the last: each test scripts its own.
    void Formas() { Servidor.Roteirizar("GET", "/formas-pagamento", {200, EnvelopeOk(FormasJson)}); }
    void TearDown() override { Sessao().Limpar(); }

    // True once the dialog is no longer busy with a request.
    static bool Livre(const TTela& tela)
    {
        return EsperarAte([&] { return !tela.Ocupado(); });
    }
    static QString Mensagem(const QObject& tela) { return Texto(tela, "lblMensagem"); }
    // Body of the first request to that route, parsed as JSON.
    TJson Corpo(const std::string& metodo, const std::string& rota) const
    {
        return TJson::parse(Servidor.Requisicoes(metodo, rota).at(0).Corpo);
    }
};

// ------------------------------------------------------------------ value

TEST(LeituraDoNovoValor, PontoNuncaEDecimal)
{
    // The comma is the decimal separator and a dot is a thousands separator, so "12.50" reads as
    // 1250. The currency prefix and surrounding spaces are ignored, and text that is not a
    // non-negative number reads as -1.
    const std::vector<std::pair<QString, double>> casos{
        {"R$ 1.234,56", 1234.56},
        {"12,5", 12.5},
        {"12.50", 1250},
        {" 25 ", 25},
        {"0", 0},
        {"doze", -1},
        {"", -1},
        {"-5", -1},
    };
    for (const auto& [texto, valor] : casos) {
        SCOPED_TRACE(texto.toStdString());
        EXPECT_DOUBLE_EQ(LerNovoValor(texto), valor);
    }
}

TEST_F(Correcoes, ValorRecusadoAntesDeEnviarNaOrdemDasVerificacoes)
{
    Formas();
    // The current total 25 shows as "R$ 25,00", and the same arguments give the closed-ticket
    // notice checked in the next test.
    TfrmAjusteValor tela(nullptr, 9, "42", 25, true);
    tela.show();
    ASSERT_TRUE(Livre(tela));
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtValor")->text(), "R$ 25,00");
    EXPECT_EQ(Controle<QComboBox>(tela, "cmbForma")->currentText(), "Dinheiro");
    // No motive is preselected, while the first payment method is.
    EXPECT_EQ(Controle<QComboBox>(tela, "cmbMotivo")->currentIndex(), -1);
    struct TCaso {
        QString Valor;
        int Motivo, Forma;
        QString Mensagem, Diferenca;
    };
    // Each row trips one check, in order: unreadable value, value equal to the current one (25,004
    // counts as equal), missing motive, missing method. lblDiferenca follows the typed value: 30
    // against 25 charges R$ 5,00 more, 20 charges R$ 5,00 less, and "12.50" read as 1250 charges
    // 1250 - 25 = 1225 more.
    const std::vector<TCaso> casos{
        {"vinte", 0, 0, "Informe o novo valor total.", ""},
        {"25", 0, 0, "O valor novo é igual ao atual.", ""},
        {"25,004", 0, 0, "O valor novo é igual ao atual.", ""},
        {"30", -1, 0, "Escolha o motivo da alteração.", "Cobra R$ 5,00 a mais"},
        {"20", 2, -1, "Escolha a forma de pagamento da diferença.", "Cobra R$ 5,00 a menos"},
        {"12.50", -1, 0, "Escolha o motivo da alteração.", "Cobra R$ 1.225,00 a mais"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Valor.toStdString());
        Controle<QLineEdit>(tela, "edtValor")->setText(caso.Valor);
        Controle<QComboBox>(tela, "cmbMotivo")->setCurrentIndex(caso.Motivo);
        Controle<QComboBox>(tela, "cmbForma")->setCurrentIndex(caso.Forma);
        EXPECT_EQ(Texto(tela, "lblDiferenca"), caso.Diferenca);
        Clicar(tela, "btnSalvar");
        EXPECT_EQ(Mensagem(tela), caso.Mensagem);
    }
    EXPECT_TRUE(Dialogos.Pedidos().empty()) << "nothing is confirmed before every check passes";
    EXPECT_TRUE(Servidor.Requisicoes("PUT", "/patio/9/valor").empty());
}

TEST_F(Correcoes, ValorDeTicketFechadoConfirmaEEnviaAFormaDaDiferenca)
{
    Formas();
    // Two PUT replies served in order: the first save is refused, the second accepted.
    Servidor.Roteirizar("PUT", "/patio/9/valor", {422, EnvelopeErro("forma_obrigatoria", "Escolha a forma.")});
    Servidor.Roteirizar("PUT", "/patio/9/valor", {200, EnvelopeOk(DetalheComTotal(30))});
    TfrmAjusteValor tela(nullptr, 9, "42", 25, true);
    tela.show();
    ASSERT_TRUE(Livre(tela));
    EXPECT_EQ(Texto(tela, "lblSub"), "Ticket JÁ FECHADO: a diferença entra no caixa de agora");
    Controle<QLineEdit>(tela, "edtValor")->setText("R$ 30,00");
    Controle<QComboBox>(tela, "cmbMotivo")->setCurrentIndex(2);
    Controle<QComboBox>(tela, "cmbForma")->setCurrentIndex(1);
    Controle<QLineEdit>(tela, "edtObs")->setText("  tabela antiga ");

    // The confirmation is asked on each click on save; answering no sends nothing.
    Dialogos.Responder(false);
    Clicar(tela, "btnSalvar");
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Alterar o valor do ticket 42 de R$\u00A025,00 para R$\u00A030,00?\r\n\r\nFica registrado com seu usuário.");
    EXPECT_EQ(Dialogos.Ultimo().Titulo, "Confirmar");
    EXPECT_EQ(Dialogos.Ultimo().BotaoOk, "Alterar");
    EXPECT_EQ(Dialogos.Ultimo().BotaoCancelar, "Cancelar");
    EXPECT_TRUE(Servidor.Requisicoes("PUT", "/patio/9/valor").empty()) << "no: nothing sent";

    Dialogos.Responder(true);
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(Livre(tela));
    EXPECT_EQ(Mensagem(tela), "Escolha a forma.") << "a refusal keeps the dialog open";
    EXPECT_TRUE(tela.isVisible());
    // The observação is trimmed, motive index 2 is sent as "erro_tarifa" and method index 1 as id
    // 2.
    EXPECT_EQ(Corpo("PUT", "/patio/9/valor"),
        TJson::parse(R"({"valor":30.0,"motivo":"erro_tarifa","observacao":"tabela antiga","forma_pagamento_id":2})"));

    Dialogos.Responder(true);
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return !tela.isVisible(); }));
    EXPECT_EQ(tela.result(), mrOk);
    EXPECT_DOUBLE_EQ(tela.TotalNovo(), 30);
}

TEST_F(Correcoes, ValorTerminaComAbortQuandoASessaoExpira)
{
    // The first request gets 401 and the fixture's refresh fails, so the dialog closes itself with
    // mrAbortar after a warning.
    Servidor.Roteirizar("GET", "/formas-pagamento", {401, EnvelopeErro("token", "Expirado")});
    TfrmAjusteValor tela(nullptr, 9, "42", 25, true);
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !tela.isVisible(); }));
    EXPECT_EQ(tela.result(), mrAbortar);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
}

// ------------------------------------------------------------------ payment method

std::string Pagamento(int id, int formaId, const char* forma, double valor, bool pix, int caixa, bool fechado)
{
    // A caixa of zero or less is sent as a null caixa_id, the case with no cash register.
    return TJson{{"id", id}, {"forma_pagamento_id", formaId}, {"forma", forma}, {"valor", valor},
        {"pix_integrado", pix}, {"caixa_id", caixa > 0 ? TJson(caixa) : TJson()}, {"caixa_fechado", fechado}}
        .dump();
}

TEST_F(Correcoes, TrocaDeFormaAvisaOCaixaEBloqueiaPixConfirmado)
{
    // Payment 5 is Dinheiro on closed caixa 3, 6 is integrated Pix, 7 is Dinheiro on open caixa 4,
    // and 8 has method id 3 but an empty name, listed as "Sem forma".
    Servidor.Roteirizar("GET", "/patio/9/pagamentos",
        {200,
            EnvelopeOk("[" + Pagamento(5, 1, "Dinheiro", 10, false, 3, true) + ","
                + Pagamento(6, 2, "Pix", 4.5, true, 4, false) + "," + Pagamento(7, 1, "Dinheiro", 2, false, 4, false)
                + "," + Pagamento(8, 3, "", 1, false, 0, false) + "]")});
    Formas();
    TfrmTrocaForma tela(nullptr, 9, "42");
    tela.show();
    ASSERT_TRUE(Livre(tela));
    auto* pagamentos = Controle<QComboBox>(tela, "cmbPagamento");
    ASSERT_EQ(pagamentos->count(), 4);
    EXPECT_EQ(pagamentos->itemText(0), "Dinheiro  -  R$ 10,00");
    EXPECT_EQ(pagamentos->itemText(3), "Sem forma  -  R$ 1,00");
    struct TCaso {
        int Pagamento;
        QString Forma, Aviso;
        bool Troca;
    };
    // cmbForma preselects the first method other than the payment's own, so the Dinheiro payments
    // get Pix and the others Dinheiro. The notice depends on the caixa's state, and only the
    // payment confirmed by integrated Pix disables saving.
    const std::vector<TCaso> casos{
        {0, "Pix",
            "Entrou no caixa 3, que ja foi fechado. A troca corrige a divisao por forma daquele caixa; a conferencia "
            "dele (esperado x contado) fica como foi.",
            true},
        {1, "Dinheiro", "Confirmado pela cobrança Pix integrada: esse não pode trocar de forma.", false},
        {2, "Pix", "Entrou no caixa 4, ainda aberto: o resumo dele ja sai corrigido.", true},
        {3, "Dinheiro", "Recebido sem caixa aberto: corrige so o pagamento.", true},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Pagamento);
        pagamentos->setCurrentIndex(caso.Pagamento);
        EXPECT_EQ(Controle<QComboBox>(tela, "cmbForma")->currentText(), caso.Forma) << "the first other method";
        EXPECT_EQ(Texto(tela, "lblAviso"), caso.Aviso);
        EXPECT_EQ(Controle<QPushButton>(tela, "btnSalvar")->isEnabled(), caso.Troca);
    }

    // Choosing the payment's own method is refused before any confirmation is asked.
    pagamentos->setCurrentIndex(0);
    Controle<QComboBox>(tela, "cmbForma")->setCurrentIndex(0);
    Clicar(tela, "btnSalvar");
    EXPECT_EQ(Mensagem(tela), "A forma escolhida é a mesma de agora.");
    EXPECT_TRUE(Dialogos.Pedidos().empty());

    Servidor.Roteirizar("PUT", "/patio/9/pagamentos/5/forma", {200, EnvelopeOk("[]")});
    // Index 2 is Débito, sent as forma_pagamento_id 3 with the note trimmed, on the route of
    // payment 5.
    Controle<QComboBox>(tela, "cmbForma")->setCurrentIndex(2);
    Controle<QLineEdit>(tela, "edtObs")->setText(" era cartao ");
    Dialogos.Responder(true);
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return !tela.isVisible(); }));
    EXPECT_EQ(tela.result(), mrOk);
    EXPECT_EQ(Dialogos.Ultimo().Texto,
        "Trocar R$\u00A010,00 do ticket 42 de Dinheiro para Débito?\r\n\r\nFica registrado com seu usuário.");
    EXPECT_EQ(Dialogos.Ultimo().BotaoOk, "Trocar");
    EXPECT_EQ(Corpo("PUT", "/patio/9/pagamentos/5/forma"),
        TJson::parse(R"({"forma_pagamento_id":3,"observacao":"era cartao"})"));
}

TEST_F(Correcoes, TrocaDeFormaSemPagamentoOuComCargaFalhaNaoTroca)
{
    // One dialog per case, each load taking the next scripted answers; the methods are asked for
    // only after the payments came.
    Servidor.Roteirizar("GET", "/patio/9/pagamentos", {200, EnvelopeOk("[]")});
    Servidor.Roteirizar("GET", "/patio/9/pagamentos", {500, EnvelopeErro("x", "Pagamentos fora do ar.")});
    Servidor.Roteirizar(
        "GET", "/patio/9/pagamentos", {200, EnvelopeOk("[" + Pagamento(5, 1, "Dinheiro", 10, false, 3, false) + "]")});
    Formas();
    // Traced: the first dialog gets no payments yet still asks for methods and takes the good
    // reply. The second fails on payments and asks nothing more. The third gets one payment and
    // the failing methods reply, two method requests in all.
    Servidor.Roteirizar("GET", "/formas-pagamento", {500, EnvelopeErro("x", "Formas fora do ar.")});
    const std::vector<std::pair<const char*, QString>> casos{
        {"sem pagamento", "Esse ticket não tem pagamento lançado."},
        {"pagamentos falham", "Pagamentos fora do ar."},
        {"formas falham", "Formas fora do ar."},
    };
    for (const auto& [nome, mensagem] : casos) {
        SCOPED_TRACE(nome);
        TfrmTrocaForma tela(nullptr, 9, "42");
        tela.show();
        ASSERT_TRUE(Livre(tela));
        EXPECT_EQ(Mensagem(tela), mensagem);
        // A failed or empty load leaves saving disabled.
        EXPECT_FALSE(Controle<QPushButton>(tela, "btnSalvar")->isEnabled());
    }
    EXPECT_EQ(Servidor.Requisicoes("GET", "/formas-pagamento").size(), 2u);
}

// ------------------------------------------------------------------ document

TEST_F(Correcoes, DocumentoSoCpfOuCnpjValidoOuVazio)
{
    // The stored CPF arrives as digits and is shown masked.
    Servidor.Roteirizar("GET", "/patio/9", {200, EnvelopeOk(DetalheComTotal(25, "52998224725"))});
    TfrmDocumentoCupom tela(nullptr, 9, "42");
    tela.show();
    ASSERT_TRUE(Livre(tela));
    EXPECT_EQ(Texto(tela, "lblSub"), "Ticket 42");
    EXPECT_EQ(Controle<QLineEdit>(tela, "edtDoc")->text(), "529.982.247-25");
    // A CPF or CNPJ with a wrong last digit, or a digit count that is neither 11 nor 14, is
    // refused with a message and nothing is sent.
    const std::vector<std::pair<QString, QString>> recusas{
        {"529.982.247-24", "CPF inválido: confira os números."},
        {"11.222.333/0001-80", "CNPJ inválido: confira os números."},
        {"1234", "Informe o CPF (11 dígitos) ou o CNPJ (14 dígitos), ou deixe em branco."},
    };
    for (const auto& [digitado, mensagem] : recusas) {
        SCOPED_TRACE(digitado.toStdString());
        Digitar(tela, "edtDoc", digitado);
        Clicar(tela, "btnSalvar");
        EXPECT_EQ(Mensagem(tela), mensagem);
    }
    Digitar(tela, "edtDoc", "1");
    EXPECT_EQ(Mensagem(tela), "") << "typing clears the message";
    EXPECT_TRUE(Servidor.Requisicoes("PUT", "/patio/9/documento").empty());

    Servidor.Roteirizar("PUT", "/patio/9/documento", {200, EnvelopeOk(R"({"cpf_cliente": ""})")});
    // A blank document is accepted, sent as an empty string, and the dialog closes with mrOk.
    Digitar(tela, "edtDoc", "");
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(EsperarAte([&] { return !tela.isVisible(); }));
    EXPECT_EQ(tela.result(), mrOk);
    EXPECT_EQ(Corpo("PUT", "/patio/9/documento"), TJson::parse(R"({"documento":""})"));
}

TEST_F(Correcoes, DocumentoEnviaOsDigitosEMostraAFalhaDoServidor)
{
    Servidor.Roteirizar("GET", "/patio/9", {200, EnvelopeOk(DetalheComTotal(25))});
    Servidor.Roteirizar("PUT", "/patio/9/documento", {401, EnvelopeErro("token", "Expirado")});
    TfrmDocumentoCupom tela(nullptr, 9, "42");
    tela.show();
    ASSERT_TRUE(Livre(tela));
    // Only the digits of the masked CNPJ are sent.
    Digitar(tela, "edtDoc", "11.222.333/0001-81");
    Clicar(tela, "btnSalvar");
    ASSERT_TRUE(Livre(tela));
    EXPECT_EQ(Corpo("PUT", "/patio/9/documento"), TJson::parse(R"({"documento":"11222333000181"})"));
    // Unlike the 401 while loading the value dialog, a 401 on this save leaves the dialog open
    // with a message.
    EXPECT_TRUE(tela.isVisible()) << "an expired session is one more failure here";
    EXPECT_FALSE(Mensagem(tela).isEmpty());
}

} // namespace
