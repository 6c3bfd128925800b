// Pix charges of tickets against a fake bank speaking the standard API over mutual TLS: the charge,
// the bank's notice (never trusted: the bank is asked), the booking that closes the ticket once, and
// the reconciliation that books what the notices missed.
#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "BancoPixFalso.h"
#include "CertificadosDeTeste.h"
#include "CobrancasPix.h"
#include "ServidorTeste.h"
#include "Tempo.h"

using nlohmann::json;
using TAviso = TBancoPixFalso::TAviso;

namespace {
// The same id and secret are given to the fake bank and stored in each company's bank settings; a
// change to one of them is what the "credenciais recusadas" case uses to get a refusal.
const std::string ClientId = "id-da-empresa";
const std::string ClientSecret = "s3gr3do";
// The public URL the server announces. The fake bank redirects it to the local test server, so its
// notices reach this server.
const std::string Publico = "https://estac.exemplo.com.br";

class Pix : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChaveCa = NovaChaveTeste();
        Ca = EmitirTeste("CA de teste", ChaveCa.get(), nullptr, nullptr, Em2036_06_30, true);
        Banco = std::make_unique<TBancoPixFalso>(S.Pasta, Ca.get(), ChaveCa.get(), ClientId, ClientSecret);
        // The fake bank reads the server's test clock, so expiry and payment times agree with
        // Relogio instead of wall time.
        Banco->Agora = [this] { return S.Relogio.Agora(); };
        Banco->Redirecionar(Publico, "http://127.0.0.1:" + std::to_string(S.Porta));
        // Settings are written straight into the test server's database before any company is
        // created.
        S.Banco->Ajustes().Definir("pix_provedores", json::array({Banco->Provedor()}).dump());
        S.Banco->Ajustes().Definir("pix_ca_arquivo", Banco->ArquivoCa());
        S.Banco->Ajustes().Definir("url_publica", Publico);
        Alfa = NovaEmpresaComBanco("alfa", "financeiro@alfa.com.br");
    }

    // Holds a pointer to the fixture's server so Admin and Operador can build headers from the
    // account key and the current token.
    struct TEmpresa {
        TServidorTeste* S = nullptr;
        TContaCriada Conta;
        std::string TokenAdmin, TokenOperador, ChavePix, Aviso;
        TCabecalhos Admin() const { return S->Com(Conta.Chave, TokenAdmin); }
        TCabecalhos Operador() const { return S->Com(Conta.Chave, TokenOperador); }
    };
    // A company with its bank set up, its notice registered and an operator signed in.
    TEmpresa NovaEmpresaComBanco(const std::string& nome, const std::string& chavePix)
    {
        TEmpresa e;
        e.S = &S;
        e.Conta = S.NovaEmpresa(nome);
        e.ChavePix = chavePix;
        // Passar later signs the admin in with "nova-senha", the password left by this
        // sign-in-and-change.
        e.TokenAdmin = S.EntrarETrocar(e.Conta)["access_token"];
        S.NovoUsuario(e.Conta.EmpresaId, "joao", "1234", "operador");
        e.TokenOperador = S.Entrar(e.Conta.Chave, "joao", "1234")["access_token"];
        const TChaveTeste chave = NovaChaveTeste();
        const TCertTeste cert = EmitirTeste(nome, chave.get(), Ca.get(), ChaveCa.get(), Em2036_06_30);
        EXPECT_EQ(S.Put("/banco",
                       json{{"provedor", "falso"}, {"client_id", ClientId}, {"client_secret", ClientSecret},
                           {"chave_pix", chavePix}, {"ativo", true}},
                       e.Admin())
                      .Status,
            200);
        EXPECT_EQ(S.Post("/banco/certificado",
                       json{{"tipo", "pfx"}, {"arquivo", Base64Mime(Pkcs12Teste(cert.get(), chave.get(), "s"))},
                           {"senha", "s"}},
                       e.Admin())
                      .Status,
            200);
        const auto aviso = S.Post("/banco/webhook", json::object(), e.Admin());
        EXPECT_EQ(aviso.Status, 200) << aviso.Bruto;
        const std::string url = aviso.Corpo["data"]["webhook_url"];
        // Only the last path segment of the returned webhook URL is kept: it is the token the
        // notice route /pix/aviso/<token> expects.
        e.Aviso = url.substr(url.rfind('/') + 1);
        // With 10 minutes of tolerance a fresh ticket owes nothing. A stay of 1h15 costs 10 for
        // the first hour plus 4.5 for the second, i.e. R$ 14,50.
        const json tarifa{{"valor_30min", 5}, {"valor_1h", 10}, {"hora_1_ativa", true}, {"valor_2h", 4.5},
            {"hora_2_ativa", true}, {"tolerancia", 10}, {"tolerancia_ativa", true}, {"tolerancia_horas", 10}};
        for (int d = 0; d < 7; ++d)
            EXPECT_EQ(S.Put("/tarifas/" + std::to_string(d), tarifa, e.Admin()).Status, 200);
        return e;
    }
    // Moves the clock and signs the users in again (access tokens last 15 minutes).
    void Passar(int minutos)
    {
        // Avancar takes seconds. Only Alfa's users are signed in again, so other companies must
        // refresh their tokens themselves.
        S.Relogio.Avancar(minutos * 60);
        Alfa.TokenAdmin = S.Entrar(Alfa.Conta.Chave, Alfa.Conta.Login, "nova-senha")["access_token"];
        Alfa.TokenOperador = S.Entrar(Alfa.Conta.Chave, "joao", "1234")["access_token"];
    }
    int64_t Entrar(const std::string& placa, const TEmpresa& e)
    {
        const auto r = S.Post("/patio", json{{"placa", placa}}, e.Operador());
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"]["ticket"]["id"];
    }
    int64_t AbrirCaixa()
    {
        const auto r = S.Post("/caixa/abrir", json{{"valor_abertura", 50}}, Alfa.Operador());
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        return r.Corpo["data"]["id"];
    }
    std::string Rota(int64_t ticket) { return "/patio/" + std::to_string(ticket) + "/pix"; }
    TResultadoHttp Cobrar(int64_t ticket, const TEmpresa& e)
    {
        return S.Post(Rota(ticket), json::object(), e.Operador());
    }
    // A ticket 1h15 in the yard (R$ 14,50) and its live charge.
    std::pair<int64_t, std::string> TicketCobrado(const std::string& placa = "ABC1D23")
    {
        const int64_t id = Entrar(placa, Alfa);
        Passar(75);
        const auto r = Cobrar(id, Alfa);
        EXPECT_EQ(r.Status, 201) << r.Bruto;
        // value("txid", "") gives an empty txid instead of throwing when the charge was refused.
        return {id, r.Corpo["data"].value("txid", "")};
    }
    std::string Status(int64_t ticket)
    {
        return S.Get("/patio/" + std::to_string(ticket), Alfa.Operador()).Corpo["data"]["ticket"]["status"];
    }
    json Pagamentos(int64_t ticket)
    {
        return S.Get("/patio/" + std::to_string(ticket) + "/pagamentos", Alfa.Operador()).Corpo["data"];
    }
    // A fresh reconciler over the server's environment runs one round; the tests compare its
    // return with the number of charges booked in that round.
    int Rodada(TServidorTeste& s) { return TConciliadorPix(*s.Ambiente).Rodada(); }

    TServidorTeste S;
    TChaveTeste ChaveCa;
    TCertTeste Ca;
    std::unique_ptr<TBancoPixFalso> Banco;
    TEmpresa Alfa;
};
} // namespace

