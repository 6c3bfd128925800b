// Print jobs and the print policy: the question, the jobs' fetch and completion, the printer's
// name, unprintable strip and paper form, preview mode and the failure texts. Printers are fake.
#include "AmostrasComprovante.h"
#include "DialogosFalsos.h"
#include "Rvx.Async.h"
#include "Rvx.Impressora.h"
#include "Rvx.Imprimir.h"
#include "Rvx.Programa.h"
#include "Rvx.Session.h"
#include "Rvx.Visualizacao.h"
#include "ServidorFalso.h"
#include "Telas.h"
#include "uPrincipal.h"
#include "uPrincipalPatio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using nlohmann::ordered_json;

// Readable texts in failure messages.
inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

namespace {

// Installed printers by name; records what the code under test asked and printed.
class TImpressorasFalsas final : public IImpressoras {
public:
    // One recorded print call: the printer name and the pages sent to it. An entry is appended
    // only when Imprimir gets past both of its failure checks, so a failed call leaves Impressoes
    // unchanged.
    struct TImpressao {
        QString Nome;
        std::vector<TPaginaPronta> Paginas;
    };

    QString NomePadrao;
    std::set<QString> Instaladas;
    std::map<QString, double> Margens;
    std::vector<QPageSize> Formas;
    // Tests set NomePadrao to the machine's default printer; left empty, it means this computer
    // has no default printer, as in the SemImpressoraPadraoTentaDefaultEFalha case.
    QString ErroAoImprimir; // a printer that fails even when installed
    std::vector<TImpressao> Impressoes;
    // These are mutable so the const overrides can log every printer name they are asked about.
    // Tests read these logs to prove that a margin or paper lookup happened for the right printer,
    // or did not happen at all.
    mutable std::vector<QString> MargensPedidas, PapeisPedidos;

