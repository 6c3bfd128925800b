/*
 * Runs a keyed write at most once, all inside one database transaction. The record for company,
 * caller, operation and key is looked up first: a match replays its stored answer if the body's
 * SHA-256 agrees, and is refused otherwise. With no record the effect runs, records older than the
 * validity window are pruned, and the answer, sealed, is stored with the effect's writes.
 */
#include "Idempotencia.h"

#include <optional>

#include "Cripto.h"

namespace {
// Records kept before outcomes were sealed hold their JSON as it was; they are gone within a day.
std::optional<std::string> Aberta(const TCofre& cofre, const std::string& guardada)
{
    // An answer beginning with '{' is taken as unsealed JSON; any other is opened by the cofre,
    // and one it cannot open becomes the chave_ilegivel conflict.
    if (guardada.starts_with('{'))
        return guardada;
    return cofre.Abrir(guardada);
}
} // namespace

TResultado<TRespostaGuardada> ExecutarUmaVez(IBanco& Banco, const TCofre& cofre, const TPedidoChaveado& pedido,
    int64_t Agora, const std::function<TRespostaGuardada()>& Efeito)
{
    const std::string HashCorpo = Sha256Hex(pedido.Corpo);
    std::optional<TResultado<TRespostaGuardada>> Saida;
    Banco.EmUmaTransacao([&] {
        auto& registros = Banco.Idempotencia();
        if (const auto anterior = registros.Buscar(pedido.EmpresaId, pedido.Chamador, pedido.Operacao, pedido.Chave)) {
            if (anterior->HashCorpo != HashCorpo)
                Saida = Invalido("Esta chave de idempotência já foi usada com outro conteúdo. Gere uma chave nova.",
                    "chave_reutilizada");
            else if (const auto corpo = Aberta(cofre, anterior->Resposta))
                Saida = TRespostaGuardada{anterior->Status, *corpo, true};
            else
                Saida = Conflito("chave_ilegivel",
                    "A resposta guardada para esta chave não pode mais ser lida. Gere uma chave nova.");
            return;
        }
        TRespostaGuardada resposta = Efeito();
        registros.Podar(Agora - ValidadeIdempotencia);
        if (resposta.Guardar)
            registros.Guardar(TRegistroIdempotencia{pedido.EmpresaId, pedido.Chamador, pedido.Operacao, pedido.Chave,
                HashCorpo, resposta.Status, cofre.Selar(resposta.Corpo), Agora});
        Saida = std::move(resposta);
    });
    return std::move(*Saida);
}
