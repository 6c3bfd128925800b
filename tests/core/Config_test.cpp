#include <gtest/gtest.h>

#include "Rvx.Config.h"

namespace {

TEST(ConfigTest, IdentidadeEUrlSemBarraFinal)
{
    EXPECT_STREQ(AgenteUsuario, (std::string(NomeApp) + "/" + VersaoApp).c_str());
    const std::string Original = UrlBase();
    EXPECT_TRUE(Original.ends_with("/api/v1")) << Original;
    DefinirUrlBase("http://servidor:8470/api/v1/");
    EXPECT_EQ(UrlBase(), "http://servidor:8470/api/v1");
    DefinirUrlBase(Original);
}

} // namespace
