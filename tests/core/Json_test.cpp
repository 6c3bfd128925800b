/*
 * Checks the JSON helpers. JsonObjeto parses text only when it is a JSON object, and the typed
 * readers return their default whenever the key is absent, null or of a kind they do not accept.
 * JsonAscii serialises a value as pure ASCII with four-digit escapes. The readers take a pointer
 * to an object, so a null pointer or a non-object element also yields the default.
 */
#include <gtest/gtest.h>

#include "Rvx.Json.h"

namespace {

TEST(JsonObjetoTest, SoObjetosViramArvore)
{
    struct Caso {
        std::string Texto;
        bool Objeto;
    };
    // Surrounding whitespace is allowed, but empty text, arrays, scalars, null and truncated text
    // are all refused.
    const std::vector<Caso> casos = {
        {R"({"a":1})", true},
        {"  {}  ", true},
        {"", false},
        {" \t\n", false},
        {"[1,2]", false},
        {"42", false},
        {"null", false},
        {"{\"a\":", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Texto);
        EXPECT_EQ(JsonObjeto(c.Texto).has_value(), c.Objeto);
    }
}

// One object read through every helper; the defaults come back for what is
// absent, null or of the wrong kind.
class JsonLeituraTest : public ::testing::Test {
protected:
    const TJson FObj = TJson::parse(R"({
    "texto": "Conceição", "inteiro": 42, "negativo": -7, "digitos": "123", "fracao": 12.5,
    "redondo": 10.0, "grande": 3000000000, "virgula": "12,5", "ponto": "12.50",
    "verdadeiro": true, "falso": false, "palavra_true": "true", "um": 1,
    "nulo": null, "filho": {"x": 1}, "lista": [1]
  })");
};

TEST_F(JsonLeituraTest, JsonTexto)
{
    // Numbers and booleans are turned into text; only null or a missing key gives the default.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"texto", "Conceição"},
        {"inteiro", "42"},
        {"fracao", "12.5"},
        {"verdadeiro", "true"},
        {"falso", "false"},
        {"nulo", "pad"},
        {"ausente", "pad"},
    };
    for (const auto& [Chave, Esperado] : casos)
        EXPECT_EQ(JsonTexto(&FObj, Chave, "pad"), Esperado) << Chave;
    // A null object pointer gives the default as well.
    EXPECT_EQ(JsonTexto(nullptr, "texto", "pad"), "pad");
}

TEST_F(JsonLeituraTest, JsonInteiro)
{
    // Only whole numbers that fit in int32 and strings of digits convert; 12.5, the float 10.0 and
    // 3000000000 are all refused.
    const std::vector<std::pair<std::string, int32_t>> casos = {
        {"inteiro", 42},
        {"negativo", -7},
        {"digitos", 123},
        {"fracao", -1},
        {"redondo", -1},
        {"grande", -1},
        {"texto", -1},
        {"verdadeiro", -1},
        {"nulo", -1},
        {"ausente", -1},
    };
    for (const auto& [Chave, Esperado] : casos)
        EXPECT_EQ(JsonInteiro(&FObj, Chave, -1), Esperado) << Chave;
}

TEST_F(JsonLeituraTest, JsonNumero)
{
    // Numeric strings with a dot convert, but the comma form 12,5 does not.
    const std::vector<std::pair<std::string, double>> casos = {
        {"fracao", 12.5},
        {"inteiro", 42},
        {"ponto", 12.5},
        {"digitos", 123},
        {"virgula", -1},
        {"texto", -1},
        {"nulo", -1},
        {"verdadeiro", -1},
    };
    for (const auto& [Chave, Esperado] : casos)
        EXPECT_DOUBLE_EQ(JsonNumero(&FObj, Chave, -1), Esperado) << Chave;
}

TEST_F(JsonLeituraTest, JsonBooleano)
{
    // Only a real JSON boolean counts: the string "true" and the number 1 both return the default.
    const std::vector<std::pair<std::string, bool>> casos = {
        {"verdadeiro", true},
        {"palavra_true", false},
        {"um", false},
        {"nulo", false},
        {"ausente", false},
    };
    for (const auto& [Chave, Esperado] : casos)
        EXPECT_EQ(JsonBooleano(&FObj, Chave, false), Esperado) << Chave;
    // With a default of true, a stored false still wins, and palavra_true falls back to the
    // default true.
    EXPECT_FALSE(JsonBooleano(&FObj, "falso", true));
    EXPECT_TRUE(JsonBooleano(&FObj, "palavra_true", true));
}

TEST_F(JsonLeituraTest, JsonFilho)
{
    ASSERT_NE(JsonFilho(&FObj, "filho"), nullptr);
    EXPECT_EQ(JsonInteiro(JsonFilho(&FObj, "filho"), "x", 0), 1);
    // Arrays, scalars, null and missing keys are never returned as children.
    for (const char* chave : {"lista", "texto", "nulo", "ausente"})
        EXPECT_EQ(JsonFilho(&FObj, chave), nullptr) << chave;
    EXPECT_EQ(JsonFilho(nullptr, "filho"), nullptr);
    // An array element that is not an object reads as absent.
    EXPECT_EQ(JsonInteiro(FObj["lista"][0], "x", 5), 5);
}

TEST(JsonAsciiTest, EscapaControlesEForaDoAsciiComQuatroDigitos)
{
    struct Caso {
        TJson Valor;
        std::string Esperado;
    };
    const std::vector<Caso> casos = {
        {TJson("ç"), R"("\u00e7")"},
        {TJson("a\nb\r\t\b\f"), R"("a\u000ab\u000d\u0009\u0008\u000c")"},
        {TJson("\x1f"), R"("\u001f")"},
        {TJson("\xF0\x9F\x98\x80"), R"("\ud83d\ude00")"},
        {TJson("aspas \" e barra \\"), R"("aspas \" e barra \\")"},
        {TJson("inv\xC3lido"), R"("inv\ufffdlido")"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(JsonAscii(c.Valor), c.Esperado);
}

} // namespace
