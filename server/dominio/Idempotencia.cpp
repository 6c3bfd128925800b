#include "Idempotencia.h"

#include <optional>

#include "Cripto.h"

TResultado<TRespostaGuardada> ExecutarUmaVez(
    IBanco& Banco, const TPedidoChaveado& Pedido, int64_t Agora, const std::function<TRespostaGuardada()>& Efeito)
{
    const std::string HashCorpo = Sha256Hex(Pedido.Corpo);
    std::optional<TResultado<TRespostaGuardada>> Saida;
    Banco.EmUmaTransacao([&] {
        auto& Registros = Banco.Idempotencia();
        if (const auto Anterior = Registros.Buscar(Pedido.EmpresaId, Pedido.Chamador, Pedido.Operacao, Pedido.Chave)) {
            if (Anterior->HashCorpo != HashCorpo)
                Saida = Invalido("Esta chave de idempotência já foi usada com outro conteúdo. Gere uma chave nova.",
                    "chave_reutilizada");
            else
                Saida = TRespostaGuardada{Anterior->Status, Anterior->Resposta, true};
            return;
        }
        TRespostaGuardada Resposta = Efeito();
        Registros.Podar(Agora - ValidadeIdempotencia);
        Registros.Guardar(TRegistroIdempotencia{Pedido.EmpresaId, Pedido.Chamador, Pedido.Operacao, Pedido.Chave,
            HashCorpo, Resposta.Status, Resposta.Corpo, Agora});
        Saida = std::move(Resposta);
    });
    return std::move(*Saida);
}