    QString Padrao() const override { return NomePadrao; }
    double MargemEsquerdaMm(const QString& nome) const override
    {
        // The name is logged before the lookup, so a printer with no entry still counts as asked
        // and gets a 0 mm strip.
        MargensPedidas.push_back(nome);
        const auto margem = Margens.find(nome);
        return margem == Margens.end() ? 0 : margem->second;
    }
    std::vector<QPageSize> Papeis(const QString& nome) const override
    {
        // The same Formas list is returned whatever the name, so only the logged name shows which
        // printer the code under test asked about.
        PapeisPedidos.push_back(nome);
        return Formas;
    }
    QString Imprimir(const std::vector<TPaginaPronta>& paginas, const QString& nome) override
    {
        // The checks run in a fixed order: a printer that is not installed is reported first,
        // quoting its name, and only an installed one can fail with ErroAoImprimir.
        if (!Instaladas.count(nome))
            return QStringLiteral("Impressora não encontrada: \"%1\".").arg(nome);
        if (!ErroAoImprimir.isEmpty())
            return ErroAoImprimir;
        Impressoes.push_back({nome, paginas});
        return {};
    }

private:
    // This member is built from the fake itself and lives as long as the fake does. No test passes
    // the fake to the code under test, yet every test expects that code to reach it, so each test
    // depends on its own instance being reached through this member.
    TTrocaImpressoras FTroca{*this};
};

// ExactMatch keeps the size exactly as given instead of snapping it to a standard paper size, so
// forms like 79.7×297 or 80×3276 stay as written.
QPageSize Forma(double largura, double altura)
{
    return QPageSize(QSizeF(largura, altura), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// Each page is 72 mm wide, which is the width every form below is compared against. All other
// fields keep their defaults, so Papel starts empty.
TPaginaPronta Pagina(double alturaMm)
{
    TPaginaPronta pagina;
    pagina.LarguraMm = 72;
    pagina.AlturaMm = alturaMm;
    return pagina;
}

// Gives the compact JSON text. Because ordered_json keeps keys in insertion order, the same data
// always gives the same string, which the preview test compares byte for byte.
QString Texto(const ordered_json& dados)
{
    return QString::fromStdString(dados.dump());
}

// ------------------------------------------------------------------ policy

TEST(PoliticaDeImpressao, DecideSemPerguntarOuPerguntaComOResumo)
{
    struct TCaso {
        const char* Politica;
        const char* Resumo;
        std::optional<bool> Resposta; // none: no question may be asked
        bool Imprime;
        const char* Pergunta;
    };
    // The policy is trimmed and read without regard to case. "nunca" never prints. An empty or
    // unknown policy prints without asking. "perguntar" asks, and a summary that is not blank goes
    // first, followed by two CRLFs; an all-whitespace summary such as "  \r\n " is dropped.
    const TCaso casos[] = {
        {"  NUNCA \t", "Entrada registrada", std::nullopt, false, ""},
        {"nunca", "", std::nullopt, false, ""},
        {"sempre", "", std::nullopt, true, ""},
        {"SEMPRE", "", std::nullopt, true, ""},
        {"", "", std::nullopt, true, ""},
        {"talvez", "", std::nullopt, true, ""},
        {"perguntar", "Entrada registrada: TICKET Nº 12 - ABC1D23", true, true,
            "Entrada registrada: TICKET Nº 12 - ABC1D23\r\n\r\nImprimir o comprovante?"},
        {" Perguntar ", "", false, false, "Imprimir o comprovante?"},
        {"PERGUNTAR", "  \r\n ", true, true, "Imprimir o comprovante?"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Politica);
        TDialogosFalsos dialogos;
        // The answer is queued before DeveImprimir runs, because the question is asked and
        // answered inside that call.
        if (caso.Resposta)
            dialogos.Responder(*caso.Resposta);
        EXPECT_EQ(DeveImprimir(QString::fromUtf8(caso.Politica), QString::fromUtf8(caso.Resumo)), caso.Imprime);
        // Cases with no queued answer must finish without opening any dialog.
        if (!caso.Resposta) {
            EXPECT_TRUE(dialogos.Pedidos().empty());
            continue;
        }
        ASSERT_EQ(dialogos.Pedidos().size(), 1u);
        const TDialogoPedido& pedido = dialogos.Ultimo();
        EXPECT_EQ(pedido.Texto, QString::fromUtf8(caso.Pergunta));
        EXPECT_EQ(pedido.Titulo, "Comprovante");
        EXPECT_EQ(pedido.BotaoOk, "Imprimir");
        EXPECT_EQ(pedido.BotaoCancelar, "Não imprimir");
    }
}

// ------------------------------------------------------------------ jobs

class TrabalhoDeImpressao : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TImpressorasFalsas Impressoras;
    std::shared_ptr<IToken> Token = TAsync::NovoToken();
    // This holds the error text of each completion, in arrival order; an empty string means the
    // job printed.
    std::vector<QString> Conclusoes;

    void SetUp() override
    {
        // The client is pointed at the fake server and given tokens before any job starts.
        // TearDown clears the session so these tokens do not carry over into the next test.
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
        // Two printers are installed, with Termica as the default, so a job that follows the
        // data's "impressora" and one that falls back to the default can be told apart.
        Impressoras.Instaladas = {"Termica", "Caixa1"};
        Impressoras.NomePadrao = "Termica";
    }
    void TearDown() override { Sessao().Limpar(); }

    TAoImprimir Registrar()
    {
        // The callback captures this, so the fixture must outlive every job it registers.
        return [this](const QString& erro) { Conclusoes.push_back(erro); };
    }
    // The job's single completion.
    QString Concluido()
    {
        // The wait requires at least one completion and the next check requires exactly one. If
        // none arrives, the placeholder makes the failing comparison readable.
        EXPECT_TRUE(EsperarAte([&] { return !Conclusoes.empty(); }));
        EXPECT_EQ(Conclusoes.size(), 1u);
        return Conclusoes.empty() ? QStringLiteral("<sem conclusão>") : Conclusoes.front();
    }
};

TEST_F(TrabalhoDeImpressao, BuscaOsDadosDoComprovanteCertoEImprime)
{
    struct TCaso {
        const char* Nome;
        std::function<void()> Iniciar;
        std::string Rota, Consulta;
        ordered_json Dados;
    };
    ordered_json saidaNaCaixa1 = Amostras::Saida();
    saidaNaCaixa1["impressora"] = "Caixa1";
    // Each case sets the route and query expected. A ticket reprint adds reimpressao=1, and
    // fechamento 4 with both flags true adds reimpressao=1&detalhado=1. Only saidaNaCaixa1 names a
    // printer in its data.
    const TCaso casos[] = {
        {"entrada", [this] { ImprimirTicket(Token, 7, "entrada", Registrar(), false); }, "/patio/7/impressao",
            "tipo=entrada", Amostras::Entrada()},
        // A reprint prints whatever the company's policy says.
        {"segunda via da saída", [this] { ImprimirTicket(Token, 8, "saida", Registrar(), true); }, "/patio/8/impressao",
            "tipo=saida&reimpressao=1", saidaNaCaixa1},
        {"fechamento resumido", [this] { ImprimirFechamento(Token, 3, false, false, Registrar()); },
            "/caixa/3/impressao", "", Amostras::Fechamento()},
        {"segunda via detalhada", [this] { ImprimirFechamento(Token, 4, true, true, Registrar()); },
            "/caixa/4/impressao", "reimpressao=1&detalhado=1", Amostras::Fechamento()},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The loop shares one fixture, so completions and prints from the previous case are
        // cleared first.
        Conclusoes.clear();
        Impressoras.Impressoes.clear();
        Servidor.Roteirizar("GET", caso.Rota, {200, EnvelopeOk(caso.Dados.dump())});
        caso.Iniciar();
        // The completion must not have run inside the start call; it arrives only later, through
        // Concluido's wait.
        EXPECT_TRUE(Conclusoes.empty()) << "the job returns at once";
        EXPECT_EQ(Concluido(), "");
        const auto pedidos = Servidor.Requisicoes("GET", caso.Rota);
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].Consulta, caso.Consulta);
        ASSERT_EQ(Impressoras.Impressoes.size(), 1u);
        // The expected printer is Caixa1 when the data names it, and otherwise the default
        // Termica.
        const QString esperada = caso.Dados.value("impressora", "") == "Caixa1" ? "Caixa1" : "Termica";
        EXPECT_EQ(Impressoras.Impressoes[0].Nome, esperada);
        EXPECT_FALSE(Impressoras.Impressoes[0].Paginas.empty());
    }
}

