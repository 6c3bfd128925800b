// The outbox when several instances serve one database: a message is claimed by one sender at a time,
// a claim runs out when its sender died, and every message reaches the relay exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BancoDeTeste.h"
#include "Carteiro.h"
#include "Cripto.h"
#include "SmtpFalso.h"

namespace {
namespace fs = std::filesystem;

// A clock that stays put; tests move it only by changing Momento by hand. It starts at the same
// value as the fixture's Agora.
class TRelogioParado : public IRelogio {
public:
    int64_t Agora() const override { return Momento; }
    int64_t Momento = 1'800'000'000;
};

// Each test gets a fresh temporary folder with a random suffix and its own migrated database. More
// instances can open the same database through Endereco.
class Outbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Crypto is set up before the random suffix is drawn from it.
        IniciarCripto();
        Pasta = fs::temp_directory_path() / ("tarvola-carteiro-" + TokenAleatorio(6));
        fs::create_directories(Pasta);
        Endereco = EnderecoDeTeste(Pasta);
        Banco = AbrirBanco(Endereco);
        Banco->Migrar();
    }
    void TearDown() override
    {
        // The database is closed before its folder is removed.
        Banco.reset();
        fs::remove_all(Pasta);
    }

    // Queues one message created at Agora. Passing enviadoEm stores it as already delivered.
    int64_t Enfileirar(const std::string& assunto, std::optional<int64_t> enviadoEm = std::nullopt)
    {
        TEmail email;
        email.Destino = "cliente@exemplo.com.br";
        email.Assunto = assunto;
        email.Corpo = "corpo de " + assunto;
        email.CriadoEm = Agora;
        email.EnviadoEm = enviadoEm;
        return Banco->Correio().Enfileirar(email);
    }
    // Another instance: its own connection (or pool) to the same database.
    std::unique_ptr<TBancoSql> OutraInstancia() { return AbrirBanco(Endereco); }

    const int64_t Agora = 1'800'000'000;
    fs::path Pasta;
    std::string Endereco;
    std::unique_ptr<TBancoSql> Banco;
    TCofre Cofre{std::vector<unsigned char>(32, 7)};
};

// Keeps the claim's order, so comparing with a one-element vector also checks that nothing else
// was claimed.
std::vector<int64_t> Ids(const std::vector<TEmail>& emails)
{
    std::vector<int64_t> ids;
    for (const auto& e : emails)
        ids.push_back(e.Id);
    return ids;
}

TEST_F(Outbox, SoEntraNaReservaOQueNinguemSeguraENaoFoiEntregue)
{
    struct TCaso {
        const char* Nome;
        bool JaEntregue; // stored as a record of a delivery made at once (the test e-mail)
        std::function<void(ICorreio&, int64_t id)> Antes; // the message's story before the claim at Agora
        bool Reservada;
    };
    // Each case queues one message, plays its history and then claims at Agora for 60 seconds.
    // Read from the cases, Reservar takes a limit, the current moment and the end of the claim. A
    // claim ending exactly at Agora no longer holds, but one ending at Agora + 1 does. A failed
    // delivery frees the message, and a delivered message is never claimed again, even once its
    // claim has run out.
    const std::vector<TCaso> casos{
        {"nunca reservada", false, [](ICorreio&, int64_t) {}, true},
        {"reserva ainda vale", false, [&](ICorreio& c, int64_t) { c.Reservar(1, Agora - 100, Agora + 1); }, false},
        {"reserva vence agora", false, [&](ICorreio& c, int64_t) { c.Reservar(1, Agora - 100, Agora); }, true},
        {"remetente morreu há tempo", false, [&](ICorreio& c, int64_t) { c.Reservar(1, Agora - 900, Agora - 500); },
            true},
        {"entrega falhou", false,
            [&](ICorreio& c, int64_t id) {
                c.Reservar(1, Agora - 10, Agora + 600);
                c.MarcarErro(id, "relay fora do ar");
            },
            true},
        {"entregue", false,
            [&](ICorreio& c, int64_t id) {
                c.Reservar(1, Agora - 10, Agora + 600);
                c.MarcarEnviado(id, Agora - 5);
            },
            false},
        {"entregue com a reserva vencida", false,
            [&](ICorreio& c, int64_t id) {
                c.Reservar(1, Agora - 900, Agora - 500);
                c.MarcarEnviado(id, Agora - 600);
            },
            false},
        {"gravada já entregue", true, [](ICorreio&, int64_t) {}, false},
    };
    // Every earlier case marks its message sent at the end. That is why the limit of 1 in the
    // histories always claims the current case's message.
    auto& correio = Banco->Correio();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        const int64_t id = Enfileirar(c.Nome, c.JaEntregue ? std::optional<int64_t>(Agora - 1) : std::nullopt);
        c.Antes(correio, id);
        const auto reservadas = correio.Reservar(10, Agora, Agora + 60);
        if (c.Reservada) {
            ASSERT_EQ(Ids(reservadas), std::vector<int64_t>{id});
            EXPECT_EQ(reservadas[0].Assunto, c.Nome);
            EXPECT_EQ(reservadas[0].Corpo, std::string("corpo de ") + c.Nome);
            // Now this claim holds it.
            EXPECT_TRUE(correio.Reservar(10, Agora + 59, Agora + 120).empty());
        } else {
            EXPECT_TRUE(reservadas.empty()) << reservadas.size();
        }
        // Out of the way of the next case.
        correio.MarcarEnviado(id, Agora);
    }
}

