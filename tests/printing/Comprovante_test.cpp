// Receipt composition: values from the server's data, template lookup, logo, hidden
// blocks, QR block and the failure texts.
#include "AmostrasComprovante.h"
#include "Rvx.Imagens.h"
#include "Rvx.Impressao.h"
#include "Rvx.LogoPadrao.h"
#include "Rvx.TemplatesPadrao.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

QString PastaVazia()
{
    static QTemporaryDir Pasta;
    return Pasta.path() + "/";
}

QString Png(int Largura, int Altura)
{
    QImage Imagem(Largura, Altura, QImage::Format_ARGB32);
    Imagem.fill(Qt::transparent);
    QByteArray Bytes;
    QBuffer Saida(&Bytes);
    Saida.open(QIODevice::WriteOnly);
    Imagem.save(&Saida, "PNG");
    return QString::fromLatin1(Bytes.toBase64());
}

void Gravar(const QString& Caminho, const QByteArray& Texto)
{
    QFile Arquivo(Caminho);
    ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly));
    Arquivo.write(Texto);
}

const TTextoPronto* TextoCom(const TRelatorio& Relatorio, const QString& Trecho)
{
    for (const TTextoPronto& Texto : Relatorio.Paginas().at(0).Textos)
        if (Texto.Linhas.join(QChar('\n')).contains(Trecho))
            return &Texto;
    return nullptr;
}

} // namespace

// ---- values ----

TEST(ValoresComprovante, AchataOObjetoEmNomesMaiusculos)
{
    const TComprovante Comprovante(ordered_json{
        {"ticket", {{"numero", 4521}, {"placa", "ABC1D23"}, {"cliente", {{"nome", "Ana"}}}, {"tags", {1, 2}}}},
        {"valor", 12.5}, {"pago", true}, {"nulo", nullptr}, {"TICKET_NUMERO", "vence"}});
    const auto& V = Comprovante.Valores();
    EXPECT_EQ(Comprovante.Valor("TICKET_NUMERO"), "vence"); // the later member wins
    EXPECT_EQ(Comprovante.Valor("TICKET_PLACA"), "ABC1D23");
    EXPECT_EQ(Comprovante.Valor("TICKET_CLIENTE_NOME"), "Ana");
    EXPECT_EQ(Comprovante.Valor("VALOR"), "12.5");
    EXPECT_EQ(Comprovante.Valor("PAGO"), "true");
    EXPECT_EQ(V.count("NULO"), 0u);
    EXPECT_EQ(V.count("TICKET_TAGS"), 0u);
    EXPECT_EQ(Comprovante.Tipo(), "entrada");
    EXPECT_EQ(Comprovante.Papel(), "80");
    EXPECT_EQ(Comprovante.Impressora(), "");
}

TEST(ValoresComprovante, LinhasDerivadas)
{
    struct TCaso {
        ordered_json Dados;
        const char* Variavel;
        const char* Esperado;
    };
    const TCaso Casos[] = {
        {{{"reimpressao", true}}, "LINHA_VIA", "*** 2ª VIA ***"},
        {{{"reimpressao", "TRUE"}}, "LINHA_VIA", "*** 2ª VIA ***"}, {{{"reimpressao", false}}, "LINHA_VIA", ""},
        {{{"estabelecimento", {{"telefone", "(19) 3232-4545"}, {"cnpj", "12.345.678/0001-90"}}}}, "LINHA_CONTATO",
            "Tel: (19) 3232-4545   CNPJ: 12.345.678/0001-90"},
        {{{"estabelecimento", {{"cnpj", "12.345.678/0001-90"}}}}, "LINHA_CONTATO", "CNPJ: 12.345.678/0001-90"},
        {{{"estabelecimento", {{"telefone", "3232-4545"}}}}, "LINHA_CONTATO", "Tel: 3232-4545"},
        {ordered_json::object(), "LINHA_CONTATO", ""},
        {{{"ticket", {{"mensalista", "True"}}}}, "LINHA_MENSALISTA", "MENSALISTA"},
        {{{"ticket", {{"mensalista", false}}}}, "LINHA_MENSALISTA", ""},
        {{{"valores", {{"troco", "R$ 1,00"}}}}, "LINHA_TROCO", "TROCO: R$ 1,00"},
        {{{"valores", {{"troco", ""}}}}, "LINHA_TROCO", ""},
        {{{"cpf", "123.456.789-09"}}, "LINHA_CPF", "CPF: 123.456.789-09"},
        {{{"cpf", "12.345.678/0001-90"}}, "LINHA_CPF", "CNPJ: 12.345.678/0001-90"},
        {{{"linha_via", "do servidor"}}, "LINHA_VIA", ""}, // derived values replace the server's
    };
    for (const TCaso& Caso : Casos)
        EXPECT_EQ(TComprovante(Caso.Dados).Valor(Caso.Variavel), QString::fromUtf8(Caso.Esperado)) << Caso.Dados.dump();
}

