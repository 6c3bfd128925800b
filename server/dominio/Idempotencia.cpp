#include "Idempotencia.h"

#include <optional>

#include "Cripto.h"

TResultado<TRespostaGuardada> ExecutarUmaVez(
    IBanco& Banco, const TPedidoChaveado& pedido, int64_t Agora, const std::function<TRespostaGuardada()>& Efeito)
{
    const std::string HashCorpo = Sha256Hex(pedido.Corpo);
    std::optional<TResultado<TRespostaGuardada>> Saida;
    Banco.EmUmaTransacao([&] {
        auto& registros = Banco.Idempotencia();
        if (const auto anterior = registros.Buscar(pedido.EmpresaId, pedido.Chamador, pedido.Operacao, pedido.Chave)) {
            if (anterior->HashCorpo != HashCorpo)
                Saida = Invalido("Esta chave de idempotência já foi usada com outro conteúdo. Gere uma chave nova.",
                    "chave_reutilizada");
            else
                Saida = TRespostaGuardada{anterior->Status, anterior->Resposta, true};
            return;
        }
        TRespostaGuardada resposta = Efeito();
        registros.Podar(Agora - ValidadeIdempotencia);
        registros.Guardar(TRegistroIdempotencia{pedido.EmpresaId, pedido.Chamador, pedido.Operacao, pedido.Chave,
            HashCorpo, resposta.Status, resposta.Corpo, Agora});
        Saida = std::move(resposta);
    });
    return std::move(*Saida);
}