TEST_F(TrabalhoDeImpressao, FalhasChegamAoFimDoTrabalhoSemImprimir)
{
    ordered_json tipoDesconhecido = Amostras::Entrada();
    tipoDesconhecido["tipo"] = "etiqueta";
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
        QString ErroDaImpressora;
        QString Esperado;
    };
    // When a case's Esperado is empty, it only checks that the error is not empty. A printer
    // failure is reported as "Falha ao imprimir: " followed by the printer's own message.
    const TCaso casos[] = {
        {"busca recusada", {404, EnvelopeErro("nao_encontrado", "Ticket não encontrado.")}, "",
            "Ticket não encontrado."},
        {"sem resposta", {0, "", {}, true}, "", ""},
        {"dados que não são objeto", {200, EnvelopeOk("[1, 2]")}, "",
            "O servidor devolveu os dados do comprovante em formato inesperado."},
        {"modelo inexistente", {200, EnvelopeOk(tipoDesconhecido.dump())}, "",
            "Modelo do comprovante não encontrado: etiqueta"},
        {"impressora falhou", {200, EnvelopeOk(Amostras::Entrada().dump())}, "Sem papel",
            "Falha ao imprimir: Sem papel"},
    };
    int id = 20; // one route per case: a route's last answer keeps being served
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Conclusoes.clear();
        // ErroAoImprimir is set on every case, so an empty value turns the printer failure back
        // off after the "Sem papel" case.
        Impressoras.ErroAoImprimir = caso.ErroDaImpressora;
        ++id;
        Servidor.Roteirizar("GET", "/patio/" + std::to_string(id) + "/impressao", caso.Resposta);
        ImprimirTicket(Token, id, "entrada", Registrar(), false);
        const QString erro = Concluido();
        if (caso.Esperado.isEmpty())
            EXPECT_FALSE(erro.isEmpty()) << "a failure never reads as printed";
        else
            EXPECT_EQ(erro, caso.Esperado);
        // No case may produce a print: the failure happens either before the printer is reached or
        // inside the printer's refusal.
        EXPECT_TRUE(Impressoras.Impressoes.empty());
    }
}