TEST(ValoresComprovante, MultilinhaSoPeloCallback)
{
    TRelatorio Relatorio;
    ASSERT_EQ(TComprovante(Amostras::Saida(), PastaVazia()).Preparar(Relatorio), QString());
    EXPECT_FALSE(Relatorio.TemVariavel("ITENS_TEXTO"));
    EXPECT_TRUE(Relatorio.TemVariavel("TICKET_PLACA"));
    const TTextoPronto* Itens = TextoCom(Relatorio, "Lavagem simples");
    ASSERT_NE(Itens, nullptr);
    EXPECT_EQ(Itens->Linhas.size(), 2);
}

// ---- template lookup ----

TEST(ModeloComprovante, OrdemDeBuscaEFontes)
{
    QTemporaryDir Pasta;
    const QString Raiz = Pasta.path() + "/";
    const QByteArray Proprio
        = "banda titulo altura=20\nmemo x=0 y=0 largura=272 altura=14 texto=\"modelo da casa [TICKET_PLACA]\"\n";
    Gravar(Raiz + "saida_58.fr3", Proprio);
    Gravar(Raiz + "fechamento_80.fr3", Proprio);
    Gravar(Raiz + "quebrado_80.fr3", "banda titulo altura=20\nmemo nome=m largura=x\n");
    Gravar(Raiz + "falho_80.fr3", "banda titulo altura=20\nbanda dados altura=15 fonte=Itens\n");

    struct TCaso {
        ordered_json Dados;
        std::string Resultado; // empty = prepared
        const char* TrechoImpresso;
    };
    const TCaso Casos[] = {
        {ordered_json::object(), "", "COMPROVANTE DE ENTRADA"},
        {{{"tipo", "entrada"}, {"papel", "58"}}, "", "COMPROVANTE DE ENTRADA"},
        {{{"tipo", "saida"}, {"papel", "58"}, {"ticket", {{"placa", "XYZ"}}}}, "", "modelo da casa XYZ"},
        {{{"tipo", "saida"}, {"papel", "80"}}, "", "COMPROVANTE DE SAÍDA"},
        {{{"tipo", "fechamento"}, {"papel", "58"}}, "", "modelo da casa"},
        {{{"tipo", "recibo"}}, "Modelo do comprovante não encontrado: recibo", nullptr},
        // A kind or paper that would reach outside the folder never names a file.
        {{{"tipo", "../" + QDir(Raiz).dirName().toStdString() + "/saida"}, {"papel", "58"}},
            "Modelo do comprovante não encontrado: ../" + QDir(Raiz).dirName().toStdString() + "/saida", nullptr},
        {{{"tipo", "saida"}, {"papel", "58/../58"}}, "", "COMPROVANTE DE SAÍDA"},
        {{{"tipo", "quebrado"}}, "Falha ao montar o comprovante: Modelo inválido, linha 2: largura não é um número: x",
            nullptr},
        {{{"tipo", "falho"}},
            "Não foi possível montar o comprovante (falho_80.fr3).\n"
            "Fonte de dados desconhecida: Itens",
            nullptr},
    };
    for (const TCaso& Caso : Casos) {
        TRelatorio Relatorio;
        const QString Resultado = TComprovante(Caso.Dados, Raiz).Preparar(Relatorio);
        EXPECT_EQ(Resultado, QString::fromStdString(Caso.Resultado)) << Caso.Dados.dump();
        if (Caso.TrechoImpresso && Resultado.isEmpty()) {
            EXPECT_NE(TextoCom(Relatorio, QString::fromUtf8(Caso.TrechoImpresso)), nullptr) << Caso.Dados.dump();
        }
    }
}

TEST(ModeloComprovante, ErroDoModeloEmbutidoCitaOEmbutido)
{
    // A barcode that cannot be encoded makes the built-in entry template fail to prepare.
    TRelatorio Relatorio;
    const QString Resultado = TComprovante(ordered_json{{"papel", "58"}, {"flags", {{"codigo_barras", true}}},
                                               {"ticket", {{"numero", std::string(200, '9')}}}},
        PastaVazia())
                                  .Preparar(Relatorio);
    EXPECT_TRUE(Resultado.startsWith(
        "Não foi possível montar o comprovante (embutido entrada_80).\nCódigo de barras BarCode1:"))
        << Resultado.toStdString();
}

