/*
 * Checks how the station code is built: the first adapter whose address has exactly six bytes, not
 * all zero, gives twelve uppercase hex digits, joined to the computer name with a hyphen, or the
 * name alone when no adapter qualifies.
 */
#include <gtest/gtest.h>

#include "Rvx.Estacao.h"

namespace {

TEST(EstacaoTest, EscolheOPrimeiroAdaptadorComSeisBytesNaoNulos)
{
    using B = std::vector<uint8_t>;
    struct Caso {
        std::string Nome;
        std::vector<TAdaptadorRede> Adaptadores;
        std::string Esperado;
    };
    // List order decides, not the name: in "ordem do kernel" eth1 comes first and wins over eth0;
    // wrong lengths and an all-zero address are passed over.
    const std::vector<Caso> casos = {
        {"primeiro com 8 bytes", {{"ib0", B(8, 0x11)}, {"eth0", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xef}}}, "001A2B3C4DEF"},
        {"endereco zerado", {{"tun0", B(6, 0)}, {"eth1", {1, 2, 3, 4, 5, 6}}}, "010203040506"},
        {"ordem do kernel", {{"eth1", {0xaa, 0, 0, 0, 0, 1}}, {"eth0", {0xbb, 0, 0, 0, 0, 2}}}, "AA0000000001"},
        {"nenhum serve", {{"sit0", B(4, 1)}, {"tun0", B{}}}, ""},
        {"lista vazia", {}, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EscolherEnderecoMac(c.Adaptadores), c.Esperado) << c.Nome;
}

TEST(EstacaoTest, CodigoJuntaNomeEEndereco)
{
    EXPECT_EQ(MontarCodigoEstacao("CAIXA01", "001A2B3C4DEF"), "CAIXA01-001A2B3C4DEF");
    EXPECT_EQ(MontarCodigoEstacao("CAIXA01", ""), "CAIXA01");
}

TEST(EstacaoTest, ValoresDestaMaquina)
{
    const std::string nome = NomeComputador();
    EXPECT_FALSE(nome.empty());
    // The name read from this machine must fit in 15 characters.
    EXPECT_LE(nome.size(), 15u);
    const std::string mac = EnderecoMac();
    EXPECT_TRUE(mac.empty() || mac.size() == 12u) << mac;
    EXPECT_EQ(CodigoEstacao(), MontarCodigoEstacao(nome, mac));
    // The same address on both calls shows CodigoEstacao returns a reference to one stored value.
    EXPECT_EQ(&CodigoEstacao(), &CodigoEstacao());
}

} // namespace
