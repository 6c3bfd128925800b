// The client's readers of server replies: the envelope, the yard list and the session,
// for any status and any body.
#include <cstdlib>

#include "Rvx.Http.h"
#include "Rvx.Svc.Auth.h"
#include "Rvx.Svc.Patio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho)
{
    if (Tamanho == 0)
        return -1;
    // The first byte picks the status, the rest is the body.
    static const int Status[] = {200, 201, 204, 400, 401, 403, 404, 409, 413, 422, 500, 503};
    TApiResposta Resposta;
    Resposta.Conectou = true;
    Resposta.Status = Status[Dados[0] % std::size(Status)];
    Resposta.Corpo.assign(reinterpret_cast<const char*>(Dados + 1), Tamanho - 1);
    Resposta.Interpretar();

    const TResultadoPatio Patio = TPatioService::LerPatio(Resposta);
    // A successful reply with a list is read; anything else is a failure with a message.
    if (Patio.Ok != (Resposta.Sucesso() && Resposta.Lista() != nullptr))
        std::abort();
    if (!Patio.Ok && Patio.Mensagem.isEmpty())
        std::abort();
    if (Patio.Ok && Patio.Itens.size() > Resposta.Lista()->size())
        std::abort();

    TAuthService::LerSessao(Resposta.Dados());
    return 0;
}
