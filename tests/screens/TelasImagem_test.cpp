// Draws back-office screens at the size they open with, over realistic data, and checks what
// must show whatever the look: the band names what the screen acts on, nothing is cut off.
// With TARVOLA_PASTA_TELAS naming a folder the pictures are also saved there as PNG
// (scripts/ver-imagens.sh telas), to check the look by eye.
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uConfigEmail.h"
#include "uItensTicket.h"
#include "uRelatorios.h"
#include "uTicketsFechados.h"

namespace {

// Saves a picture of the screen only when TARVOLA_PASTA_TELAS is set; with the variable empty or
// unset it returns before touching the disk, so the checks run the same either way. The folder is
// created first because saving into a folder that does not exist fails, and the EXPECT_TRUE turns
// a failed save into a test failure only when pictures were asked for.
void Guardar(QWidget& tela, const char* arquivo)
{
    const QByteArray pasta = qgetenv("TARVOLA_PASTA_TELAS");
    if (pasta.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(pasta));
    EXPECT_TRUE(tela.grab().save(QDir(QString::fromLocal8Bit(pasta)).filePath(QString::fromLatin1(arquivo))));
}

// Whether `rotulo` shows all of its text: as tall as its text needs at its width.
bool Inteiro(const QLabel* rotulo)
{
    // A word-wrapped label's needed height depends on its width, so it is asked at the width the
    // layout gave it. A label without wrapping needs its size hint's height. Example: a wrapped
    // text taking two lines at the current width needs about two lines' height, so a label left
    // one line tall returns false.
    const int precisa = rotulo->wordWrap() ? rotulo->heightForWidth(rotulo->width()) : rotulo->sizeHint().height();
    // A hidden label counts as not whole, so a label the layout pushed out of view fails just like
    // a clipped one.
    return rotulo->isVisible() && rotulo->height() >= precisa;
}

// Each test gets its own fake server and fake dialogs; SetUp points the client at that server and
// opens an administrator session with made-up tokens before any screen is built.
class TelasDoEscritorio : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TDialogosFalsos Dialogos;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().Limpar();
        Sessao().DefinirTokens("tk", "rf");
        Sessao().Perfil = "admin";
        Sessao().UsuarioNome = "Marina Souza";
        // Any token renewal a screen tries is answered 401 with an expired-token error, so no test
        // can pass by quietly renewing its session.
        Servidor.Roteirizar("POST", "/auth/refresh", {401, EnvelopeErro("token", "Expirado")});
    }
    // Clearing the session afterwards makes the next test start with no tokens or profile left
    // over.
    void TearDown() override { Sessao().Limpar(); }
};