TEST_F(Pix, CobrancaPagaFechaOTicketNoCaixaDaEstacao)
{
    const int64_t caixa = AbrirCaixa();
    const int64_t id = Entrar("ABC1D23", Alfa);
    Passar(75);
    auto comChave = Alfa.Operador();
    comChave.emplace("Idempotency-Key", "pix-1");
    const auto r = S.Post(Rota(id), json::object(), comChave);
    ASSERT_EQ(r.Status, 201) << r.Bruto;
    const json cobranca = r.Corpo["data"];
    const std::string txid = cobranca["txid"];
    // The txid must be 26 to 35 letters or digits.
    EXPECT_TRUE(std::regex_match(txid, std::regex("[A-Za-z0-9]{26,35}"))) << txid;
    EXPECT_DOUBLE_EQ(cobranca["valor"].get<double>(), 14.5);
    EXPECT_EQ(cobranca["status"], "ativa");
    EXPECT_NE(cobranca["br_code"], "");
    // Replaying with the same Idempotency-Key returns the original charge, and a plain repeat for
    // an unchanged total reuses the live charge, so only one charge exists at the bank.
    EXPECT_EQ(S.Post(Rota(id), json::object(), comChave).Corpo["data"]["txid"], txid) << "replayed";
    EXPECT_EQ(Cobrar(id, Alfa).Corpo["data"]["txid"], txid) << "the same total keeps the live charge";

    const auto noBanco = Banco->Cobranca(txid);
    ASSERT_TRUE(noBanco);
    EXPECT_EQ((*noBanco)["valor"]["original"], "14.50");
    EXPECT_EQ((*noBanco)["chave"], Alfa.ChavePix);
    // Without an expiracao_padrao setting, charges are created with 3600 seconds of expiry.
    EXPECT_EQ((*noBanco)["calendario"]["expiracao"], 3600);

    // Moving 30 seconds separates the payment time from the charge time, so pago_em and saida can
    // be shown to come from the payment.
    S.Relogio.Avancar(30);
    // The default Pagar sends the notice, so the booking checked below happens through the notice:
    // no reconciliation round runs in this test.
    ASSERT_TRUE(Banco->Pagar(txid));
    const auto paga = S.Get(Rota(id), Alfa.Operador());
    EXPECT_EQ(paga.Corpo["data"]["status"], "paga") << paga.Bruto;
    EXPECT_EQ(paga.Corpo["data"]["pago_em"], Iso(S.Relogio.Agora()));
    const auto ticket = S.Get("/patio/" + std::to_string(id), Alfa.Operador()).Corpo["data"]["ticket"];
    EXPECT_EQ(ticket["status"], "finalizado");
    EXPECT_EQ(ticket["saida"], Iso(S.Relogio.Agora())) << "the exit is the payment's time";
    const json pagamentos = Pagamentos(id);
    ASSERT_EQ(pagamentos.size(), 1u) << pagamentos;
    EXPECT_EQ(pagamentos[0]["pix_integrado"], true);
    EXPECT_EQ(pagamentos[0]["tipo"], "pix");
    EXPECT_DOUBLE_EQ(pagamentos[0]["valor"].get<double>(), 14.5);
    // The Pix payment is booked in the cash register opened at the start of the test.
    EXPECT_EQ(pagamentos[0]["caixa_id"], caixa);
    EXPECT_EQ(Banco->TokensEmitidos(), 1) << "one token for the registration, the charge and its checks";
}

