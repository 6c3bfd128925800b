#include "Roteador.h"

#include <fstream>
#include <memory>

#include "Idempotencia.h"
#include "Rotas.h"

namespace {
const size_t TamanhoMaxChave = 100;

std::string Cabecalho(const httplib::Request& Req, const char* Nome)
{
    std::string Valor = Req.get_header_value(Nome);
    const auto Inicio = Valor.find_first_not_of(" \t");
    if (Inicio == std::string::npos)
        return {};
    return Valor.substr(Inicio, Valor.find_last_not_of(" \t") - Inicio + 1);
}

// One range that starts inside the file (or a non-empty suffix); several ranges are not served.
bool TrechoCabe(const httplib::Ranges& Trechos, size_t Tamanho)
{
    if (Trechos.size() != 1)
        return false;
    const auto [Inicio, Fim] = Trechos.front();
    if (Inicio < 0)
        return Fim > 0;
    return static_cast<size_t>(Inicio) < Tamanho && (Fim < 0 || Fim >= Inicio);
}

TResposta SessaoExpirada()
{
    return Falha(401, "sessao_expirada", "Sua sessão expirou. Entre novamente.");
}
} // namespace

std::optional<int64_t> TPedido::EmpresaId() const
{
    if (Sessao)
        return Sessao->EmpresaId;
    if (EmpresaDaChave)
        return EmpresaDaChave->Id;
    return std::nullopt;
}

