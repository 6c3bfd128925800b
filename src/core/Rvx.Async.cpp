#include "Rvx.Async.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <mutex>
#include <utility>

// ThreadSanitizer cannot see the locks inside Qt's thread pool (Qt is not built with it), so a
// work's hand-off to its pool thread is announced to it by hand; other builds have no such step.
#if defined(__SANITIZE_THREAD__)
#define TARVOLA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TARVOLA_TSAN 1
#endif
#endif
#ifdef TARVOLA_TSAN
extern "C" void __tsan_acquire(void* Endereco);
extern "C" void __tsan_release(void* Endereco);
#endif

namespace {

#ifdef TARVOLA_TSAN
char PassagemAoPool; // the sync point of every hand-off
#endif

class TToken final : public IToken {
public:
    bool Cancelado() const override { return FCancelado; }
    void Cancelar() override { FCancelado = true; }

private:
    bool FCancelado = false;
};

// The works' pool, made on the first work.
std::mutex GTravaPool;
QThreadPool* GPool = nullptr;

// Runs as the application ends, while it can still take deliveries: no work outlives it.
void EncerrarPool()
{
    QThreadPool* pool = nullptr;
    {
        std::lock_guard guarda(GTravaPool);
        pool = std::exchange(GPool, nullptr);
    }
    delete pool; // waits for every work, then ends its threads
}

QThreadPool& Pool()
{
    std::lock_guard guarda(GTravaPool);
    if (!GPool) {
        GPool = new QThreadPool;
        // The works wait on the network far more than they compute: sized by the processor count
        // alone (two here), two slow requests would hold every other screen's call back.
        GPool->setMaxThreadCount(std::max(TAsync::MinimoDeTrabalhosSimultaneos, QThread::idealThreadCount()));
        qAddPostRoutine(&EncerrarPool);
    }
    return *GPool;
}

} // namespace

std::shared_ptr<IToken> TAsync::NovoToken()
{
    return std::make_shared<TToken>();
}

void TAsync::AguardarTrabalhos()
{
    Pool().waitForDone();
}

void TAsync::NoPool(std::function<void()> tarefa)
{
    QThreadPool* pool = &Pool();
#ifdef TARVOLA_TSAN
    std::function<void()> anunciada = [tarefa = std::move(tarefa)] {
        __tsan_acquire(&PassagemAoPool);
        tarefa();
    };
    __tsan_release(&PassagemAoPool);
    pool->start(std::move(anunciada));
#else
    pool->start(std::move(tarefa));
#endif
}

void TAsync::NaInterface(std::function<void()> entrega)
{
    // Posted to the application object: the interface thread runs it from any event loop,
    // a modal one included, in the order the works finished. Without an application there is
    // no interface thread to deliver to.
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        QMetaObject::invokeMethod(aplicacao, std::move(entrega), Qt::QueuedConnection);
}