TEST_F(Pix, AvisoSoBaixaOQueOBancoConfirma)
{
    struct TCaso {
        const char* Nome;
        // Does whatever the case does to the charge; returns the bank payments that must be booked.
        std::function<void(const std::string& txid)> Fazer;
        int Pagamentos;
    };
    // Beta's ticket is entered before the loop and charged only inside the cross-company case.
    TEmpresa beta = NovaEmpresaComBanco("beta", "caixa@beta.com.br");
    const int64_t deBeta = Entrar("BET4A00", beta);
    const std::vector<TCaso> casos{
        {"aviso forjado, cobrança não paga",
            [&](const std::string& txid) {
                // The notice claims a payment on a charge the bank never received; the server asks
                // the bank, so nothing is booked.
                EXPECT_EQ(Banco->Avisar(
                              {{"pix", {{{"txid", txid}, {"endToEndId", "E1"}, {"valor", "14.50"}}}}}, Alfa.ChavePix),
                    200);
            },
            0},
        {"pago com outro valor",
            [&](const std::string& txid) { EXPECT_TRUE(Banco->Pagar(txid, TAviso::Normal, "1.00")); }, 0},
        {"txid desconhecido",
            [&](const std::string&) {
                // A txid of 32 'x' matches no charge.
                EXPECT_EQ(Banco->Avisar({{"pix", {{{"txid", std::string(32, 'x')}}}}}, Alfa.ChavePix), 200);
            },
            0},
        {"txid de outra empresa",
            [&](const std::string&) {
                // Each case moves the clock 75 minutes through TicketCobrado, and Passar refreshes
                // only Alfa's tokens, so beta's operator must sign in again.
                beta.TokenOperador = S.Entrar(beta.Conta.Chave, "joao", "1234")["access_token"];
                const auto r = Cobrar(deBeta, beta);
                ASSERT_EQ(r.Status, 201) << r.Bruto;
                ASSERT_TRUE(Banco->Pagar(r.Corpo["data"]["txid"], TAviso::Nunca));
                const json aviso{{"pix", {{{"txid", r.Corpo["data"]["txid"]}}}}};
                // Beta's paid txid is posted to Alfa's notice address: it answers 200 but must not
                // book beta's ticket.
                EXPECT_EQ(S.Post("/pix/aviso/" + Alfa.Aviso, aviso).Status, 200);
                EXPECT_EQ(S.Get(Rota(deBeta), beta.Operador()).Corpo["data"]["status"], "ativa")
                    << "not booked through another company's notice";
            },
            0},
        {"aviso repetido", [&](const std::string& txid) { EXPECT_TRUE(Banco->Pagar(txid, TAviso::Duas)); }, 1},
        {"aviso atrasado depois de outro igual",
            [&](const std::string& txid) {
                // The delayed notice is held back while a normal one books the payment;
                // AvisarAtrasados then delivers the stale one, and the count must still be one.
                EXPECT_TRUE(Banco->Pagar(txid, TAviso::Atrasado));
                EXPECT_EQ(Banco->Avisar({{"pix", {{{"txid", txid}}}}}, Alfa.ChavePix), 200);
                Banco->AvisarAtrasados();
            },
            1},
    };
    // Each case gets a fresh ticket with its own plate: CAS1000, CAS1001, and so on.
    int placa = 0;
    for (const auto& c : casos) {
        const auto [id, txid] = TicketCobrado("CAS" + std::to_string(1000 + placa++));
        c.Fazer(txid);
        EXPECT_EQ(Pagamentos(id).size(), size_t(c.Pagamentos)) << c.Nome;
        // A ticket closes only when its payment is booked; otherwise it stays open.
        EXPECT_EQ(Status(id), c.Pagamentos ? "finalizado" : "aberto") << c.Nome;
    }
}