TEST_F(TrabalhoDeImpressao, TokenCanceladoNaoImprimeNemAvisa)
{
    Servidor.Roteirizar("GET", "/patio/5/impressao", {200, EnvelopeOk(Amostras::Entrada().dump())});
    Servidor.Roteirizar("GET", "/caixa/5/impressao", {200, EnvelopeOk(Amostras::Fechamento().dump())});
    // Both jobs are started on the same token before it is cancelled.
    ImprimirTicket(Token, 5, "entrada", Registrar(), false);
    ImprimirFechamento(Token, 5, false, true, Registrar());
    Token->Cancelar();
    // Both requests still reach the server after the cancel, so the answers do come back.
    ASSERT_TRUE(EsperarAte([&] { return Servidor.Requisicoes().size() == 2; }));
    // A predicate that is never true turns this call into a plain 300 ms wait, giving the answers
    // time to be delivered before the checks.
    EsperarAte([] { return false; }, 300); // let both deliveries arrive
    // After the cancel, neither completion callback runs and nothing is printed.
    EXPECT_TRUE(Conclusoes.empty());
    EXPECT_TRUE(Impressoras.Impressoes.empty());
}

// ------------------------------------------------------------------ one receipt

class ComprovanteNaImpressora : public ::testing::Test {
protected:
    // Only the fake printers are needed here, because ImprimirComprovante takes the data text
    // directly and does not call the server.
    TImpressorasFalsas Impressoras;
};

TEST_F(ComprovanteNaImpressora, DadosQueNaoSaoObjetoNaoImprimem)
{
    Impressoras.Instaladas = {"Termica"};
    Impressoras.NomePadrao = "Termica";
    // The inputs cover empty text, whitespace, an array, a string, a number, null, a truncated
    // object and non-JSON text; each one gives the same message.
    for (const char* dados : {"", "   ", "[1]", "\"entrada\"", "42", "null", "{\"tipo\": ", "não é json"}) {
        SCOPED_TRACE(dados);
        EXPECT_EQ(ImprimirComprovante(QString::fromUtf8(dados)),
            "O servidor devolveu os dados do comprovante em formato inesperado.");
    }
    EXPECT_TRUE(Impressoras.Impressoes.empty());
}

