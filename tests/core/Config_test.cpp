/*
 * Checks the user agent, the /api/v1 base URL and that DefinirUrlBase drops a trailing slash,
 * restoring the original URL afterwards.
 */
#include <gtest/gtest.h>

#include "Rvx.Config.h"

namespace {

TEST(ConfigTest, IdentidadeEUrlSemBarraFinal)
{
    EXPECT_STREQ(AgenteUsuario, (std::string(NomeApp) + "/" + VersaoApp).c_str());
    const std::string original = UrlBase();
    EXPECT_TRUE(original.ends_with("/api/v1")) << original;
    DefinirUrlBase("http://servidor:8470/api/v1/");
    EXPECT_EQ(UrlBase(), "http://servidor:8470/api/v1");
    DefinirUrlBase(original);
}

} // namespace