TEST_F(Outbox, ReservasSimultaneasDeDuasInstanciasNuncaDevolvemAMesmaMensagem)
{
    // 120 messages are claimed in batches of 3 by four threads, two on each instance. The batches
    // are small so the claimers race many times.
    const int total = 120;
    std::set<int64_t> fila;
    for (int i = 0; i < total; ++i)
        fila.insert(Enfileirar("m" + std::to_string(i)));
    const auto outra = OutraInstancia();
    // Two claimers on each instance, claiming small batches until nothing is left.
    auto reclamar = [&](ICorreio& correio) {
        std::vector<int64_t> minhas;
        for (;;) {
            const auto lote = correio.Reservar(3, Agora, Agora + 600);
            if (lote.empty())
                return minhas;
            for (const auto& e : lote)
                minhas.push_back(e.Id);
        }
    };
    std::vector<std::future<std::vector<int64_t>>> reclamantes;
    // Two threads share each instance's ICorreio, so both same-instance and cross-instance races
    // happen.
    for (ICorreio* correio : {&Banco->Correio(), &outra->Correio(), &Banco->Correio(), &outra->Correio()})
        reclamantes.push_back(std::async(std::launch::async, reclamar, std::ref(*correio)));
    std::map<int64_t, int> vezes;
    for (auto& r : reclamantes)
        for (const int64_t id : r.get())
            ++vezes[id];
    std::set<int64_t> reservadas;
    // Each id must show up once in all the batches put together, and the set of claimed ids must
    // equal the queue, so nothing was lost or claimed twice.
    for (const auto& [id, n] : vezes) {
        EXPECT_EQ(n, 1) << "mensagem " << id;
        reservadas.insert(id);
    }
    EXPECT_EQ(reservadas, fila);
}

TEST_F(Outbox, DuasInstanciasEntregamCadaMensagemUmaVez)
{
    TSmtpFalso relay;
    // The setting is written to the shared database, so the second instance's courier finds the
    // same relay.
    Banco->Ajustes().Definir("smtp_url", "smtp://127.0.0.1:" + std::to_string(relay.Porta));
    const int total = 25;
    for (int i = 0; i < total; ++i)
        Enfileirar("aviso " + std::to_string(i));
    const auto outra = OutraInstancia();
    TRelogioParado relogio;
    // Both couriers share the vault and the stopped clock. Only the database connection differs.
    TCarteiro primeiro(*Banco, Cofre, relogio);
    TCarteiro segundo(*outra, Cofre, relogio);
    // Each instance keeps delivering rounds until a round finds nothing left to claim.
    auto entregarTudo = [](TCarteiro& carteiro) {
        int entregues = 0;
        // A round that returns 0 ends that courier's loop. The two totals together must be exactly
        // the number queued.
        while (const int n = carteiro.EntregarPendentes())
            entregues += n;
        return entregues;
    };
    auto a = std::async(std::launch::async, entregarTudo, std::ref(primeiro));
    auto b = std::async(std::launch::async, entregarTudo, std::ref(segundo));
    EXPECT_EQ(a.get() + b.get(), total);

    std::map<std::string, int> recebidas;
    for (const auto& mensagem : relay.Mensagens()) {
        const auto inicio = mensagem.find("Subject: ");
        ASSERT_NE(inicio, std::string::npos) << mensagem;
        // The subject runs from just after "Subject: " (9 characters) up to the next newline. Each
        // subject must have reached the relay once.
        ++recebidas[mensagem.substr(inicio + 9, mensagem.find('\n', inicio) - inicio - 9)];
    }
    EXPECT_EQ(recebidas.size(), static_cast<size_t>(total));
    for (const auto& [assunto, n] : recebidas)
        EXPECT_EQ(n, 1) << assunto;
    // Asks for one more than was queued, so every message comes back. Each must be marked sent and
    // have its body emptied.
    for (const auto& e : Banco->Correio().Recentes(total + 1)) {
        EXPECT_TRUE(e.EnviadoEm) << e.Assunto;
        EXPECT_EQ(e.Corpo, "") << e.Assunto;
    }
}

TEST_F(Outbox, FalhaDeEntregaETentadaDeNovoNaRodadaSeguinte)
{
    const int64_t id = Enfileirar("código de acesso");
    TRelogioParado relogio;
    TCarteiro carteiro(*Banco, Cofre, relogio);
    auto situacao = [&] { return Banco->Correio().Recentes(1).at(0); };

    // Without a relay nothing is claimed, so setting one later sends at once.
    EXPECT_EQ(carteiro.EntregarPendentes(), 0);

    // A closed port makes the delivery fail. Nothing is counted as delivered, EnviadoEm stays
    // empty and an error is recorded.
    Banco->Ajustes().Definir("smtp_url", "smtp://127.0.0.1:" + std::to_string(PortaFechada()));
    EXPECT_EQ(carteiro.EntregarPendentes(), 0);
    EXPECT_FALSE(situacao().EnviadoEm);
    EXPECT_NE(situacao().Erro, "");

    // The relay is back ten seconds later, long before a claim would have run out.
    TSmtpFalso relay;
    Banco->Ajustes().Definir("smtp_url", "smtp://127.0.0.1:" + std::to_string(relay.Porta));
    // The message is claimed again in this round because the failure released it, as in the
    // "entrega falhou" case above.
    relogio.Momento += 10;
    EXPECT_EQ(carteiro.EntregarPendentes(), 1);
    EXPECT_EQ(situacao().Id, id);
    // The delivery time comes from the clock the courier was given, and the earlier error is
    // cleared.
    EXPECT_EQ(situacao().EnviadoEm, relogio.Momento);
    EXPECT_EQ(situacao().Erro, "");
    ASSERT_EQ(relay.Mensagens().size(), 1u);
    EXPECT_NE(relay.Mensagens()[0].find("Subject: código de acesso"), std::string::npos);
}
} // namespace
