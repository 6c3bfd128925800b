#include "Rvx.Async.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <algorithm>

namespace {

class TToken final : public IToken {
public:
    bool Cancelado() const override { return FCancelado; }
    void Cancelar() override { FCancelado = true; }

private:
    bool FCancelado = false;
};

} // namespace

std::shared_ptr<IToken> TAsync::NovoToken()
{
    return std::make_shared<TToken>();
}

void TAsync::NoPool(std::function<void()> tarefa)
{
    // The works wait on the network far more than they compute: sized by the processor count
    // alone (two here), two slow requests would hold every other screen's call back.
    static QThreadPool* const Pool = [] {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(std::max(TAsync::MinimoDeTrabalhosSimultaneos, pool->maxThreadCount()));
        return pool;
    }();
    Pool->start(std::move(tarefa));
}

void TAsync::NaInterface(std::function<void()> entrega)
{
    // Posted to the application object: the interface thread runs it from any event loop,
    // a modal one included, in the order the works finished. Without an application there is
    // no interface thread to deliver to.
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        QMetaObject::invokeMethod(aplicacao, std::move(entrega), Qt::QueuedConnection);
}