TEST_F(ComprovanteNaImpressora, NomeDaImpressoraEFaixaSemImpressao)
{
    struct TCaso {
        const char* NaEstacao; // "impressora" in the data; null: key absent
        const char* Padrao; // the machine's default printer
        double Margem; // unprintable strip of the printer used
        const char* ImprimeEm; // printer the pages go to
        double Largura, Esquerda; // first page after the shift
    };
    // Each page widens by the strip and shifts right by it; for example, Caixa1 with a 3 mm strip
    // gives 72 + 3 = 75 wide with a left margin of 3. A 0.4 mm strip leaves the page at 72 wide
    // with a margin of 0, while 0.5 widens it to 72.5. "DEFAULT" and "default" both go to the
    // default printer, and so do a missing key and an empty name.
    const TCaso casos[] = {
        {"Caixa1", "Termica", 3, "Caixa1", 75, 3},
        {"DEFAULT", "Termica", 0.4, "Termica", 72, 0},
        {"default", "Termica", 0.5, "Termica", 72.5, 0.5},
        {nullptr, "Termica", 2, "Termica", 74, 2},
        {"", "Termica", 0, "Termica", 72, 0},
    };
    Impressoras.Instaladas = {"Termica", "Caixa1"};
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.NaEstacao ? caso.NaEstacao : "<ausente>");
        Impressoras.Impressoes.clear();
        Impressoras.NomePadrao = caso.Padrao;
        // The margin is keyed only to the printer expected to be used, so a job sent to the wrong
        // printer would read a 0 mm strip and fail the width check.
        Impressoras.Margens = {{caso.ImprimeEm, caso.Margem}};
        ordered_json dados = Amostras::Entrada();
        // The sample's own "impressora" key is removed first, so that only the case's value is
        // present.
        dados.erase("impressora");
        if (caso.NaEstacao)
            dados["impressora"] = caso.NaEstacao;
        ASSERT_EQ(ImprimirComprovante(Texto(dados)), "");
        ASSERT_EQ(Impressoras.Impressoes.size(), 1u);
        EXPECT_EQ(Impressoras.Impressoes[0].Nome, caso.ImprimeEm);
        for (const TPaginaPronta& pagina : Impressoras.Impressoes[0].Paginas) {
            EXPECT_DOUBLE_EQ(pagina.LarguraMm, caso.Largura);
            EXPECT_DOUBLE_EQ(pagina.MargemEsquerdaMm, caso.Esquerda);
        }
    }
}

TEST_F(ComprovanteNaImpressora, SemImpressoraPadraoTentaDefaultEFalha)
{
    // Margins and a form are available for "" and "Default", so any lookup would succeed; the
    // empty logs below therefore show that no lookup was tried, rather than that one failed.
    Impressoras.Margens = {{"", 5}, {"Default", 5}};
    Impressoras.Formas = {Forma(80, 297)};
    ordered_json dados = Amostras::Fechamento();
    dados["impressora"] = "Default";
    EXPECT_EQ(ImprimirComprovante(Texto(dados)),
        "Falha ao imprimir: este computador não tem impressora padrão. Escolha a impressora em Configurações > "
        "Esta estação.");
    EXPECT_TRUE(Impressoras.MargensPedidas.empty()) << "no printer, no offset";
    EXPECT_TRUE(Impressoras.PapeisPedidos.empty()) << "no printer, no paper form";
    EXPECT_TRUE(Impressoras.Impressoes.empty());
}

TEST_F(ComprovanteNaImpressora, ComprovanteLongoRecebeOFormularioDoDriver)
{
    Impressoras.Instaladas = {"Termica"};
    Impressoras.NomePadrao = "Termica";
    // The three forms are a wide sheet, a very long 80 mm roll and an 80×297 form. The 25 ticket
    // lines give a page taller than 200 mm but shorter than 297 mm, so the expected choice is the
    // closest width, and among those the shortest form that still holds the page.
    Impressoras.Formas = {Forma(210, 297), Forma(80, 3276), Forma(80, 297)};
    ordered_json dados = Amostras::Fechamento();
    std::string tickets;
    for (int i = 0; i < 25; ++i)
        tickets += "0045" + std::to_string(10 + i) + " ABC1D23  R$ 18,00\n";
    dados["tickets_texto"] = tickets;
    ASSERT_EQ(ImprimirComprovante(Texto(dados)), "");
    ASSERT_EQ(Impressoras.Impressoes.size(), 1u);
    const TPaginaPronta& pagina = Impressoras.Impressoes[0].Paginas.at(0);
    ASSERT_GT(pagina.AlturaMm, 200) << "the sample must be a long receipt";
    ASSERT_LT(pagina.AlturaMm, 297) << "and one that the shorter form holds";
    ASSERT_TRUE(pagina.Papel.has_value());
    EXPECT_EQ(pagina.Papel->size(QPageSize::Millimeter), QSizeF(80, 297));

    Impressoras.Impressoes.clear();
    ASSERT_EQ(ImprimirComprovante(Texto(Amostras::Entrada())), "");
    ASSERT_EQ(Impressoras.Impressoes.size(), 1u);
    EXPECT_FALSE(Impressoras.Impressoes[0].Paginas.at(0).Papel.has_value()) << "a short receipt keeps its own size";
}

