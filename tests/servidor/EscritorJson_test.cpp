// The lists written straight as text carry exactly what the tree's dump carried: same keys, same
// order, same numbers, same escaping of awkward text.
#include <gtest/gtest.h>

#include "PatioJson.h"
#include "Resposta.h"
#include "Tarifa.h"

namespace {
// Each case starts from this ticket and changes only the fields it is about, so a difference in
// output points at those fields.
TTicket TicketComum()
{
    TTicket t;
    t.Id = 41;
    t.Numero = 100041;
    t.Placa = "ABC1D23";
    t.Marca = "VW";
    t.Modelo = "Gol";
    t.Cor = "Prata";
    t.Entrada = 1'780'000'000;
    return t;
}
} // namespace

TEST(EscritorJson, TicketIgualAoDaArvore)
{
    // Mudar applies the case's changes to a fresh copy, and Link is passed unchanged to both
    // writers.
    struct TCaso {
        const char* Nome;
        std::function<void(TTicket&)> Mudar;
        std::string Link;
    };
    const std::vector<TCaso> casos{
        {"aberto, sem saída", [](TTicket&) {}, ""},
        {"fechado com valor e formas",
            [](TTicket& t) {
                t.Status = "finalizado";
                t.Saida = t.Entrada + 5400;
                t.ValorTotal = 1999;
                t.Formas = "Dinheiro, Pix";
                t.Documento = "123.456.789-09";
            },
            "https://exemplo.com.br/t/abc"},
        {"mensalista, cortesia, lavagem",
            [](TTicket& t) {
                t.Mensalista = true;
                t.Cortesia = true;
                t.Tipo = "servico";
            },
            ""},
        {"aspas, barras e controles",
            [](TTicket& t) {
                t.Modelo = "Gol \"G5\" \\ 1.0";
                // The literal is split because a hex escape takes every hex digit that follows it:
                // written as one piece, "\x01b" would be a single character rather than 0x01
                // followed by 'b'.
                t.Cor = std::string("a\x01"
                                    "b\nc\td\re\bf\fg\x1f"
                                    "h\x7fi");
                // The explicit length of 9 keeps the embedded NUL and the four bytes after it;
                // built from the pointer alone, the string would stop at "nulo".
                t.Marca = std::string("nulo\0meio", 9);
            },
            ""},
        {"acentos e fora do plano básico",
            [](TTicket& t) {
                t.Modelo = "Ônix Plus";
                // The last four bytes form a single four-byte UTF-8 sequence, so the escaping of
                // characters outside the basic plane is checked too.
                t.Cor = "Pérola \xF0\x9F\x9A\x97";
            },
            ""},
        {"UTF-8 inválido",
            [](TTicket& t) {
                t.Placa = "AB\xC3"; // cut at the end
                t.Modelo = "x\xC3(y\xFFz\xE2\x82"; // broken, a byte that never starts, cut
                t.Cor = "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\x80"; // overlong, surrogate, beyond U+10FFFF
                t.Formas = "\xE0\x80\xF0\x8F\xBF\xBF";
            },
            ""},
        {"números nas pontas",
            [](TTicket& t) {
                // A twelve-digit id, a zero number and a negative total check that integers are
                // written with the same digits and sign as the tree writes them.
                t.Id = 999'999'999'999;
                t.Numero = 0;
                t.ValorTotal = -250;
            },
            ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        TTicket t = TicketComum();
        c.Mudar(t);
        TEscritorJson e;
        EscreverTicket(e, t, c.Link);
        // The direct writer's text must equal, byte for byte, the dump of the tree that TicketJson
        // builds from the same ticket and link.
        EXPECT_EQ(e.Tirar(), EscreverJson(TicketJson(t, c.Link)));
    }
}

TEST(EscritorJson, ReaisComoOsDaArvore)
{
    // The values cover zero, single cents, whole reais, negatives and large amounts, so padding of
    // cents, trailing zeros and rounding must all match the library's dump of EmReais.
    for (const int64_t centavos : {0LL, 1LL, 5LL, 7LL, 10LL, 99LL, 100LL, 105LL, 110LL, 1999LL, -1LL, -250LL,
             123456789LL, 9'999'999'999'99LL, 4'503'599'627'370'495LL}) {
        SCOPED_TRACE(centavos);
        TEscritorJson e;
        e.Reais(centavos);
        EXPECT_EQ(e.Tirar(), nlohmann::json(EmReais(centavos)).dump());
    }
}

TEST(EscritorJson, EnvelopeEEstruturasAninhadas)
{
    // OkEscrito hands the lambda a writer and wraps what it writes in the success envelope, so the
    // test compares the envelope as well as the body.
    const TResposta escrita = OkEscrito([](TEscritorJson& e) {
        e.AbrirObjeto();
        e.Chave("a").AbrirLista().FecharLista();
        e.Chave("b").AbrirObjeto().FecharObjeto();
        // Each call returns the writer, so this single chain puts an integer, an object holding a
        // null and a boolean into one list, which checks the commas between mixed values and
        // inside nested values.
        e.Chave("c").AbrirLista().Inteiro(-3).AbrirObjeto().Chave("d").Nulo().FecharObjeto().Booleano(false);
        e.FecharLista();
        e.Chave("e").Texto("");
        e.FecharObjeto();
    });
    const nlohmann::json arvore{{"a", nlohmann::json::array()}, {"b", nlohmann::json::object()},
        {"c", {-3, {{"d", nullptr}}, false}}, {"e", ""}};
    EXPECT_EQ(escrita.Status, 200);
    // The written reply and a tree-built reply must both turn into the same text as the tree's
    // body, so clients cannot tell which path produced a reply.
    EXPECT_EQ(TextoJson(escrita), EscreverJson(Ok(arvore).Corpo));
    EXPECT_EQ(TextoJson(Ok(arvore)), EscreverJson(Ok(arvore).Corpo));
}