TEST_F(Pix, EnderecoDoAviso)
{
    const auto [id, txid] = TicketCobrado();
    ASSERT_TRUE(Banco->Pagar(txid, TAviso::Nunca));
    const json aviso{{"pix", {{{"txid", txid}}}}};
    // A bank posts from a few addresses, as often as payments come: its notices are never counted
    // against the address as other calls without a session are.
    for (int vez = 0; vez <= S.Ambiente->Prazos.EscritasSemSessaoPorEndereco; ++vez)
        EXPECT_EQ(S.Post("/pix/aviso/" + std::string(32, 'A'), aviso).Status, 404) << "unknown token, " << vez;
    EXPECT_EQ(Status(id), "aberto");
    EXPECT_EQ(S.Post("/pix/aviso/" + Alfa.Aviso, aviso).Status, 200) << "the address as registered";
    // The same token followed by "/pix" is accepted too; the first of the two posts books the
    // payment and the second changes nothing.
    EXPECT_EQ(S.Post("/pix/aviso/" + Alfa.Aviso + "/pix", aviso).Status, 200) << "with the bank's suffix";
    EXPECT_EQ(Status(id), "finalizado");
    EXPECT_EQ(Pagamentos(id).size(), 1u);
}

TEST_F(Pix, RecusasDaCobranca)
{
    const int64_t id = Entrar("ABC1D23", Alfa);
    TEmpresa beta = NovaEmpresaComBanco("beta", "caixa@beta.com.br");
    // The ticket has just entered, still inside the 10-minute tolerance, so the charge is refused
    // with 422.
    EXPECT_EQ(Cobrar(id, Alfa).Status, 422) << "within the grace: nothing to pay";
    EXPECT_EQ(Cobrar(id, Alfa).Corpo["erro"]["mensagem"], "Nada a cobrar.");
    Passar(75);
    beta.TokenOperador = S.Entrar(beta.Conta.Chave, "joao", "1234")["access_token"];
    // Beta sees 404 for Alfa's ticket, not a refusal that would reveal the ticket exists.
    EXPECT_EQ(Cobrar(id, beta).Status, 404) << "another company's ticket";

    struct TCaso {
        const char* Nome;
        // Desfazer restores what Preparar changed, so each case meets only its own fault.
        std::function<void()> Preparar, Desfazer;
        int Status;
        std::string Mensagem; // or how it starts
    };
    const std::vector<TCaso> casos{
        {"banco desligado",
            [&] {
                ASSERT_EQ(S.Put("/banco", json{{"ativo", false}}, Alfa.Admin()).Status, 200);
            },
            [&] {
                ASSERT_EQ(S.Put("/banco", json{{"ativo", true}}, Alfa.Admin()).Status, 200);
            },
            409, "O recebimento por Pix integrado está desligado. Ligue-o na configuração do banco."},
        {"credenciais recusadas",
            [&] {
                ASSERT_EQ(S.Put("/banco", json{{"client_secret", "errado"}}, Alfa.Admin()).Status, 200);
            },
            [&] {
                ASSERT_EQ(S.Put("/banco", json{{"client_secret", ClientSecret}}, Alfa.Admin()).Status, 200);
            },
            502, "O banco não criou a cobrança: O banco recusou (HTTP 401): Credenciais invalidas"},
        {"banco fora do ar", [&] { Banco.reset(); }, [] {}, 502,
            "O banco não criou a cobrança: Não foi possível falar com o banco: "},
    };
    for (const auto& c : casos) {
        c.Preparar();
        const auto r = Cobrar(id, Alfa);
        EXPECT_EQ(r.Status, c.Status) << c.Nome << ": " << r.Bruto;
        // rfind(prefix, 0) == 0 is a prefix test: for the bank-down case the message only has to
        // start with the given text, since the connection error follows it.
        EXPECT_EQ(std::string(r.Corpo["erro"].value("mensagem", "")).rfind(c.Mensagem, 0), 0u) << c.Nome << r.Bruto;
        // GET on the charge answering 404 shows that a failed creation stores no charge.
        EXPECT_EQ(S.Get(Rota(id), Alfa.Operador()).Status, 404) << c.Nome << ": nothing stored";
        c.Desfazer();
    }
    EXPECT_EQ(Status(id), "aberto");
}

