/*
 * Builds route replies. Ok and Falha wrap data or an error in the envelope, Conteudo carries raw
 * bytes, and TextoJson gives the JSON text whichever way the reply was made.
 */
#include "Resposta.h"

TResposta Ok(nlohmann::json dados, int status)
{
    TResposta resposta;
    resposta.Status = status;
    resposta.Corpo = nlohmann::json{{"ok", true}, {"data", std::move(dados)}};
    return resposta;
}

nlohmann::json Envelope(const std::string& codigo, const std::string& mensagem)
{
    return nlohmann::json{{"ok", false}, {"erro", {{"codigo", codigo}, {"mensagem", mensagem}}}};
}

TResposta Falha(int status, const std::string& codigo, const std::string& mensagem)
{
    TResposta resposta;
    resposta.Status = status;
    resposta.Corpo = Envelope(codigo, mensagem);
    return resposta;
}

TResposta Conteudo(std::string bytes, std::string tipoConteudo)
{
    // Status stays at its default of 200.
    TResposta resposta;
    resposta.TipoConteudo = std::move(tipoConteudo);
    resposta.Bytes = std::move(bytes);
    return resposta;
}

TResposta Falha(const TRecusa& recusa)
{
    switch (recusa.Tipo) {
    case TRecusa::TTipo::NaoEncontrado:
        return Falha(404, recusa.Codigo, recusa.Mensagem);
    case TRecusa::TTipo::Conflito:
        return Falha(409, recusa.Codigo, recusa.Mensagem);
    case TRecusa::TTipo::Proibido:
        return Falha(403, recusa.Codigo, recusa.Mensagem);
    case TRecusa::TTipo::NaoAutorizado:
        return Falha(401, recusa.Codigo, recusa.Mensagem);
    case TRecusa::TTipo::MuitasTentativas:
        return Falha(429, recusa.Codigo, recusa.Mensagem);
    case TRecusa::TTipo::Externo:
        return Falha(502, recusa.Codigo, recusa.Mensagem);
    case TRecusa::TTipo::Invalido:
        // Invalido, and any kind not listed above, ends as 422.
        break;
    }
    return Falha(422, recusa.Codigo, recusa.Mensagem);
}

std::string EscreverJson(const nlohmann::json& valor)
{
    // Stored text that is not valid UTF-8 must not break the reply.
    return valor.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TextoJson(const TResposta& resposta)
{
    // Escrito, when set by OkEscrito, wins over Corpo; when Escrito is empty, the tree is dumped
    // instead.
    return resposta.Escrito.empty() ? EscreverJson(resposta.Corpo) : resposta.Escrito;
}
