// Draws the main window over a realistic yard into a PNG, to check its look by eye.
// Writes only when TARVOLA_PASTA_PRINCIPAL names a folder (scripts/ver-imagens.sh principal).
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTableView>
#include <QTest>

#include "DialogosFalsos.h"
#include "Rvx.Session.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "Rvx.Tabela.h"
#include "uPrincipal.h"

namespace {

// Builds one ticket as JSON text by concatenation. Entrada is the current UTC time minus
// minutosAtras, so stays are relative to when the test runs. tipo_ticket is written only when
// lavagem is set.
std::string Ticket(int id, const char* numero, const char* placa, const char* modelo, const char* cor,
    const char* status, int minutosAtras, bool mensalista, bool lavagem)
{
    const QString entrada = QDateTime::currentDateTimeUtc().addSecs(-minutosAtras * 60).toString(Qt::ISODate);
    return "{\"id\": " + std::to_string(id) + ", \"numero\": \"" + numero + "\", \"placa\": \"" + placa
        + "\", \"modelo\": \"" + modelo + "\", \"cor\": \"" + cor + "\", \"status\": \"" + status
        + "\", \"is_mensalista\": " + (mensalista ? "true" : "false")
        + (lavagem ? ", \"tipo_ticket\": \"servico\"" : "") + ", \"entrada\": \"" + entrada.toStdString() + "\"}";
}

TEST(ImagemPrincipal, PatioDeUmaTardeComum)
{
    const QByteArray pasta = qgetenv("TARVOLA_PASTA_PRINCIPAL");
    if (pasta.isEmpty())
        GTEST_SKIP() << "sem pasta de saída";

    TServidorFalso servidor;
    ApontarClientePara(servidor);
    TDialogosFalsos dialogos;
    Sessao().DefinirTokens("tk", "rf");
    Sessao().UsuarioNome = "Marina Souza";
    Sessao().Perfil = "admin";
    Sessao().EmpresaNome = "Estacionamento Praça Central";
    Sessao().EstacaoApelido = "Guichê 1";
    const std::vector<std::string> tickets = {
        Ticket(1041, "000241", "RIO2A19", "Onix", "Branco", "aberto", 312, false, false),
        Ticket(1043, "000243", "QTP4B52", "HB20", "Prata", "aberto", 185, true, false),
        Ticket(1044, "000244", "FGH7C33", "Corolla", "Preto", "aberto", 97, false, false),
        Ticket(1045, "000245", "KLM1D08", "Strada", "Vermelho", "aberto", 64, false, true),
        Ticket(1046, "000246", "BRA2E19", "Compass", "Cinza", "aberto", 41, true, false),
        Ticket(1047, "000247", "JKT5F71", "Kwid", "Azul", "aberto", 18, false, false),
        Ticket(1048, "000248", "PQR9G45", "Gol", "Prata", "aberto", 6, false, false),
        Ticket(1012, "000212", "XYZ3H21", "Hilux", "Branco", "aberto", 1530, false, false),
    };
    // Joins the tickets with commas. The size test skips the comma before the first ticket, since
    // the text then holds only the opening bracket.
    std::string lista = "[";
    for (const std::string& t : tickets)
        lista += (lista.size() > 1 ? "," : "") + t;
    lista += "]";
    // Only GET /patio and GET /caixa/atual are scripted for the window's loads.
    servidor.Roteirizar("GET", "/patio", {200, EnvelopeOk(lista)});
    servidor.Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk(R"({"id": 9, "status": "aberto"})")});

    TfrmPrincipal janela;
    janela.show();
    // Waits until all eight tickets are in the table and no load is running, so the picture shows
    // a settled grid.
    ASSERT_TRUE(EsperarAte([&] { return janela.Patio().Linhas() == 8 && !janela.Carregando(); }));
    QTest::qWait(300); // the cash panel answers on its own
    // Row 2 is selected so the picture includes a highlighted row.
    janela.findChild<QTableView*>("dbgPatio")->selectRow(2);
    QTest::qWait(100);

    // mkpath also creates missing parent folders. The variable is read in the local 8-bit encoding
    // both here and for the file path.
    QDir().mkpath(QString::fromLocal8Bit(pasta));
    const QString arquivo = QDir(QString::fromLocal8Bit(pasta)).filePath("principal.png");
    ASSERT_TRUE(janela.grab().save(arquivo));
    // Stops the window, then clears the session set above, so the names and tokens do not reach
    // later tests.
    janela.Encerrar();
    Sessao().Limpar();
}

} // namespace