TEST_F(ComprovanteNaImpressora, VisualizarGravaOsDadosMostraEImprimeNada)
{
    Impressoras.Instaladas = {"Termica"};
    Impressoras.NomePadrao = "Termica";
    // The file sits next to the program. It is removed first, so reading it afterwards proves that
    // this call wrote it.
    const QString arquivo = QDir(QFileInfo(CaminhoPrograma()).absolutePath()).filePath("ultimo_comprovante.json");
    QFile::remove(arquivo);
    // The hook accepts the preview as soon as it opens, so the call can return. Preview mode is
    // switched off before any ASSERT, so it cannot stay on for later tests.
    DefinirModoVisualizar(true);
    bool mostrada = false;
    AoAbrir<TfrmVisualizacao>([&](TfrmVisualizacao& previa) {
        mostrada = true;
        previa.accept();
    });
    const QString dados = Texto(Amostras::Saida());
    const QString erro = ImprimirComprovante(dados);
    DefinirModoVisualizar(false);
    EXPECT_EQ(erro, "");
    EXPECT_TRUE(mostrada);
    EXPECT_TRUE(Impressoras.Impressoes.empty());
    QFile gravado(arquivo);
    ASSERT_TRUE(gravado.open(QIODevice::ReadOnly));
    // The saved file must hold exactly the text that was passed in, byte for byte.
    EXPECT_EQ(QString::fromUtf8(gravado.readAll()), dados);
    gravado.close();
    QFile::remove(arquivo);
}

// ------------------------------------------------------------------ reprint from the main window

