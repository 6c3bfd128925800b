#pragma once
// Background execution of server calls.
//
// Screens never call a service on the interface thread. They hand the call to TAsync::Run:
//
//   FToken = TAsync::NovoToken();                       // once, when the screen is created
//   TAsync::Run(FToken,
//       [placa] { return TPatioService::ConsultarPlaca(placa); },   // pool thread: copies only
//       [this](const TConsultaPlaca& r) { MostrarConsulta(r); });   // interface thread
//   FToken->Cancelar();                                 // in the screen's destructor
//
// The work runs on a pool of its own, which runs at least TAsync::MinimoDeTrabalhosSimultaneos
// works at once whatever the processor count. Not on Qt's global pool: Qt Gui splits large image
// conversions across that one while the interface thread waits, so calls waiting on a slow server
// there would freeze the window. Its record is delivered on the interface thread (queued on the
// QCoreApplication object, so it also arrives while a modal dialog or screen runs its own event
// loop), in the order in which the works finish. After Cancelar the record is dropped silently;
// the work itself always runs to its end: the application waits for every work before it goes.

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class IToken {
public:
    virtual ~IToken() = default;
    virtual bool Cancelado() const = 0;
    // Final: a cancelled token never becomes live again.
    virtual void Cancelar() = 0;
};

class TAsync {
public:
    // Works that can wait on the server at the same time before another one queues.
    static constexpr int MinimoDeTrabalhosSimultaneos = 8;

    // Waits until every work handed to Run has finished (their records are delivered later, by
    // the event loop). The application's end does it by itself.
    static void AguardarTrabalhos();

    // A new, uncancelled token. Read and written on the interface thread only.
    static std::shared_ptr<IToken> NovoToken();

    // Runs `trabalho` (returning a result record T) on a pool thread and calls
    // `concluido(const T&)` later on the interface thread unless `token` was cancelled first.
    // An exception escaping `trabalho` is swallowed and a value-initialised T is delivered
    // instead (Ok false, empty Mensagem). Exceptions from `concluido` are not caught here.
    // Both callables are copied; `trabalho` must not touch any widget.
    template <std::invocable Trabalho, class Concluido>
    requires std::default_initializable<std::invoke_result_t<Trabalho>> && std::copy_constructible<
        std::invoke_result_t<Trabalho>> && std::invocable
        < Concluido,
        const std::invoke_result_t<Trabalho>
    & > static void Run(std::shared_ptr<IToken> token, Trabalho trabalho, Concluido concluido)
    {
        using T = std::invoke_result_t<Trabalho>;
        NoPool([token = std::move(token), trabalho = std::move(trabalho), concluido = std::move(concluido)]() mutable {
            T registro = [&trabalho]() -> T {
                try {
                    return trabalho();
                } catch (...) {
                    return T{};
                }
            }();
            NaInterface(
                [token = std::move(token), concluido = std::move(concluido), registro = std::move(registro)]() mutable {
                    if (!token->Cancelado())
                        concluido(registro);
                });
        });
    }

private:
    static void NoPool(std::function<void()> tarefa);
    static void NaInterface(std::function<void()> entrega);
};
