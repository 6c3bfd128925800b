/*
 * Exercises TAsync::Run, which runs a work function on a background pool and hands its result to a
 * callback on the interface thread, tied to a cancellation token from NovoToken. The tests turn
 * the interface thread's event loop themselves with ProcessarAte or a nested QEventLoop, and block
 * work on semaphores to control when each one finishes. Several tests end with EsvaziarPool so no
 * work outlives the locals it captured by reference. Together they check concurrency up to
 * MinimoDeTrabalhosSimultaneos, that Qt's global pool stays free, delivery order and thread,
 * per-token cancellation, and that a throwing work delivers an empty record.
 */
#include "Rvx.Async.h"
#include "Rvx.Svc.Resultado.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Shaped like a service record.
struct TResultadoTeste : TResultadoBase {
    // Checked by the exception test to be back at 0.
    int Numero = 0;
    // Filled by the copy test, to see a large record reach the callback whole.
    std::vector<QString> Itens;
};

TResultadoTeste Numerado(int numero)
{
    TResultadoTeste registro;
    // Set so the record reads as successful; the exception test checks that a failure comes back
    // with Ok false.
    registro.Ok = true;
    registro.Numero = numero;
    return registro;
}

// Runs the interface thread's event loop until `condicao` holds or two seconds pass.
bool ProcessarAte(const std::function<bool()>& condicao)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao() && relogio.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Checked once more after the loop so a delivery in the last pass counts; false after the 2 s
    // limit.
    return condicao();
}