TEST_F(TrabalhoDeImpressao, ReimpressaoDaJanelaPrincipalImprimeASegundaViaOuAvisa)
{
    // The fake dialogs are created before the window so the warning from the failed reprint is
    // captured.
    TDialogosFalsos dialogos;
    Sessao().UsuarioNome = "Ana";
    Sessao().Perfil = "operador";
    Servidor.Roteirizar("POST", "/auth/logout", {200, EnvelopeOk()});
    Servidor.Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk("null")});
    Servidor.Roteirizar("GET", "/patio", {200, EnvelopeOk(R"([
      {"id": 31, "numero": "000031", "placa": "ABC1D23", "status": "aberto"},
      {"id": 32, "numero": "000032", "placa": "XYZ9K88", "status": "finalizado"}])")});
    Servidor.Roteirizar("GET", "/patio/31/impressao", {200, EnvelopeOk(Amostras::Entrada().dump())});
    Servidor.Roteirizar("GET", "/patio/32/impressao", {404, EnvelopeErro("nao_encontrado", "Ticket não encontrado.")});
    TfrmPrincipal janela;
    janela.show();
    // Reimpressão needs a loaded table with both rows and no load still in progress.
    ASSERT_TRUE(EsperarAte([&] { return janela.Patio().Linhas() == 2 && !janela.Carregando(); }));
    // The row is found by its Id field, so the test does not depend on the order of the rows.
    auto selecionar = [&](int id) {
        for (int linha = 0; linha < janela.Patio().Linhas(); ++linha)
            if (janela.Patio().Valor(linha, CampoPatio::Id).toInt() == id)
                Controle<QTableView>(janela, "dbgPatio")->selectRow(linha);
    };

    selecionar(31);
    janela.Reimprimir();
    // These checks run right after Reimprimir returns, with no wait, so the reprint has already
    // completed by then. The "aberto" ticket 31 is reprinted as tipo=entrada.
    ASSERT_EQ(Servidor.Requisicoes("GET", "/patio/31/impressao").size(), 1u);
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/31/impressao")[0].Consulta, "tipo=entrada&reimpressao=1");
    EXPECT_EQ(Impressoras.Impressoes.size(), 1u);
    EXPECT_TRUE(dialogos.Pedidos().empty());

    selecionar(32);
    janela.Reimprimir();
    // The "finalizado" ticket 32 is reprinted as tipo=saida. Its 404 reply becomes one warning
    // dialog, made of a fixed line, a CRLF and the server's message, and no new print is made.
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/32/impressao").at(0).Consulta, "tipo=saida&reimpressao=1");
    ASSERT_EQ(dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(dialogos.Ultimo().Texto, "Não foi possível imprimir o comprovante:\r\nTicket não encontrado.");
    EXPECT_EQ(Impressoras.Impressoes.size(), 1u);
    // After the failure path the busy cursor has been removed as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    janela.Encerrar();
}

// ------------------------------------------------------------------ paper form

TEST(PapelDoDriver, EscolheALarguraMaisProximaEDepoisOMenorQueCabe)
{
    struct TCaso {
        const char* Nome;
        std::vector<double> Alturas; // prepared pages, 72 mm wide
        std::vector<QPageSize> Formas;
        std::optional<QSizeF> Escolhida;
    };
    // Short pages keep their own size. Among the forms of the closest width, the shortest one that
    // holds 250 mm wins (297 over 3276); if none holds it, the tallest wins (240). Width is
    // weighed first, so 76×3276 beats 80×297, while 79.7 counts as the same width as 80. The forms
    // 210 wide, 58 wide and 80×200 all give no form.
    const TCaso casos[] = {
        {"curto mantém o tamanho", {190}, {Forma(80, 297)}, std::nullopt},
        {"menor que cabe", {250}, {Forma(80, 3276), Forma(80, 297)}, QSizeF(80, 297)},
        {"nenhum cabe: o mais alto", {250}, {Forma(80, 210), Forma(80, 240), Forma(80, 220)}, QSizeF(80, 240)},
        {"largura mais próxima primeiro", {250}, {Forma(80, 297), Forma(76, 3276)}, QSizeF(76, 3276)},
        {"mesma classe de largura", {250}, {Forma(80, 3276), Forma(79.7, 297)}, QSizeF(79.7, 297)},
        {"largo demais ou baixo demais", {250}, {Forma(210, 297), Forma(58, 3276), Forma(80, 200)}, std::nullopt},
        {"sem formulários", {250}, {}, std::nullopt},
    };
    TImpressorasFalsas impressoras;
    impressoras.NomePadrao = "Termica";
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        impressoras.Formas = caso.Formas;
        TRelatorio relatorio;
        for (double altura : caso.Alturas)
            relatorio.Paginas().push_back(Pagina(altura));
        // The forms are returned whatever the printer name, so this case tests only the choice
        // between forms.
        AjustarPapel(relatorio, "Default");
        const std::optional<QPageSize>& papel = relatorio.Paginas().front().Papel;
        ASSERT_EQ(papel.has_value(), caso.Escolhida.has_value());
        if (caso.Escolhida) {
            EXPECT_EQ(papel->size(QPageSize::Millimeter), *caso.Escolhida);
        }
    }
}

TEST(PapelDoDriver, SoAsPaginasLongasMudamDeFormulario)
{
    TImpressorasFalsas impressoras;
    impressoras.Formas = {Forma(80, 297)};
    TRelatorio relatorio;
    relatorio.Paginas() = {Pagina(150), Pagina(260)};
    AjustarPapel(relatorio, "Caixa1");
    // Papeis is asked once for the whole report, not once per page, and only the 260 mm page
    // receives a form.
    EXPECT_EQ(impressoras.PapeisPedidos, std::vector<QString>{"Caixa1"});
    EXPECT_FALSE(relatorio.Paginas()[0].Papel.has_value());
    EXPECT_TRUE(relatorio.Paginas()[1].Papel.has_value());

    impressoras.PapeisPedidos.clear();
    relatorio.Paginas()[1].Papel.reset();
    // With an empty printer name, no forms are asked for and no page receives a form.
    AjustarPapel(relatorio, ""); // no default printer
    EXPECT_TRUE(impressoras.PapeisPedidos.empty());
    EXPECT_FALSE(relatorio.Paginas()[1].Papel.has_value());
}

} // namespace