TEST(ModeloComprovante, EmbutidosPorNome)
{
    EXPECT_TRUE(TemplatePadrao("ENTRADA_80").has_value());
    EXPECT_TRUE(TemplatePadrao("saida_80").has_value());
    EXPECT_TRUE(TemplatePadrao("Fechamento_80").has_value());
    EXPECT_FALSE(TemplatePadrao("entrada_58").has_value());
    EXPECT_FALSE(TemplatePadrao("").has_value());
}

// ---- logo ----

TEST(LogoComprovante, AlturaEntre24E90EEmpurraOResto)
{
    struct TCaso {
        QString Logo;
        double Altura; // 0 = no logo shown
    };
    const TCaso Casos[] = {
        {QString(), 272}, // default logo, square, clamped below
        {Png(1000, 50), 24},
        {Png(100, 400), 90},
        {Png(272, 60), 60},
        {QStringLiteral("isto não é base64!"), 0},
        {QString::fromLatin1(QByteArray("texto puro").toBase64()), 0},
    };
    for (const TCaso& Caso : Casos) {
        TRelatorio Relatorio;
        const ordered_json Dados{{"flags", {{"logo", "true"}}}, {"logo_base64", Caso.Logo.toStdString()},
            {"estabelecimento", {{"nome", "Central"}}}};
        ASSERT_EQ(TComprovante(Dados, PastaVazia()).Preparar(Relatorio), QString());
        const TRelObjeto* Logo = Relatorio.Objeto("logo");
        ASSERT_NE(Logo, nullptr);
        const double Esperada = std::min(Caso.Altura, 90.0);
        const auto& Imagens = Relatorio.Paginas()[0].Imagens;
        if (Esperada == 0) {
            EXPECT_FALSE(Logo->Visivel);
            EXPECT_TRUE(Imagens.empty());
            EXPECT_DOUBLE_EQ(Relatorio.Objeto("mEstab")->Topo, 0);
            continue;
        }
        EXPECT_DOUBLE_EQ(Logo->Altura, Esperada);
        EXPECT_DOUBLE_EQ(Relatorio.Objeto("mEstab")->Topo, Esperada + 6);
        EXPECT_DOUBLE_EQ(Relatorio.Bandas[0].Altura, 350 + Esperada + 6); // cut at the hidden barcode
        ASSERT_EQ(Imagens.size(), 1u);
        // Keeps its aspect inside the 272 x height box, centred.
        EXPECT_LE(Imagens[0].Destino.height(), Esperada + 1e-6);
        EXPECT_LE(Imagens[0].Destino.width(), 272 + 1e-6);
        EXPECT_EQ(Imagens[0].Destino.center(), QPointF(136, Esperada / 2));
    }
}

TEST(LogoComprovante, PadraoEPng256ComTransparencia)
{
    const QByteArray Bytes = QByteArray::fromBase64(LogoPadraoBase64().toLatin1());
    const QImage Logo = QImage::fromData(Bytes, "PNG");
    ASSERT_FALSE(Logo.isNull());
    EXPECT_EQ(Logo.size(), QSize(256, 256));
    EXPECT_TRUE(Logo.hasAlphaChannel());
    EXPECT_EQ(Logo.pixelColor(0, 0).alpha(), 0); // rounded corner
    const QColor Centro = Logo.pixelColor(20, 128);
    EXPECT_GT(Centro.blue(), 150);
    EXPECT_LT(Centro.red(), 60);
    QImage SobreBranco;
    ASSERT_TRUE(CarregarImagemBase64(LogoPadraoBase64(), SobreBranco));
    EXPECT_EQ(SobreBranco.pixelColor(0, 0), QColor(Qt::white));
}

// ---- hidden blocks ----

TEST(OcultarComprovante, SemCodigoDeBarrasABandaTerminaNoTopoDoCodigo)
{
    for (const char* Flag : {"", "false", "sim"}) {
        TRelatorio Relatorio;
        ordered_json Dados{{"ticket", {{"numero", "123"}}}};
        if (*Flag)
            Dados["flags"] = {{"codigo_barras", Flag}};
        ASSERT_EQ(TComprovante(Dados, PastaVazia()).Preparar(Relatorio), QString());
        EXPECT_FALSE(Relatorio.Objeto("BarCode1")->Visivel);
        EXPECT_DOUBLE_EQ(Relatorio.Bandas[0].Altura, 350);
    }
    TRelatorio Relatorio;
    ASSERT_EQ(TComprovante(
                  ordered_json{{"flags", {{"codigo_barras", "TRUE"}}}, {"ticket", {{"numero", "123"}}}}, PastaVazia())
                  .Preparar(Relatorio),
        QString());
    EXPECT_TRUE(Relatorio.Objeto("BarCode1")->Visivel);
    EXPECT_DOUBLE_EQ(Relatorio.Bandas[0].Altura, 410);
}

