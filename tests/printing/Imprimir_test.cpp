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
inline void PrintTo(const QString& Texto, std::ostream* Saida)
{
    *Saida << '"' << Texto.toStdString() << '"';
}

namespace {

// Installed printers by name; records what the code under test asked and printed.
class TImpressorasFalsas final : public IImpressoras {
public:
    struct TImpressao {
        QString Nome;
        std::vector<TPaginaPronta> Paginas;
    };

    QString NomePadrao;
    std::set<QString> Instaladas;
    std::map<QString, double> Margens;
    std::vector<QPageSize> Formas;
    QString ErroAoImprimir; // a printer that fails even when installed
    std::vector<TImpressao> Impressoes;
    mutable std::vector<QString> MargensPedidas, PapeisPedidos;

    QString Padrao() const override { return NomePadrao; }
    double MargemEsquerdaMm(const QString& Nome) const override
    {
        MargensPedidas.push_back(Nome);
        const auto Margem = Margens.find(Nome);
        return Margem == Margens.end() ? 0 : Margem->second;
    }
    std::vector<QPageSize> Papeis(const QString& Nome) const override
    {
        PapeisPedidos.push_back(Nome);
        return Formas;
    }
    QString Imprimir(const std::vector<TPaginaPronta>& Paginas, const QString& Nome) override
    {
        if (!Instaladas.count(Nome))
            return QStringLiteral("Impressora não encontrada: \"%1\".").arg(Nome);
        if (!ErroAoImprimir.isEmpty())
            return ErroAoImprimir;
        Impressoes.push_back({Nome, Paginas});
        return {};
    }

private:
    TTrocaImpressoras FTroca{*this};
};

QPageSize Forma(double Largura, double Altura)
{
    return QPageSize(QSizeF(Largura, Altura), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

TPaginaPronta Pagina(double AlturaMm)
{
    TPaginaPronta Pagina;
    Pagina.LarguraMm = 72;
    Pagina.AlturaMm = AlturaMm;
    return Pagina;
}

QString Texto(const ordered_json& Dados)
{
    return QString::fromStdString(Dados.dump());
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
    const TCaso Casos[] = {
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
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Politica);
        TDialogosFalsos Dialogos;
        if (Caso.Resposta)
            Dialogos.Responder(*Caso.Resposta);
        EXPECT_EQ(DeveImprimir(QString::fromUtf8(Caso.Politica), QString::fromUtf8(Caso.Resumo)), Caso.Imprime);
        if (!Caso.Resposta) {
            EXPECT_TRUE(Dialogos.Pedidos().empty());
            continue;
        }
        ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
        const TDialogoPedido& Pedido = Dialogos.Ultimo();
        EXPECT_EQ(Pedido.Texto, QString::fromUtf8(Caso.Pergunta));
        EXPECT_EQ(Pedido.Titulo, "Comprovante");
        EXPECT_EQ(Pedido.BotaoOk, "Imprimir");
        EXPECT_EQ(Pedido.BotaoCancelar, "Não imprimir");
    }
}

// ------------------------------------------------------------------ jobs

class TrabalhoDeImpressao : public ::testing::Test {
protected:
    TServidorFalso Servidor;
    TImpressorasFalsas Impressoras;
    std::shared_ptr<IToken> Token = TAsync::NovoToken();
    std::vector<QString> Conclusoes;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
        Impressoras.Instaladas = {"Termica", "Caixa1"};
        Impressoras.NomePadrao = "Termica";
    }
    void TearDown() override { Sessao().Limpar(); }

    TAoImprimir Registrar()
    {
        return [this](const QString& Erro) { Conclusoes.push_back(Erro); };
    }
    // The job's single completion.
    QString Concluido()
    {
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
    ordered_json SaidaNaCaixa1 = Amostras::Saida();
    SaidaNaCaixa1["impressora"] = "Caixa1";
    const TCaso Casos[] = {
        {"entrada", [this] { ImprimirTicket(Token, 7, "entrada", Registrar(), false); }, "/patio/7/impressao",
            "tipo=entrada", Amostras::Entrada()},
        // A reprint prints whatever the company's policy says.
        {"segunda via da saída", [this] { ImprimirTicket(Token, 8, "saida", Registrar(), true); }, "/patio/8/impressao",
            "tipo=saida&reimpressao=1", SaidaNaCaixa1},
        {"fechamento resumido", [this] { ImprimirFechamento(Token, 3, false, false, Registrar()); },
            "/caixa/3/impressao", "", Amostras::Fechamento()},
        {"segunda via detalhada", [this] { ImprimirFechamento(Token, 4, true, true, Registrar()); },
            "/caixa/4/impressao", "reimpressao=1&detalhado=1", Amostras::Fechamento()},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        Conclusoes.clear();
        Impressoras.Impressoes.clear();
        Servidor.Roteirizar("GET", Caso.Rota, {200, EnvelopeOk(Caso.Dados.dump())});
        Caso.Iniciar();
        EXPECT_TRUE(Conclusoes.empty()) << "the job returns at once";
        EXPECT_EQ(Concluido(), "");
        const auto Pedidos = Servidor.Requisicoes("GET", Caso.Rota);
        ASSERT_EQ(Pedidos.size(), 1u);
        EXPECT_EQ(Pedidos[0].Consulta, Caso.Consulta);
        ASSERT_EQ(Impressoras.Impressoes.size(), 1u);
        const QString Esperada = Caso.Dados.value("impressora", "") == "Caixa1" ? "Caixa1" : "Termica";
        EXPECT_EQ(Impressoras.Impressoes[0].Nome, Esperada);
        EXPECT_FALSE(Impressoras.Impressoes[0].Paginas.empty());
    }
}

TEST_F(TrabalhoDeImpressao, FalhasChegamAoFimDoTrabalhoSemImprimir)
{
    ordered_json TipoDesconhecido = Amostras::Entrada();
    TipoDesconhecido["tipo"] = "etiqueta";
    struct TCaso {
        const char* Nome;
        TRespostaFalsa Resposta;
        QString ErroDaImpressora;
        QString Esperado;
    };
    const TCaso Casos[] = {
        {"busca recusada", {404, EnvelopeErro("nao_encontrado", "Ticket não encontrado.")}, "",
            "Ticket não encontrado."},
        {"sem resposta", {0, "", {}, true}, "", ""},
        {"dados que não são objeto", {200, EnvelopeOk("[1, 2]")}, "",
            "O servidor devolveu os dados do comprovante em formato inesperado."},
        {"modelo inexistente", {200, EnvelopeOk(TipoDesconhecido.dump())}, "",
            "Modelo do comprovante não encontrado: etiqueta"},
        {"impressora falhou", {200, EnvelopeOk(Amostras::Entrada().dump())}, "Sem papel",
            "Falha ao imprimir: Sem papel"},
    };
    int Id = 20; // one route per case: a route's last answer keeps being served
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        Conclusoes.clear();
        Impressoras.ErroAoImprimir = Caso.ErroDaImpressora;
        ++Id;
        Servidor.Roteirizar("GET", "/patio/" + std::to_string(Id) + "/impressao", Caso.Resposta);
        ImprimirTicket(Token, Id, "entrada", Registrar(), false);
        const QString Erro = Concluido();
        if (Caso.Esperado.isEmpty())
            EXPECT_FALSE(Erro.isEmpty()) << "a failure never reads as printed";
        else
            EXPECT_EQ(Erro, Caso.Esperado);
        EXPECT_TRUE(Impressoras.Impressoes.empty());
    }
}

TEST_F(TrabalhoDeImpressao, TokenCanceladoNaoImprimeNemAvisa)
{
    Servidor.Roteirizar("GET", "/patio/5/impressao", {200, EnvelopeOk(Amostras::Entrada().dump())});
    Servidor.Roteirizar("GET", "/caixa/5/impressao", {200, EnvelopeOk(Amostras::Fechamento().dump())});
    ImprimirTicket(Token, 5, "entrada", Registrar(), false);
    ImprimirFechamento(Token, 5, false, true, Registrar());
    Token->Cancelar();
    ASSERT_TRUE(EsperarAte([&] { return Servidor.Requisicoes().size() == 2; }));
    EsperarAte([] { return false; }, 300); // let both deliveries arrive
    EXPECT_TRUE(Conclusoes.empty());
    EXPECT_TRUE(Impressoras.Impressoes.empty());
}

// ------------------------------------------------------------------ one receipt

class ComprovanteNaImpressora : public ::testing::Test {
protected:
    TImpressorasFalsas Impressoras;
};

TEST_F(ComprovanteNaImpressora, DadosQueNaoSaoObjetoNaoImprimem)
{
    Impressoras.Instaladas = {"Termica"};
    Impressoras.NomePadrao = "Termica";
    for (const char* Dados : {"", "   ", "[1]", "\"entrada\"", "42", "null", "{\"tipo\": ", "não é json"}) {
        SCOPED_TRACE(Dados);
        EXPECT_EQ(ImprimirComprovante(QString::fromUtf8(Dados)),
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
    const TCaso Casos[] = {
        {"Caixa1", "Termica", 3, "Caixa1", 75, 3},
        {"DEFAULT", "Termica", 0.4, "Termica", 72, 0},
        {"default", "Termica", 0.5, "Termica", 72.5, 0.5},
        {nullptr, "Termica", 2, "Termica", 74, 2},
        {"", "Termica", 0, "Termica", 72, 0},
    };
    Impressoras.Instaladas = {"Termica", "Caixa1"};
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.NaEstacao ? Caso.NaEstacao : "<ausente>");
        Impressoras.Impressoes.clear();
        Impressoras.NomePadrao = Caso.Padrao;
        Impressoras.Margens = {{Caso.ImprimeEm, Caso.Margem}};
        ordered_json Dados = Amostras::Entrada();
        Dados.erase("impressora");
        if (Caso.NaEstacao)
            Dados["impressora"] = Caso.NaEstacao;
        ASSERT_EQ(ImprimirComprovante(Texto(Dados)), "");
        ASSERT_EQ(Impressoras.Impressoes.size(), 1u);
        EXPECT_EQ(Impressoras.Impressoes[0].Nome, Caso.ImprimeEm);
        for (const TPaginaPronta& Pagina : Impressoras.Impressoes[0].Paginas) {
            EXPECT_DOUBLE_EQ(Pagina.LarguraMm, Caso.Largura);
            EXPECT_DOUBLE_EQ(Pagina.MargemEsquerdaMm, Caso.Esquerda);
        }
    }
}

TEST_F(ComprovanteNaImpressora, SemImpressoraPadraoTentaDefaultEFalha)
{
    Impressoras.Margens = {{"", 5}, {"Default", 5}};
    Impressoras.Formas = {Forma(80, 297)};
    ordered_json Dados = Amostras::Fechamento();
    Dados["impressora"] = "Default";
    EXPECT_EQ(ImprimirComprovante(Texto(Dados)), "Falha ao imprimir: Impressora não encontrada: \"Default\".");
    EXPECT_TRUE(Impressoras.MargensPedidas.empty()) << "no printer, no offset";
    EXPECT_TRUE(Impressoras.PapeisPedidos.empty()) << "no printer, no paper form";
    EXPECT_TRUE(Impressoras.Impressoes.empty());
}

TEST_F(ComprovanteNaImpressora, ComprovanteLongoRecebeOFormularioDoDriver)
{
    Impressoras.Instaladas = {"Termica"};
    Impressoras.NomePadrao = "Termica";
    Impressoras.Formas = {Forma(210, 297), Forma(80, 3276), Forma(80, 297)};
    ordered_json Dados = Amostras::Fechamento();
    std::string Tickets;
    for (int I = 0; I < 25; ++I)
        Tickets += "0045" + std::to_string(10 + I) + " ABC1D23  R$ 18,00\n";
    Dados["tickets_texto"] = Tickets;
    ASSERT_EQ(ImprimirComprovante(Texto(Dados)), "");
    ASSERT_EQ(Impressoras.Impressoes.size(), 1u);
    const TPaginaPronta& Pagina = Impressoras.Impressoes[0].Paginas.at(0);
    ASSERT_GT(Pagina.AlturaMm, 200) << "the sample must be a long receipt";
    ASSERT_LT(Pagina.AlturaMm, 297) << "and one that the shorter form holds";
    ASSERT_TRUE(Pagina.Papel.has_value());
    EXPECT_EQ(Pagina.Papel->size(QPageSize::Millimeter), QSizeF(80, 297));

    Impressoras.Impressoes.clear();
    ASSERT_EQ(ImprimirComprovante(Texto(Amostras::Entrada())), "");
    ASSERT_EQ(Impressoras.Impressoes.size(), 1u);
    EXPECT_FALSE(Impressoras.Impressoes[0].Paginas.at(0).Papel.has_value()) << "a short receipt keeps its own size";
}

TEST_F(ComprovanteNaImpressora, VisualizarGravaOsDadosMostraEImprimeNada)
{
    Impressoras.Instaladas = {"Termica"};
    Impressoras.NomePadrao = "Termica";
    const QString Arquivo = QDir(QFileInfo(CaminhoPrograma()).absolutePath()).filePath("ultimo_comprovante.json");
    QFile::remove(Arquivo);
    DefinirModoVisualizar(true);
    bool Mostrada = false;
    AoAbrir<TfrmVisualizacao>([&](TfrmVisualizacao& Previa) {
        Mostrada = true;
        Previa.accept();
    });
    const QString Dados = Texto(Amostras::Saida());
    const QString Erro = ImprimirComprovante(Dados);
    DefinirModoVisualizar(false);
    EXPECT_EQ(Erro, "");
    EXPECT_TRUE(Mostrada);
    EXPECT_TRUE(Impressoras.Impressoes.empty());
    QFile Gravado(Arquivo);
    ASSERT_TRUE(Gravado.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(Gravado.readAll()), Dados);
    Gravado.close();
    QFile::remove(Arquivo);
}

// ------------------------------------------------------------------ reprint from the main window

TEST_F(TrabalhoDeImpressao, ReimpressaoDaJanelaPrincipalImprimeASegundaViaOuAvisa)
{
    TDialogosFalsos Dialogos;
    Sessao().UsuarioNome = "Ana";
    Sessao().Perfil = "operador";
    Servidor.Roteirizar("POST", "/auth/logout", {200, EnvelopeOk()});
    Servidor.Roteirizar("GET", "/caixa/atual", {200, EnvelopeOk("null")});
    Servidor.Roteirizar("GET", "/patio", {200, EnvelopeOk(R"([
      {"id": 31, "numero": "000031", "placa": "ABC1D23", "status": "aberto"},
      {"id": 32, "numero": "000032", "placa": "XYZ9K88", "status": "finalizado"}])")});
    Servidor.Roteirizar("GET", "/patio/31/impressao", {200, EnvelopeOk(Amostras::Entrada().dump())});
    Servidor.Roteirizar("GET", "/patio/32/impressao", {404, EnvelopeErro("nao_encontrado", "Ticket não encontrado.")});
    TfrmPrincipal Janela;
    Janela.show();
    ASSERT_TRUE(EsperarAte([&] { return Janela.Patio().Linhas() == 2 && !Janela.Carregando(); }));
    auto Selecionar = [&](int Id) {
        for (int Linha = 0; Linha < Janela.Patio().Linhas(); ++Linha)
            if (Janela.Patio().Valor(Linha, CampoPatio::Id).toInt() == Id)
                Controle<QTableView>(Janela, "dbgPatio")->selectRow(Linha);
    };

    Selecionar(31);
    Janela.Reimprimir();
    ASSERT_EQ(Servidor.Requisicoes("GET", "/patio/31/impressao").size(), 1u);
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/31/impressao")[0].Consulta, "tipo=entrada&reimpressao=1");
    EXPECT_EQ(Impressoras.Impressoes.size(), 1u);
    EXPECT_TRUE(Dialogos.Pedidos().empty());

    Selecionar(32);
    Janela.Reimprimir();
    EXPECT_EQ(Servidor.Requisicoes("GET", "/patio/32/impressao").at(0).Consulta, "tipo=saida&reimpressao=1");
    ASSERT_EQ(Dialogos.Pedidos().size(), 1u);
    EXPECT_EQ(Dialogos.Ultimo().Tipo, taAviso);
    EXPECT_EQ(Dialogos.Ultimo().Texto, "Não foi possível imprimir o comprovante:\r\nTicket não encontrado.");
    EXPECT_EQ(Impressoras.Impressoes.size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    Janela.Encerrar();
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
    const TCaso Casos[] = {
        {"curto mantém o tamanho", {190}, {Forma(80, 297)}, std::nullopt},
        {"menor que cabe", {250}, {Forma(80, 3276), Forma(80, 297)}, QSizeF(80, 297)},
        {"nenhum cabe: o mais alto", {250}, {Forma(80, 210), Forma(80, 240), Forma(80, 220)}, QSizeF(80, 240)},
        {"largura mais próxima primeiro", {250}, {Forma(80, 297), Forma(76, 3276)}, QSizeF(76, 3276)},
        {"mesma classe de largura", {250}, {Forma(80, 3276), Forma(79.7, 297)}, QSizeF(79.7, 297)},
        {"largo demais ou baixo demais", {250}, {Forma(210, 297), Forma(58, 3276), Forma(80, 200)}, std::nullopt},
        {"sem formulários", {250}, {}, std::nullopt},
    };
    TImpressorasFalsas Impressoras;
    Impressoras.NomePadrao = "Termica";
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        Impressoras.Formas = Caso.Formas;
        TRelatorio Relatorio;
        for (double Altura : Caso.Alturas)
            Relatorio.Paginas().push_back(Pagina(Altura));
        AjustarPapel(Relatorio, "Default");
        const std::optional<QPageSize>& Papel = Relatorio.Paginas().front().Papel;
        ASSERT_EQ(Papel.has_value(), Caso.Escolhida.has_value());
        if (Caso.Escolhida) {
            EXPECT_EQ(Papel->size(QPageSize::Millimeter), *Caso.Escolhida);
        }
    }
}

TEST(PapelDoDriver, SoAsPaginasLongasMudamDeFormulario)
{
    TImpressorasFalsas Impressoras;
    Impressoras.Formas = {Forma(80, 297)};
    TRelatorio Relatorio;
    Relatorio.Paginas() = {Pagina(150), Pagina(260)};
    AjustarPapel(Relatorio, "Caixa1");
    EXPECT_EQ(Impressoras.PapeisPedidos, std::vector<QString>{"Caixa1"});
    EXPECT_FALSE(Relatorio.Paginas()[0].Papel.has_value());
    EXPECT_TRUE(Relatorio.Paginas()[1].Papel.has_value());

    Impressoras.PapeisPedidos.clear();
    Relatorio.Paginas()[1].Papel.reset();
    AjustarPapel(Relatorio, ""); // no default printer
    EXPECT_TRUE(Impressoras.PapeisPedidos.empty());
    EXPECT_FALSE(Relatorio.Paginas()[1].Papel.has_value());
}

} // namespace