TEST_F(TelasDoEscritorio, ItensDoTicketDizemDeQualTicketSao)
{
    Servidor.Roteirizar("GET", "/produtos",
        {200, EnvelopeOk(R"([
            {"id": 3, "descricao": "Água mineral 500 ml", "tipo": "V", "preco": 3.5, "estoque": 40,
             "controla_estoque": true, "ativo": true},
            {"id": 4, "descricao": "Lavagem simples", "tipo": "S", "preco": 40, "valor_variavel": true, "ativo": true}])")});
    Servidor.Roteirizar("GET", "/patio/9/itens",
        {200, EnvelopeOk(R"({"valor_produtos": 7, "valor_servicos": 40, "itens": [
            {"id": 11, "produto_id": 3, "tipo": "V", "descricao": "Água mineral 500 ml", "quantidade": 2,
             "valor_unitario": 3.5, "valor_total": 7},
            {"id": 12, "produto_id": 4, "tipo": "S", "descricao": "Lavagem simples", "quantidade": 1,
             "valor_unitario": 40, "valor_total": 40}]})")});
    // The id 9 picks the route /patio/9/itens scripted above; the number and plate only feed the
    // band text checked below.
    TfrmItensTicket tela(9, "000241", "RIO2A19");
    tela.show();
    // Waits until the items request has gone out and the screen is no longer busy, so the band and
    // layout reflect the loaded answer and not the empty first state.
    ASSERT_TRUE(EsperarAte([&] { return !Servidor.Requisicoes("GET", "/patio/9/itens").empty() && !tela.Ocupado(); }));
    // The band joins the ticket number and the plate with two spaces, a dash and two spaces.
    EXPECT_EQ(Texto(tela, "lblSub"), "Ticket 000241  -  RIO2A19");
    EXPECT_TRUE(Inteiro(Controle<QLabel>(tela, "lblSub")));
    Guardar(tela, "itens.png");
}

TEST_F(TelasDoEscritorio, TicketsFechadosComALinhaEscolhida)
{
    Servidor.Roteirizar("GET", "/patio/fechados",
        {200, EnvelopeOk(R"([
            {"id": 1, "numero": "000231", "placa": "RIO2A19", "modelo": "Onix", "cor": "Branco",
             "entrada": "2025-05-20T08:02:00Z", "saida": "2025-05-20T10:15:00Z", "valor_total": 25, "formas": "Dinheiro"},
            {"id": 2, "numero": "000232", "placa": "QTP4B52", "modelo": "HB20", "cor": "Prata", "is_mensalista": true,
             "entrada": "2025-05-20T08:30:00Z", "saida": "2025-05-20T11:00:00Z", "valor_total": 0, "formas": ""},
            {"id": 3, "numero": "000233", "placa": "FGH7C33", "modelo": "Corolla", "cor": "Preto",
             "entrada": "2025-05-20T09:10:00Z", "saida": "2025-05-20T12:40:00Z", "valor_total": 40, "formas": "Pix"}])")});
    // Today is passed in as a fixed date, so the period the screen asks for does not depend on the
    // machine's clock.
    TfrmTicketsFechados tela(nullptr, [] { return QDate(2025, 5, 20); });
    tela.show();
    ASSERT_TRUE(EsperarAte([&] {
        // This screen shows a load in progress with the wait cursor, so the cursor shape is what
        // the wait checks.
        return !Servidor.Requisicoes("GET", "/patio/fechados").empty() && tela.cursor().shape() != Qt::WaitCursor;
    }));
    auto* lista = Controle<QTreeWidget>(tela, "lv");
    ASSERT_EQ(lista->topLevelItemCount(), 3);
    // The middle row is chosen so the picture shows a selected row between unselected ones.
    lista->setCurrentItem(lista->topLevelItem(1));
    Guardar(tela, "fechados.png");
}

TEST_F(TelasDoEscritorio, ContabilidadeEEmailComANotaInteira)
{
    Servidor.Roteirizar("GET", "/configuracoes",
        {200, EnvelopeOk(R"({"nome_fantasia": "Estacionamento Praça Central", "responsavel_contabilidade": "Rita Lima",
            "telefone_contabilidade": "(11) 3333-4444", "email_contabilidade": "contabil@exemplo.com.br"})")});
    TfrmConfigEmail tela;
    tela.show();
    ASSERT_TRUE(EsperarAte([&] { return !Servidor.Requisicoes("GET", "/configuracoes").empty() && !tela.Ocupado(); }));
    // A minimum width of 480 pixels keeps the wrapped note from being squeezed into a tall column.
    EXPECT_GE(tela.width(), 480) << "not a narrow strip";
    EXPECT_TRUE(Inteiro(Controle<QLabel>(tela, "lblComoSai")));
    Guardar(tela, "contabilidade.png");
    // A message of two lines does not push the note out of view.
    Servidor.Roteirizar("POST", "/configuracoes/email-teste",
        {502, EnvelopeErro("email", "O servidor de e-mail recusou a conexão. Confira o endereço da contabilidade e "
                                    "tente de novo mais tarde.")});
    // The test e-mail is answered 502 with a message long enough to wrap, to see whether the
    // growing message label crowds out the note.
    Clicar(tela, "btnTestar");
    ASSERT_TRUE(EsperarAte(
        [&] { return !Servidor.Requisicoes("POST", "/configuracoes/email-teste").empty() && !tela.Ocupado(); }));
    EXPECT_TRUE(Texto(tela, "lblMensagem").contains("recusou"));
    // A short wait lets the layout settle after the message label grows before both labels'
    // heights are measured again.
    QTest::qWait(50);
    EXPECT_TRUE(Inteiro(Controle<QLabel>(tela, "lblComoSai")));
    EXPECT_TRUE(Inteiro(Controle<QLabel>(tela, "lblMensagem")));
    Guardar(tela, "contabilidade-mensagem.png");
}

TEST_F(TelasDoEscritorio, RelatorioDeCaixaComADescricaoEAsColunas)
{
    Servidor.Roteirizar("GET", "/relatorios/faturamento",
        {200, EnvelopeOk(R"({
      "titulo": "Caixa", "periodo": {"de": "2025-05-01", "ate": "2025-05-20"},
      "colunas": [{"chave": "numero", "titulo": "Nº"}, {"chave": "estacao", "titulo": "Estação"},
                  {"chave": "aberto_em", "titulo": "Aberto em"}, {"chave": "aberto_por", "titulo": "Aberto por"},
                  {"chave": "fechado_em", "titulo": "Fechado em"}, {"chave": "fechado_por", "titulo": "Fechado por"},
                  {"chave": "abertura", "titulo": "Fundo", "tipo": "moeda"},
                  {"chave": "esperado", "titulo": "Esperado", "tipo": "moeda"},
                  {"chave": "contado", "titulo": "Contado", "tipo": "moeda"},
                  {"chave": "diferenca", "titulo": "Diferença", "tipo": "moeda"}],
      "linhas": [{"numero": "12", "estacao": "Guichê 1", "aberto_em": "15/05/2025 08:00", "aberto_por": "Marina Souza",
                  "fechado_em": "15/05/2025 18:30", "fechado_por": "Marina Souza", "abertura": 150, "esperado": 1834.5,
                  "contado": 1830, "diferenca": -4.5}],
      "resumo": [{"rotulo": "Caixas no período", "valor": "1"}, {"rotulo": "Faltas", "valor": "-R$ 4,50"}]})")});
    // The fixed today sets the period the report opens with; the route answers the same whatever
    // period is sent.
    TfrmRelatorios tela(nullptr, [] { return QDate(2025, 5, 20); });
    tela.show();
    ASSERT_TRUE(EsperarAte(
        [&] { return !Servidor.Requisicoes("GET", "/relatorios/faturamento").empty() && !tela.Ocupado(); }));
    // The band must describe the report, whatever its exact wording.
    EXPECT_FALSE(Texto(tela, "lblSub").isEmpty());
    EXPECT_TRUE(Inteiro(Controle<QLabel>(tela, "lblSub")));
    Guardar(tela, "relatorio.png");
}

} // namespace