TEST_F(Pix, OutroTotalTrocaACobrancaEEscRemove)
{
    // A 24-hour expiry keeps the first charge live when the clock moves one more hour.
    ASSERT_EQ(S.Put("/banco", json{{"expiracao_padrao", 86400}}, Alfa.Admin()).Status, 200);
    const auto [id, primeira] = TicketCobrado();
    // The stay reaches 2h15, a third hour on the tariff, so the total changes and the live charge
    // is replaced.
    Passar(60); // a third hour, while the charge is still live
    const auto r = Cobrar(id, Alfa);
    ASSERT_EQ(r.Status, 201) << r.Bruto;
    const std::string segunda = r.Corpo["data"]["txid"];
    EXPECT_NE(segunda, primeira);
    EXPECT_EQ((*Banco->Cobranca(primeira))["status"], "REMOVIDA_PELO_USUARIO_RECEBEDOR");
    EXPECT_FALSE(Banco->Pagar(primeira)) << "the old QR no longer pays";
    const std::string cancelar = "/patio/" + std::to_string(id) + "/cancelar";
    // Cancelling the ticket is refused with code pix_pendente while a live charge exists.
    const auto recusado = S.Post(cancelar, json{{"motivo", "digitacao"}}, Alfa.Admin());
    EXPECT_EQ(recusado.Status, 409) << "the driver may still pay the live charge";
    EXPECT_EQ(recusado.Corpo["erro"]["codigo"], "pix_pendente");

    // DELETE removes the charge both here and at the bank, and the ticket stays open for another
    // payment.
    const auto removida = S.Delete(Rota(id), Alfa.Operador());
    ASSERT_EQ(removida.Status, 200) << removida.Bruto;
    EXPECT_EQ(removida.Corpo["data"]["status"], "removida");
    EXPECT_EQ((*Banco->Cobranca(segunda))["status"], "REMOVIDA_PELO_USUARIO_RECEBEDOR");
    EXPECT_EQ(S.Get(Rota(id), Alfa.Operador()).Corpo["data"]["status"], "removida");
    EXPECT_EQ(Status(id), "aberto");
    EXPECT_EQ(S.Post(cancelar, json{{"motivo", "digitacao"}}, Alfa.Admin()).Status, 200) << "the charge removed";
}

TEST_F(Pix, ExpiradaPagaTardeNaoBaixa)
{
    const auto [id, txid] = TicketCobrado();
    // 61 minutes after the charge its 3600-second expiry has passed.
    Passar(61);
    EXPECT_EQ(S.Get(Rota(id), Alfa.Operador()).Corpo["data"]["status"], "expirada");
    EXPECT_FALSE(Banco->Pagar(txid)) << "the bank refuses an expired charge";
    // A round finds nothing to book for an expired, unpaid charge.
    EXPECT_EQ(Rodada(S), 0);
    EXPECT_EQ(Status(id), "aberto");
    const auto nova = Cobrar(id, Alfa);
    ASSERT_EQ(nova.Status, 201) << nova.Bruto;
    EXPECT_NE(nova.Corpo["data"]["txid"], txid) << "a new charge replaces the expired one";
}