// Lets everything still running on the pool finish and then flushes queued deliveries.
void EsvaziarPool()
{
    TAsync::AguardarTrabalhos();
    // A second pass picks up deliveries posted while the first one ran.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Calls that wait on a slow server do not hold the others back, whatever the processor count.
TEST(Async, ChamadasLentasNaoSeguramAsOutras)
{
    auto token = TAsync::NovoToken();
    QSemaphore rodando, liberar;
    int entregas = 0;
    // Starts exactly MinimoDeTrabalhosSimultaneos calls that block; if the pool ran fewer at once,
    // tryAcquire below would time out after 5 s.
    for (int i = 0; i < TAsync::MinimoDeTrabalhosSimultaneos; ++i)
        TAsync::Run(
            token,
            [&rodando, &liberar, i] {
                rodando.release();
                liberar.acquire(); // a call still waiting for its reply
                return Numerado(i);
            },
            [&entregas](const TResultadoTeste&) { ++entregas; });
    EXPECT_TRUE(rodando.tryAcquire(TAsync::MinimoDeTrabalhosSimultaneos, 5000)) << "every call running at once";
    // Unblocks every call so all deliveries can arrive and no pool thread stays blocked.
    liberar.release(TAsync::MinimoDeTrabalhosSimultaneos);
    EXPECT_TRUE(ProcessarAte([&] { return entregas == TAsync::MinimoDeTrabalhosSimultaneos; }));
    EsvaziarPool();
}

// Qt Gui splits a large image conversion across Qt's global pool while the interface thread
// waits for it: calls waiting on a slow server must not be what that pool is busy with.
TEST(Async, ChamadasLentasDeixamOPoolGlobalDoQtLivre)
{
    auto token = TAsync::NovoToken();
    QSemaphore rodando, liberar;
    for (int i = 0; i < TAsync::MinimoDeTrabalhosSimultaneos; ++i)
        TAsync::Run(
            token,
            [&rodando, &liberar, i] {
                rodando.release();
                liberar.acquire();
                return Numerado(i);
            },
            [](const TResultadoTeste&) {});
    EXPECT_TRUE(rodando.tryAcquire(TAsync::MinimoDeTrabalhosSimultaneos, 5000)); // released below whatever happens
    QSemaphore conversao;
    // If the blocked calls occupied Qt's global pool, this task would wait behind them and
    // tryAcquire would fail after 5 s.
    QThreadPool::globalInstance()->start([&conversao] { conversao.release(); });
    const bool livre = conversao.tryAcquire(1, 5000);
    // Released before any assertion, so a failing check cannot leave the calls blocked.
    liberar.release(TAsync::MinimoDeTrabalhosSimultaneos);
    if (!livre)
        conversao.acquire(); // queued behind the calls, it runs once they end: not after its semaphore
    EXPECT_TRUE(livre) << "Qt's own work queued behind the server calls";
    EsvaziarPool();
}

TEST(Async, EntregaNaThreadDaInterfaceNaOrdemEmQueOsTrabalhosTerminam)
{
    auto token = TAsync::NovoToken();
    QSemaphore liberarPrimeiro;
    std::vector<int> entregas;
    std::vector<bool> naInterface;
    QThread* interface = QThread::currentThread();
    auto registrar = [&](const TResultadoTeste& r) {
        entregas.push_back(r.Numero);
        naInterface.push_back(QThread::currentThread() == interface);
        if (r.Numero == 2)
            liberarPrimeiro.release(); // the first work finishes only after the second arrived
    };

    // Work 1 waits on the semaphore that the delivery of 2 releases, so the expected order 2, 1
    // follows finishing order, not start order.
    TAsync::Run(
        token,
        [&liberarPrimeiro] {
            liberarPrimeiro.acquire();
            return Numerado(1);
        },
        registrar);
    TAsync::Run(
        token, [] { return Numerado(2); }, registrar);

    ASSERT_TRUE(ProcessarAte([&] { return entregas.size() == 2; }));
    EXPECT_EQ(entregas, (std::vector<int>{2, 1}));
    EXPECT_EQ(naInterface, (std::vector<bool>{true, true}));
}

TEST(Async, RunVoltaAntesDeOTrabalhoTerminar)
{
    auto token = TAsync::NovoToken();
    QSemaphore liberar;
    bool entregue = false;
    TAsync::Run(
        token,
        [&liberar] {
            liberar.acquire();
            return Numerado(0);
        },
        [&](const TResultadoTeste&) { entregue = true; });

    // Checked right after Run while the work is still blocked: true here would mean the work ran
    // and delivered before Run returned.
    EXPECT_FALSE(entregue);
    liberar.release();
    EXPECT_TRUE(ProcessarAte([&] { return entregue; }));
}

TEST(Async, EntregaDuranteUmLacoModal)
{
    auto token = TAsync::NovoToken();
    QEventLoop modal; // what a modal dialog's exec() runs
    int numero = 0;
    TAsync::Run(
        token, [] { return Numerado(7); },
        [&](const TResultadoTeste& r) {
            numero = r.Numero;
            modal.quit();
        });
    // Guard timer: if nothing arrives the loop quits after 2 s and numero stays 0.
    QTimer::singleShot(2000, &modal, &QEventLoop::quit);
    modal.exec();
    EXPECT_EQ(numero, 7);
}

TEST(Async, NadaChegaDepoisDeCancelarMasOTrabalhoVaiAteOFim)
{
    auto token = TAsync::NovoToken();
    QSemaphore liberar;
    std::atomic<bool> trabalhoTerminou{false};
    bool entregue = false;
    TAsync::Run(
        token,
        [&] {
            liberar.acquire();
            trabalhoTerminou = true;
            return Numerado(0);
        },
        [&](const TResultadoTeste&) { entregue = true; });

    // Cancelled while the work is blocked; the work still runs to the end, but its delivery is
    // dropped.
    token->Cancelar();
    liberar.release();
    EsvaziarPool();

    EXPECT_TRUE(trabalhoTerminou);
    EXPECT_FALSE(entregue);
    EXPECT_TRUE(token->Cancelado());
}

TEST(Async, CancelarUmaTelaNaoAfetaAsOutras)
{
    auto fechada = TAsync::NovoToken();
    auto aberta = TAsync::NovoToken();
    std::vector<int> entregas;
    auto registrar = [&](const TResultadoTeste& r) { entregas.push_back(r.Numero); };
    TAsync::Run(
        fechada, [] { return Numerado(1); }, registrar);
    TAsync::Run(
        aberta, [] { return Numerado(2); }, registrar);
    // Cancelled before EsvaziarPool processes any delivery, so only the other token's result, 2,
    // arrives.
    fechada->Cancelar();
    EsvaziarPool();
    EXPECT_EQ(entregas, (std::vector<int>{2}));
}

TEST(Async, ExcecaoNoTrabalhoViraRegistroVazio)
{
    auto token = TAsync::NovoToken();
    bool entregue = false;
    // Filled with non-default values so each check below proves the callback got a default record
    // instead of seeing this one untouched.
    TResultadoTeste recebido = Numerado(9);
    recebido.Mensagem = "antes";
    recebido.Itens = {"x"};
    TAsync::Run(
        token, []() -> TResultadoTeste { throw std::runtime_error("falhou"); },
        [&](const TResultadoTeste& r) {
            recebido = r;
            entregue = true;
        });
    ASSERT_TRUE(ProcessarAte([&] { return entregue; }));
    EXPECT_FALSE(recebido.Ok);
    EXPECT_TRUE(recebido.Mensagem.isEmpty());
    EXPECT_EQ(recebido.Numero, 0);
    EXPECT_TRUE(recebido.Itens.empty());
}

TEST(Async, RegistroChegaInteiroEmCopia)
{
    auto token = TAsync::NovoToken();
    std::vector<QString> itens;
    TAsync::Run(
        token,
        [] {
            TResultadoTeste r = Numerado(0);
            // A thousand strings, so a partial copy would show in the size or in the last item,
            // "999".
            for (int i = 0; i < 1000; ++i)
                r.Itens.push_back(QString::number(i));
            return r;
        },
        [&](const TResultadoTeste& r) { itens = r.Itens; });
    ASSERT_TRUE(ProcessarAte([&] { return !itens.empty(); }));
    ASSERT_EQ(itens.size(), 1000u);
    EXPECT_EQ(itens.back(), "999");
}

} // namespace