TEST(OcultarComprovante, FechamentoSemTicketsTerminaNaLinhaDeEmissao)
{
    ordered_json Dados = Amostras::Fechamento();
    Dados["tickets_texto"] = "  \r\n ";
    Dados["flags"]["logo"] = false;
    Dados["emitido_em"] = "emitido 19:06";
    TRelatorio Relatorio;
    ASSERT_EQ(TComprovante(Dados, PastaVazia()).Preparar(Relatorio), QString());
    EXPECT_DOUBLE_EQ(Relatorio.Bandas[0].Altura, 604);
    for (const char* Nome : {"mTicks", "mTickRot", "mSep7"}) {
        EXPECT_FALSE(Relatorio.Objeto(Nome)->Visivel) << Nome;
        EXPECT_DOUBLE_EQ(Relatorio.Objeto(Nome)->Altura, 0) << Nome;
    }
    // Nothing is laid out below the issue line.
    const TPaginaPronta& Pagina = Relatorio.Paginas()[0];
    const TTextoPronto* Emissao = TextoCom(Relatorio, "emitido 19:06");
    ASSERT_NE(Emissao, nullptr);
    for (const TTextoPronto& Texto : Pagina.Textos)
        EXPECT_LE(Texto.Caixa.bottom(), Emissao->Caixa.bottom() + 1e-6);
    for (const QRectF& Area : Pagina.Areas)
        EXPECT_LE(Area.bottom(), Emissao->Caixa.top());
    EXPECT_EQ(TextoCom(Relatorio, "Tickets do caixa"), nullptr);
}

// ---- QR block ----

TEST(QrComprovante, BlocoAbaixoDoUltimoObjetoVisivel)
{
    ordered_json Dados{{"flags", {{"qr_code", true}}}, {"ticket", {{"link_publico", "https://t.example/x"}}}};
    TRelatorio Relatorio;
    ASSERT_EQ(TComprovante(Dados, PastaVazia()).Preparar(Relatorio), QString());
    // Barcode hidden: the lowest visible object is mOper (328 + 14).
    const TRelObjeto* Legenda = Relatorio.Objeto("QrLegenda");
    const TRelObjeto* Qr = Relatorio.Objeto("QrTicket");
    const TRelObjeto* Espaco = Relatorio.Objeto("QrEspaco");
    ASSERT_TRUE(Legenda && Qr && Espaco);
    EXPECT_DOUBLE_EQ(Legenda->Topo, 342 + 10);
    EXPECT_EQ(Legenda->Texto, "Acompanhe o tempo e o valor pelo celular:");
    EXPECT_EQ(QRectF(Qr->Esquerda, Qr->Topo, Qr->Largura, Qr->Altura), QRectF(81, 352 + 16 + 2, 110, 110));
    EXPECT_DOUBLE_EQ(Espaco->Topo, Qr->Base());
    EXPECT_DOUBLE_EQ(Relatorio.Bandas[0].Altura, Espaco->Base());

    for (const ordered_json& SemQr : {ordered_json{{"flags", {{"qr_code", true}}}},
             ordered_json{{"flags", {{"qr_code", false}}}, {"ticket", {{"link_publico", "x"}}}},
             ordered_json{{"flags", {{"qr_code", true}}}, {"ticket", {{"link_publico", "   "}}}}}) {
        TRelatorio Outro;
        ASSERT_EQ(TComprovante(SemQr, PastaVazia()).Preparar(Outro), QString());
        EXPECT_EQ(Outro.Objeto("QrTicket"), nullptr) << SemQr.dump();
    }
}

TEST(QrComprovante, BitmapComZonaQuietaDeDoisModulos)
{
    EXPECT_TRUE(QrParaBitmap("   ", 330).isNull());
    const QImage Qr = QrParaBitmap("https://t.example/x", 330);
    ASSERT_FALSE(Qr.isNull());
    EXPECT_EQ(Qr.format(), QImage::Format_RGB888);
    // Version 2 (25 modules) + 4 quiet modules = 29 columns, 330 div 29 = 11 pixels each.
    EXPECT_EQ(Qr.size(), QSize(29 * 11, 29 * 11));
    EXPECT_EQ(Qr.pixelColor(21, 21), QColor(Qt::white)); // quiet zone
    EXPECT_EQ(Qr.pixelColor(22, 22), QColor(Qt::black)); // finder pattern corner
}
