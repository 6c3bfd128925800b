#include "Resposta.h"

TResposta Ok(nlohmann::json Dados, int Status)
{
    TResposta Resposta;
    Resposta.Status = Status;
    Resposta.Corpo = nlohmann::json{{"ok", true}, {"data", std::move(Dados)}};
    return Resposta;
}

nlohmann::json Envelope(const std::string& Codigo, const std::string& Mensagem)
{
    return nlohmann::json{{"ok", false}, {"erro", {{"codigo", Codigo}, {"mensagem", Mensagem}}}};
}

TResposta Falha(int Status, const std::string& Codigo, const std::string& Mensagem)
{
    TResposta Resposta;
    Resposta.Status = Status;
    Resposta.Corpo = Envelope(Codigo, Mensagem);
    return Resposta;
}

TResposta Conteudo(std::string bytes, std::string tipoConteudo)
{
    TResposta Resposta;
    Resposta.TipoConteudo = std::move(tipoConteudo);
    Resposta.Bytes = std::move(bytes);
    return Resposta;
}

TResposta Falha(const TRecusa& Recusa)
{
    switch (Recusa.Tipo) {
    case TRecusa::TTipo::NaoEncontrado:
        return Falha(404, Recusa.Codigo, Recusa.Mensagem);
    case TRecusa::TTipo::Conflito:
        return Falha(409, Recusa.Codigo, Recusa.Mensagem);
    case TRecusa::TTipo::Proibido:
        return Falha(403, Recusa.Codigo, Recusa.Mensagem);
    case TRecusa::TTipo::Invalido:
        break;
    }
    return Falha(422, Recusa.Codigo, Recusa.Mensagem);
}

std::string EscreverJson(const nlohmann::json& Valor)
{
    // Stored text that is not valid UTF-8 must not break the reply.
    return Valor.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
