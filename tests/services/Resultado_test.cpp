/*
 * Checks the two helpers that turn a failed API response into a result record. FalhaDe builds a
 * fresh base from a response and a fallback message. Falhou fills only the base part of a larger
 * record and returns whether the response failed. A missing connection sets SemConexao, status 401
 * sets SessaoExpirada, and an empty server message is replaced by the caller's default. A
 * successful response leaves the record untouched.
 */
#include "Rvx.Http.h"
#include "Rvx.Svc.Resposta.h"
#include "Rvx.Svc.Resultado.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// One parameter row: what the response carried, and the flags and message the base must hold
// afterwards.
struct TCasoFalha {
    const char* Nome;
    bool Conectou;
    int Status;
    const char* MensagemResposta;
    bool SemConexao;
    bool SessaoExpirada;
    const char* Mensagem;
};

// Cases print as their names (the listed test names stay readable).
void PrintTo(const TCasoFalha& caso, std::ostream* saida)
{
    *saida << caso.Nome;
}

class FalhaDeResposta : public testing::TestWithParam<TCasoFalha> { };

TEST_P(FalhaDeResposta, PreencheAsMarcasEAMensagem)
{
    const TCasoFalha& caso = GetParam();
    TApiResposta resposta;
    resposta.Conectou = caso.Conectou;
    resposta.Status = caso.Status;
    resposta.Mensagem = caso.MensagemResposta;

    TResultadoBase base = FalhaDe(resposta, "Falha ao carregar o pátio.");

    EXPECT_FALSE(base.Ok);
    EXPECT_EQ(base.SemConexao, caso.SemConexao);
    EXPECT_EQ(base.SessaoExpirada, caso.SessaoExpirada);
    EXPECT_EQ(base.Mensagem, QString::fromUtf8(caso.Mensagem));
}

// The final lambda names each generated test after its Nome field.
INSTANTIATE_TEST_SUITE_P(Casos, FalhaDeResposta,
    testing::Values(
        TCasoFalha{"SemResposta", false, 0, "Sem conexão com o servidor.", true, false, "Sem conexão com o servidor."},
        TCasoFalha{"SessaoVencida", true, 401, "Token inválido", false, true, "Token inválido"},
        TCasoFalha{"ErroDoServidor", true, 422, "Placa inválida", false, false, "Placa inválida"},
        TCasoFalha{"SemMensagemUsaOPadrao", true, 500, "", false, false, "Falha ao carregar o pátio."}),
    [](const testing::TestParamInfo<TCasoFalha>& info) { return std::string(info.param.Nome); });

// A record of the shape the services return: the base plus data of its own.
struct TResultadoComDados : TResultadoBase {
    int64_t Ms = 0;
    std::vector<int> Itens;
};

TEST(Falhou, PreencheSoABaseEGuardaOsDadosDoRegistro)
{
    TResultadoComDados registro;
    registro.Ok = true;
    registro.Ms = 42;
    registro.Itens = {1, 2};
    TApiResposta resposta;
    resposta.Conectou = true;
    resposta.Status = 401;
    resposta.Mensagem = "Token inválido";

    // Falhou returns true and overwrites only the base: Ms and Itens keep the values set before
    // the call.
    EXPECT_TRUE(Falhou(registro, resposta, "Falha ao carregar o pátio."));

    EXPECT_FALSE(registro.Ok);
    EXPECT_TRUE(registro.SessaoExpirada);
    EXPECT_FALSE(registro.SemConexao);
    EXPECT_EQ(registro.Mensagem, "Token inválido");
    EXPECT_EQ(registro.Ms, 42);
    EXPECT_EQ(registro.Itens, (std::vector<int>{1, 2}));
}

TEST(Falhou, RespostaDeSucessoNaoMexeNoRegistro)
{
    TResultadoComDados registro;
    registro.Mensagem = "antes";
    TApiResposta resposta;
    resposta.Conectou = true;
    resposta.Status = 200;
    resposta.Corpo = R"({"ok": true, "data": {}})";
    // Interpretar parses the body so that Sucesso can read the ok envelope.
    resposta.Interpretar();

    ASSERT_TRUE(resposta.Sucesso());
    EXPECT_FALSE(Falhou(registro, resposta, "Falha ao carregar o pátio."));

    // Ok stays false as it was constructed, so Falhou does not set it on success, and the earlier
    // message is left as it was.
    EXPECT_FALSE(registro.Ok);
    EXPECT_EQ(registro.Mensagem, "antes");
}

} // namespace