TEST_F(Pix, ConciliacaoBaixaOQueOAvisoPerdeu)
{
    const auto [id, txid] = TicketCobrado("AAA1111");
    ASSERT_TRUE(Banco->Pagar(txid, TAviso::Nunca));
    EXPECT_EQ(Status(id), "aberto");
    // A live charge is checked with the bank in each round: the first round books it, and a second
    // finds nothing.
    EXPECT_EQ(Rodada(S), 1) << "the live charge is checked with the bank";
    EXPECT_EQ(Status(id), "finalizado");
    EXPECT_EQ(Rodada(S), 0);

    // Expired over an hour ago: no longer checked each round, found by the day's sweep of what the bank received.
    const auto [outro, outroTxid] = TicketCobrado("BBB2222");
    ASSERT_TRUE(Banco->Pagar(outroTxid, TAviso::Nunca));
    const int64_t pagoEm = S.Relogio.Agora();
    // 25 hours later the charge has been expired for over an hour.
    Passar(25 * 60);
    EXPECT_EQ(Rodada(S), 1);
    EXPECT_EQ(Status(outro), "finalizado");
    // pago_em is the bank's payment time, not the time of the round that booked it.
    EXPECT_EQ(S.Get(Rota(outro), Alfa.Operador()).Corpo["data"]["pago_em"], Iso(pagoEm));
    EXPECT_EQ(Pagamentos(outro).size(), 1u);
}

TEST_F(Pix, UmPagamentoSoEntreInstanciasEOCaixa)
{
    // A second test server on the same database, standing in for another instance.
    TServidorTeste outra(TServidorTeste::TMesmoBanco{S});
    AbrirCaixa();
    for (int vez = 0; vez < 3; ++vez) {
        const auto [id, txid] = TicketCobrado("DUP" + std::to_string(1000 + vez));
        ASSERT_TRUE(Banco->Pagar(txid, TAviso::Nunca));
        // The other instance's clock is moved by the difference, so both read the same time before
        // they race.
        outra.Relogio.Avancar(S.Relogio.Agora() - outra.Relogio.Agora());
        auto a = std::async(std::launch::async, [&] { return Rodada(S); });
        auto b = std::async(std::launch::async, [&] { return Rodada(outra); });
        // Two concurrent rounds together book each payment exactly once.
        EXPECT_EQ(a.get() + b.get(), 1) << vez;
        EXPECT_EQ(Pagamentos(id).size(), 1u) << vez;
    }

    // The notice arrives while the counter closes the same ticket by cash: one of them closes it.
    const auto cobrado = TicketCobrado("CSH1234");
    const int64_t id = cobrado.first;
    const std::string txid = cobrado.second;
    ASSERT_TRUE(Banco->Pagar(txid, TAviso::Nunca));
    // The id of the cash payment method is looked up by type, since the close request needs it.
    int64_t dinheiro = 0;
    const json formas = S.Get("/formas-pagamento", Alfa.Operador()).Corpo["data"];
    for (const auto& f : formas)
        if (f["tipo"] == "dinheiro")
            dinheiro = f["id"];
    auto caixa = std::async(std::launch::async, [&] {
        return S.Post("/patio/" + std::to_string(id) + "/fechar",
            json{{"pagamentos", {{{"forma_pagamento_id", dinheiro}, {"valor", 14.5}}}}}, Alfa.Operador());
    });
    auto aviso = std::async(std::launch::async, [&] {
        return Banco->Avisar({{"pix", {{{"txid", txid}}}}}, Alfa.ChavePix);
    });
    const auto fechou = caixa.get();
    EXPECT_EQ(aviso.get(), 200);
    const json pagamentos = Pagamentos(id);
    ASSERT_EQ(pagamentos.size(), 1u) << pagamentos;
    const json cobranca = S.Get(Rota(id), Alfa.Operador()).Corpo["data"];
    EXPECT_EQ(cobranca["status"], "paga");
    // Either side may win the race. If cash closed the ticket, the charge is still marked paid,
    // with recebido_sem_baixa set so the administrator knows money arrived without a booking;
    // otherwise the Pix booking is the one payment.
    if (fechou.Status == 200) {
        EXPECT_EQ(pagamentos[0]["tipo"], "dinheiro");
        EXPECT_EQ(cobranca["recebido_sem_baixa"], true) << "the money arrived: kept for the administrator";
    } else {
        EXPECT_EQ(pagamentos[0]["pix_integrado"], true);
        EXPECT_EQ(cobranca["recebido_sem_baixa"], false);
    }
}