TRoteador::TRoteador(httplib::Server& Servidor, TAmbiente& Ambiente)
    : FServidor(Servidor)
    , FAmbiente(Ambiente)
{
    FServidor.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request& Req, httplib::Response& Res) {
            // Called for every status from 400 on; our own replies already carry their envelope.
            if (!Res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            nlohmann::json Corpo;
            switch (Res.status) {
            case 404:
                Corpo = Envelope("nao_encontrado", "Rota não encontrada.");
                break;
            case 413:
                Corpo = Envelope("corpo_grande", "A requisição é grande demais.");
                break;
            case 416:
                Corpo = Envelope("faixa_invalida", "O trecho pedido está fora do conteúdo.");
                // httplib cuts a handled error reply to the request's range too, which would leave the
                // envelope empty; the request object is httplib's own, not const.
                const_cast<httplib::Request&>(Req).ranges.clear();
                break;
            default:
                Corpo = Envelope("requisicao_invalida", "Não foi possível atender a requisição.");
                break;
            }
            Res.set_content(EscreverJson(Corpo), "application/json; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
}

void TRoteador::Get(const std::string& Padrao, TAcesso Acesso, TTratador Tratador)
{
    FServidor.Get(Padrao, [this, Acesso, Tratador](const httplib::Request& Req, httplib::Response& Res) {
        Tratar(Req, Res, Acesso, Tratador);
    });
}

void TRoteador::Post(const std::string& Padrao, TAcesso Acesso, TTratador Tratador)
{
    FServidor.Post(Padrao, [this, Acesso, Tratador](const httplib::Request& Req, httplib::Response& Res) {
        Tratar(Req, Res, Acesso, Tratador);
    });
}

void TRoteador::Put(const std::string& Padrao, TAcesso Acesso, TTratador Tratador)
{
    FServidor.Put(Padrao, [this, Acesso, Tratador](const httplib::Request& Req, httplib::Response& Res) {
        Tratar(Req, Res, Acesso, Tratador);
    });
}

void TRoteador::Delete(const std::string& Padrao, TAcesso Acesso, TTratador Tratador)
{
    FServidor.Delete(Padrao, [this, Acesso, Tratador](const httplib::Request& Req, httplib::Response& Res) {
        Tratar(Req, Res, Acesso, Tratador);
    });
}

void TRoteador::Pagina(
    const std::string& Padrao, std::function<std::optional<std::string>(const httplib::Request&)> Gerar)
{
    FServidor.Get(Padrao, [this, Gerar](const httplib::Request& Req, httplib::Response& Res) {
        std::optional<std::string> Html;
        try {
            if (FAmbiente.SchemaPronto)
                Html = Gerar(Req);
        } catch (const std::exception&) {
            Res.status = 503;
        }
        if (Res.status == 503)
            return; // the error handler writes the envelope
        if (!Html) {
            Res.status = 404;
            Res.set_content(
                "<!doctype html><meta charset=utf-8><p>Ticket não encontrado.</p>", "text/html; charset=utf-8");
            return;
        }
        Res.set_header("Cache-Control", "no-store");
        Res.set_header("Referrer-Policy", "no-referrer");
        Res.set_content(*Html, "text/html; charset=utf-8");
    });
}

void TRoteador::Tratar(const httplib::Request& Req, httplib::Response& Res, TAcesso Acesso, const TTratador& Tratador)
{
    TPedido Pedido{Req};
    TResposta Resposta;
    try {
        Resposta = Atender(Pedido, Acesso, Tratador);
    } catch (const TErroBanco&) {
        Resposta = Falha(503, "banco_indisponivel", "O banco de dados está indisponível. Tente de novo em instantes.");
    } catch (const std::exception&) {
        Resposta = Falha(500, "erro_interno", "Erro interno do servidor. Tente de novo em instantes.");
    }
    Escrever(Req, Resposta, Res);
}

TResposta TRoteador::Atender(TPedido& Pedido, TAcesso Acesso, const TTratador& Tratador)
{
    if (Acesso == TAcesso::Saude)
        return Tratador(Pedido);
    if (!FAmbiente.SchemaPronto)
        return Falha(503, "atualizando", "O servidor está sendo atualizado. Tente de novo em instantes.");
    if (auto Recusa = Identificar(Pedido, Acesso))
        return *Recusa;
    if (auto Recusa = Autenticar(Pedido, Acesso))
        return *Recusa;
    if (const auto Empresa = Pedido.EmpresaId(); Empresa && !Pedido.Estacao.empty())
        Pedido.EstacaoAtual = FAmbiente.Banco.Estacoes().Registrar(*Empresa, Pedido.Estacao, FAmbiente.Relogio.Agora());
    if (Pedido.Req.method == "POST" && !Cabecalho(Pedido.Req, "Idempotency-Key").empty())
        return ComIdempotencia(Pedido, Tratador);
    return Tratador(Pedido);
}

std::optional<TResposta> TRoteador::Identificar(TPedido& Pedido, TAcesso)
{
    const auto& Req = Pedido.Req;
    const std::string Chave = Cabecalho(Req, "X-App-Key");
    if (!Chave.empty()) {
        Pedido.EmpresaDaChave = FAmbiente.Banco.Empresas().PorChave(Sha256Hex(Chave));
        if (!Pedido.EmpresaDaChave)
            return Falha(403, "chave_invalida", "Chave da empresa desconhecida. Confira a configuração desta estação.");
        if (Pedido.EmpresaDaChave->Status != "ativa")
            return Falha(403, "empresa_inativa", "Esta empresa está desativada. Fale com o suporte.");
    }
    Pedido.Estacao = Cabecalho(Req, "X-Estacao").substr(0, 64);
    if (Req.method == "POST" || Req.method == "PUT") {
        if (Req.body.find_first_not_of(" \t\r\n") == std::string::npos)
            return std::nullopt;
        Pedido.Corpo = nlohmann::json::parse(Req.body, nullptr, false);
        if (Pedido.Corpo.is_discarded())
            return Falha(400, "json_invalido", "O corpo da requisição não é um JSON válido.");
        if (!Pedido.Corpo.is_object())
            return Falha(400, "json_invalido", "O corpo da requisição deve ser um objeto JSON.");
    }
    return std::nullopt;
}

std::optional<TResposta> TRoteador::Autenticar(TPedido& Pedido, TAcesso Acesso)
{
    if (Acesso == TAcesso::Livre)
        return std::nullopt;
    const std::string Autorizacao = Cabecalho(Pedido.Req, "Authorization");
    const std::string Prefixo = "Bearer ";
    if (Autorizacao.rfind(Prefixo, 0) != 0 || Autorizacao.size() == Prefixo.size())
        return Falha(401, "sem_token", "Entre no sistema para continuar.");
    auto& Banco = FAmbiente.Banco;
    Pedido.Sessao = Banco.Sessoes().PorAccess(Sha256Hex(Autorizacao.substr(Prefixo.size())));
    if (!Pedido.Sessao || Pedido.Sessao->Revogada || Pedido.Sessao->AccessExpira <= FAmbiente.Relogio.Agora())
        return SessaoExpirada();
    Pedido.Usuario = Banco.Usuarios().PorId(Pedido.Sessao->UsuarioId);
    if (!Pedido.Usuario || !Pedido.Usuario->Ativo)
        return SessaoExpirada();
    const auto& U = *Pedido.Usuario;
    // A support user carries his own workstation's key into every company he visits.
    if (Pedido.EmpresaDaChave && Pedido.EmpresaDaChave->Id != Pedido.Sessao->EmpresaId && !U.Suporte)
        return Falha(403, "empresa_diferente", "A chave desta estação é de outra empresa.");
    if (U.DeveTrocarSenha && Acesso != TAcesso::SessaoPendente)
        return Falha(403, "trocar_senha", "Troque sua senha antes de continuar.");
    if (Acesso == TAcesso::Admin && U.Perfil != "admin")
        return Falha(403, "sem_permissao", "Somente o administrador pode fazer isso.");
    if (Acesso == TAcesso::Suporte && !U.Suporte)
        return Falha(403, "sem_permissao", "Somente o suporte pode fazer isso.");
    return std::nullopt;
}

TResposta TRoteador::ComIdempotencia(TPedido& Pedido, const TTratador& Tratador)
{
    const std::string Chave = Cabecalho(Pedido.Req, "Idempotency-Key");
    if (Chave.size() > TamanhoMaxChave)
        return Falha(400, "chave_idempotencia", "Chave de idempotência longa demais.");
    const auto Empresa = Pedido.EmpresaId();
    // Sign-in replies carry secrets and answer who asks, so they are never kept nor replayed; nor
    // are the users' replies, which carry a provisional password that must not be stored in clear.
    if (!Empresa || Pedido.Req.path.rfind(Api + "/auth/", 0) == 0 || Pedido.Req.path.rfind(Api + "/usuarios", 0) == 0)
        return Tratador(Pedido);
    const TPedidoChaveado Chaveado{*Empresa,
        Pedido.Usuario ? "usuario:" + std::to_string(Pedido.Usuario->Id) : "estacao:" + Pedido.Estacao,
        Pedido.Req.method + " " + Pedido.Req.path, Chave, Pedido.Req.body};
    // A server failure is not an outcome: it undoes the write and a retry with the same key runs again.
    struct TFalhaDoServidor {
        TResposta Resposta;
    };
    std::optional<TResposta> Nova;
    try {
        const auto Guardada = ExecutarUmaVez(FAmbiente.Banco, Chaveado, FAmbiente.Relogio.Agora(), [&] {
            Nova = Tratador(Pedido);
            if (Nova->Status >= 500)
                throw TFalhaDoServidor{std::move(*Nova)};
            return TRespostaGuardada{Nova->Status, EscreverJson(Nova->Corpo)};
        });
        if (!Guardada.Ok())
            return Falha(Guardada.Recusa());
        if (!Guardada->Repetida)
            return std::move(*Nova);
        // A replayed creation is not a new one: 201 becomes 200.
        TResposta Anterior;
        Anterior.Status = Guardada->Status == 201 ? 200 : Guardada->Status;
        Anterior.Corpo = nlohmann::json::parse(Guardada->Corpo, nullptr, false);
        if (Anterior.Corpo.is_object() && Anterior.Corpo.contains("data") && Anterior.Corpo["data"].is_object())
            Anterior.Corpo["data"]["repetido"] = true;
        return Anterior;
    } catch (TFalhaDoServidor& Falhou) {
        return std::move(Falhou.Resposta);
    }
}

void TRoteador::Escrever(const httplib::Request& Req, const TResposta& Resposta, httplib::Response& Res)
{
    // httplib cuts any reply to the request's Range; only a file is served in parts, so the ranges are
    // cleared for everything else (the request object is httplib's own, not const).
    auto& Trechos = const_cast<httplib::Request&>(Req).ranges;
    Res.status = Resposta.Status;
    if (!Resposta.TipoConteudo.empty()) {
        Trechos.clear();
        Res.set_header("Cache-Control", "no-store");
        Res.set_content(Resposta.Bytes, Resposta.TipoConteudo);
        return;
    }
    if (Resposta.Arquivo.empty()) {
        Trechos.clear();
        Res.set_content(EscreverJson(Resposta.Corpo), "application/json; charset=utf-8");
        return;
    }
    auto Arquivo = std::make_shared<std::ifstream>(Resposta.Arquivo, std::ios::binary | std::ios::ate);
    const auto Tamanho = static_cast<size_t>(Arquivo->tellg());
    Arquivo->seekg(0);
    if (!Trechos.empty()) {
        if (!TrechoCabe(Trechos, Tamanho)) {
            Trechos.clear();
            Res.status = 416;
            Res.set_header("Content-Range", "bytes */" + std::to_string(Tamanho));
            Res.set_content(EscreverJson(Envelope("faixa_invalida", "O trecho pedido está fora do conteúdo.")),
                "application/json; charset=utf-8");
            return;
        }
        Res.status = 206;
    }
    Res.set_content_provider(
        Tamanho, "application/octet-stream", [Arquivo](size_t Posicao, size_t Comprimento, httplib::DataSink& Saida) {
            std::vector<char> Bloco(std::min<size_t>(Comprimento, 64 * 1024));
            Arquivo->seekg(static_cast<std::streamoff>(Posicao));
            Arquivo->read(Bloco.data(), static_cast<std::streamsize>(Bloco.size()));
            const auto Lidos = Arquivo->gcount();
            if (Lidos <= 0)
                return false;
            Saida.write(Bloco.data(), static_cast<size_t>(Lidos));
            return true;
        });
}
