// The phone and bank services' reading of replies: unexpected shapes become the named failures,
// non-object elements are skipped, and defaults apply only to a present object.
#include <gtest/gtest.h>

#include "Rvx.Session.h"
#include "Rvx.Svc.Banco.h"
#include "Rvx.Svc.Celular.h"
#include "ServidorFalso.h"

namespace {

// Gives the shared session tokens so the services send authorized requests, and clears them after
// each test.
class ServicosCelularBanco : public ::testing::Test {
protected:
    TServidorFalso Servidor;

    void SetUp() override
    {
        ApontarClientePara(Servidor);
        Sessao().DefinirTokens("tk", "rf");
    }
    void TearDown() override { Sessao().Limpar(); }
};

TEST_F(ServicosCelularBanco, PainelDoCelular)
{
    struct TCaso {
        const char* Dados;
        bool Ok;
        size_t Celulares;
    };
    // Four replies served in turn: a full panel whose device list holds a number between two
    // objects, a key with no devices, an empty key, and a list instead of an object. A missing or
    // empty key fails, TemLista follows Ok, and the number is skipped, leaving two devices.
    const std::vector<TCaso> casos{
        {R"({"chave": "ABCDEFGHIJ", "qr": "q", "download_url": "u", "download_disponivel": true,
             "dispositivos": [{"id": 7, "modelo": "Moto", "status": "aprovado"}, 3, {"id": 8}]})",
            true, 2},
        {R"({"chave": "ABCDEFGHIJ"})", true, 0},
        {R"({"chave": ""})", false, 0},
        {R"([])", false, 0},
    };
    for (const auto& c : casos) // answered in this order
        Servidor.Roteirizar("GET", "/celular", {200, EnvelopeOk(c.Dados)});
    std::vector<TResultadoCelular> resultados;
    for (const auto& c : casos) {
        const TResultadoCelular r = TCelularService::Painel();
        EXPECT_EQ(r.Ok, c.Ok) << c.Dados;
        EXPECT_EQ(r.Lista.size(), c.Celulares) << c.Dados;
        EXPECT_EQ(r.TemLista, c.Ok) << c.Dados;
        if (!c.Ok) {
            EXPECT_EQ(r.Mensagem, "O servidor devolveu a chave do celular em formato inesperado.");
        }
        resultados.push_back(r);
    }
    const TResultadoCelular& completo = resultados.front();
    ASSERT_EQ(completo.Lista.size(), 2u);
    EXPECT_EQ(completo.Lista[0].Status, TCelularStatus::csAprovado);
    EXPECT_EQ(completo.Lista[1].Status, TCelularStatus::csRevogado) << "no status text: blocked";
    EXPECT_TRUE(completo.DownloadDisponivel);
}

TEST_F(ServicosCelularBanco, DecisaoEsperaALista)
{
    // A decision must be answered with the full device list: the object reply fails even though
    // its id matches, and the list reply succeeds.
    Servidor.Roteirizar("POST", "/celular/5/recusar", {200, EnvelopeOk(R"({"id": 5})")});
    Servidor.Roteirizar("POST", "/celular/5/recusar", {200, EnvelopeOk(R"([{"id": 5, "status": "recusado"}])")});
    const TResultadoCelular objeto = TCelularService::Recusar(5);
    EXPECT_FALSE(objeto.Ok);
    EXPECT_EQ(objeto.Mensagem, "O servidor devolveu a lista de celulares em formato inesperado.");
    const TResultadoCelular lista = TCelularService::Recusar(5);
    ASSERT_TRUE(lista.Ok);
    EXPECT_EQ(lista.Lista.at(0).Status, TCelularStatus::csRecusado);
}

TEST_F(ServicosCelularBanco, ConfiguracaoDoBancoComPadroesSoDeUmObjetoPresente)
{
    Servidor.Roteirizar("GET", "/banco", {200, EnvelopeOk(R"({"provedores": [{"nome": "a", "rotulo": "A"}, "x"]})")});
    Servidor.Roteirizar("GET", "/banco", {200, EnvelopeOk("null")});
    // When data is an object, the absent provider, environment and expiry take defaults, and the
    // string element of provedores is skipped. When data is null the call still succeeds, but no
    // default applies, leaving empty text and 0.
    const TResultadoBanco presente = TBancoService::Obter();
    ASSERT_TRUE(presente.Ok);
    EXPECT_EQ(presente.Config.Provedor, "inter");
    EXPECT_EQ(presente.Config.Ambiente, "sandbox");
    EXPECT_EQ(presente.Config.ExpiracaoPadrao, 3600);
    ASSERT_EQ(presente.Config.Provedores.size(), 1u);

    const TResultadoBanco ausente = TBancoService::Obter();
    ASSERT_TRUE(ausente.Ok);
    EXPECT_EQ(ausente.Config.Provedor, "");
    EXPECT_EQ(ausente.Config.ExpiracaoPadrao, 0);
}

} // namespace
