#include "Roteador.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "Idempotencia.h"
#include "Limites.h"
#include "Rotas.h"

namespace {
const size_t TamanhoMaxChave = 100;

std::string Cabecalho(const httplib::Request& req, const char* nome)
{
    std::string valor = req.get_header_value(nome);
    const auto inicio = valor.find_first_not_of(" \t");
    if (inicio == std::string::npos)
        return {};
    return valor.substr(inicio, valor.find_last_not_of(" \t") - inicio + 1);
}

// One range that starts inside the file (or a non-empty suffix); several ranges are not served.
bool TrechoCabe(const httplib::Ranges& trechos, size_t tamanho)
{
    if (trechos.size() != 1)
        return false;
    const auto [Inicio, Fim] = trechos.front();
    if (Inicio < 0)
        return Fim > 0;
    return static_cast<size_t>(Inicio) < tamanho && (Fim < 0 || Fim >= Inicio);
}

TResposta SessaoExpirada()
{
    return Falha(401, "sessao_expirada", "Sua sessão expirou. Entre novamente.");
}

// What Fazer answers, or the reply for the database or the server failing on the way.
template <typename TFazer> auto SemExcecoes(TFazer&& fazer) -> decltype(fazer())
{
    try {
        return fazer();
    } catch (const TErroBanco&) {
        return Falha(503, "banco_indisponivel", "O banco de dados está indisponível. Tente de novo em instantes.");
    } catch (const std::exception&) {
        return Falha(500, "erro_interno", "Erro interno do servidor. Tente de novo em instantes.");
    }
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

TRoteador::TRoteador(httplib::Server& servidor, TAmbiente& ambiente)
    : FServidor(servidor)
    , FAmbiente(ambiente)
{
    FServidor.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
            // Called for every status from 400 on; our own replies already carry their envelope.
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            nlohmann::json corpo;
            switch (res.status) {
            case 404:
                corpo = Envelope("nao_encontrado", "Rota não encontrada.");
                break;
            case 413:
                corpo = Envelope("corpo_grande", "A requisição é grande demais.");
                break;
            case 416:
                corpo = Envelope("faixa_invalida", "O trecho pedido está fora do conteúdo.");
                // httplib cuts a handled error reply to the request's range too, which would leave the
                // envelope empty; the request object is httplib's own, not const.
                const_cast<httplib::Request&>(req).ranges.clear();
                break;
            default:
                corpo = Envelope("requisicao_invalida", "Não foi possível atender a requisição.");
                break;
            }
            res.set_content(EscreverJson(corpo), "application/json; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
}

void TRoteador::Get(const std::string& padrao, TAcesso acesso, TTratador tratador)
{
    Registrar("GET", padrao, acesso);
    FServidor.Get(padrao, [this, acesso, tratador](const httplib::Request& req, httplib::Response& res) {
        Tratar(req, res, acesso, tratador);
    });
}

void TRoteador::Post(const std::string& padrao, TAcesso acesso, TTratador tratador)
{
    Registrar("POST", padrao, acesso);
    FServidor.Post(padrao, [this, acesso, tratador](const httplib::Request& req, httplib::Response& res) {
        Tratar(req, res, acesso, tratador);
    });
}

void TRoteador::Put(const std::string& padrao, TAcesso acesso, TTratador tratador)
{
    Registrar("PUT", padrao, acesso);
    FServidor.Put(padrao, [this, acesso, tratador](const httplib::Request& req, httplib::Response& res) {
        Tratar(req, res, acesso, tratador);
    });
}

void TRoteador::Delete(const std::string& padrao, TAcesso acesso, TTratador tratador)
{
    Registrar("DELETE", padrao, acesso);
    FServidor.Delete(padrao, [this, acesso, tratador](const httplib::Request& req, httplib::Response& res) {
        Tratar(req, res, acesso, tratador);
    });
}

void TRoteador::Registrar(const std::string& metodo, const std::string& padrao, TAcesso acesso)
{
    FRotas.push_back({metodo, std::regex(padrao), acesso});
}

std::optional<TResposta> TRoteador::Admitir(const httplib::Request& cabecalho)
{
    const auto rota = std::find_if(FRotas.begin(), FRotas.end(), [&cabecalho](const TRota& r) {
        return r.Metodo == cabecalho.method && std::regex_match(cabecalho.path, r.Padrao);
    });
    if (rota == FRotas.end() || rota->Acesso == TAcesso::Saude)
        return std::nullopt;
    TPedido pedido{cabecalho};
    return SemExcecoes([&] { return Verificar(pedido, rota->Acesso); });
}

void TRoteador::Pagina(
    const std::string& padrao, std::function<std::optional<std::string>(const httplib::Request&)> gerar)
{
    FServidor.Get(padrao, [this, gerar](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> html;
        try {
            if (FAmbiente.SchemaPronto)
                html = gerar(req);
        } catch (const std::exception&) {
            res.status = 503;
        }
        if (res.status == 503)
            return; // the error handler writes the envelope
        if (!html) {
            res.status = 404;
            res.set_content(
                "<!doctype html><meta charset=utf-8><p>Ticket não encontrado.</p>", "text/html; charset=utf-8");
            return;
        }
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_content(*html, "text/html; charset=utf-8");
    });
}

void TRoteador::Tratar(const httplib::Request& req, httplib::Response& res, TAcesso acesso, const TTratador& tratador)
{
    TPedido pedido{req};
    Escrever(req, SemExcecoes([&] { return Atender(pedido, acesso, tratador); }), res);
}

TResposta TRoteador::Atender(TPedido& pedido, TAcesso acesso, const TTratador& tratador)
{
    if (acesso == TAcesso::Saude)
        return tratador(pedido);
    // The same checks as before the body was waited for, so that the reply never depends on
    // whether the body came with the head.
    if (auto recusa = Verificar(pedido, acesso))
        return *recusa;
    if (auto recusa = LerCorpo(pedido))
        return *recusa;
    if (auto recusa = LimitarSemSessao(pedido, acesso))
        return *recusa;
    // Only a signed-in caller makes a workstation known: a company's key alone, which every
    // workstation carries, must not let anyone fill the table with made-up names.
    if (pedido.Sessao && !pedido.Estacao.empty())
        pedido.EstacaoAtual
            = FAmbiente.Banco.Estacoes().Registrar(pedido.Sessao->EmpresaId, pedido.Estacao, FAmbiente.Relogio.Agora());
    if (pedido.Req.method == "POST" && !Cabecalho(pedido.Req, "Idempotency-Key").empty())
        return ComIdempotencia(pedido, tratador);
    return tratador(pedido);
}

std::optional<TResposta> TRoteador::Verificar(TPedido& pedido, TAcesso acesso)
{
    if (!FAmbiente.SchemaPronto)
        return Falha(503, "atualizando", "O servidor está sendo atualizado. Tente de novo em instantes.");
    if (auto recusa = Identificar(pedido, acesso))
        return recusa;
    return Autenticar(pedido, acesso);
}

std::optional<TResposta> TRoteador::Identificar(TPedido& pedido, TAcesso acesso)
{
    const auto& req = pedido.Req;
    const std::string chave = Cabecalho(req, "X-App-Key");
    if (!chave.empty() && acesso != TAcesso::SemChave) {
        pedido.EmpresaDaChave = FAmbiente.Banco.Empresas().PorChave(Sha256Hex(chave));
        if (!pedido.EmpresaDaChave)
            return Falha(403, "chave_invalida", "Chave da empresa desconhecida. Confira a configuração desta estação.");
        if (pedido.EmpresaDaChave->Status != "ativa")
            return Falha(403, "empresa_inativa", "Esta empresa está desativada. Fale com o suporte.");
    }
    pedido.Estacao = Cabecalho(req, "X-Estacao").substr(0, 64);
    return std::nullopt;
}

std::optional<TResposta> TRoteador::LerCorpo(TPedido& pedido)
{
    const auto& req = pedido.Req;
    if (req.method == "POST" || req.method == "PUT") {
        if (req.body.find_first_not_of(" \t\r\n") == std::string::npos)
            return std::nullopt;
        pedido.Corpo = nlohmann::json::parse(req.body, nullptr, false);
        if (pedido.Corpo.is_discarded())
            return Falha(400, "json_invalido", "O corpo da requisição não é um JSON válido.");
        if (!pedido.Corpo.is_object())
            return Falha(400, "json_invalido", "O corpo da requisição deve ser um objeto JSON.");
    }
    return std::nullopt;
}

std::optional<TResposta> TRoteador::LimitarSemSessao(const TPedido& pedido, TAcesso acesso)
{
    // Signing in and reset codes count their own tries, and the bank's payment notices must never
    // wait (an unknown address is a 404 that reads nothing); any other unsigned write may create rows
    // (a phone's pairing request, its retry record), so one address makes only so many per window.
    const std::string& caminho = pedido.Req.path;
    if (acesso != TAcesso::Livre || pedido.Req.method != "POST" || caminho.rfind(Api + "/auth/", 0) == 0
        || caminho.rfind(Api + "/pix/aviso/", 0) == 0)
        return std::nullopt;
    const auto& prazos = FAmbiente.Prazos;
    if (OcuparVez(FAmbiente.Banco.TentativasLogin(),
            {{"sem-sessao-endereco:" + pedido.Req.remote_addr, prazos.EscritasSemSessaoPorEndereco}},
            FAmbiente.Relogio.Agora(), prazos.JanelaFalhas))
        return std::nullopt;
    return Falha(MuitasTentativas("Muitos pedidos deste endereço. Aguarde 15 minutos e tente de novo."));
}

std::optional<TResposta> TRoteador::Autenticar(TPedido& pedido, TAcesso acesso)
{
    if (acesso == TAcesso::Livre || acesso == TAcesso::SemChave)
        return std::nullopt;
    const std::string autorizacao = Cabecalho(pedido.Req, "Authorization");
    const std::string prefixo = "Bearer ";
    if (autorizacao.rfind(prefixo, 0) != 0 || autorizacao.size() == prefixo.size())
        return Falha(401, "sem_token", "Entre no sistema para continuar.");
    auto& banco = FAmbiente.Banco;
    pedido.Sessao = banco.Sessoes().PorAccess(Sha256Hex(autorizacao.substr(prefixo.size())));
    if (!pedido.Sessao || pedido.Sessao->Revogada || pedido.Sessao->AccessExpira <= FAmbiente.Relogio.Agora())
        return SessaoExpirada();
    pedido.Usuario = banco.Usuarios().PorId(pedido.Sessao->UsuarioId);
    if (!pedido.Usuario || !pedido.Usuario->Ativo)
        return SessaoExpirada();
    const auto& u = *pedido.Usuario;
    // A support user carries his own workstation's key into every company he visits.
    if (pedido.EmpresaDaChave && pedido.EmpresaDaChave->Id != pedido.Sessao->EmpresaId && !u.Suporte)
        return Falha(403, "empresa_diferente", "A chave desta estação é de outra empresa.");
    if (u.DeveTrocarSenha && acesso != TAcesso::SessaoPendente)
        return Falha(403, "trocar_senha", "Troque sua senha antes de continuar.");
    if (acesso == TAcesso::Admin && u.Perfil != "admin")
        return Falha(403, "sem_permissao", "Somente o administrador pode fazer isso.");
    if (acesso == TAcesso::Suporte && !u.Suporte)
        return Falha(403, "sem_permissao", "Somente o suporte pode fazer isso.");
    return std::nullopt;
}

TResposta TRoteador::ComIdempotencia(TPedido& pedido, const TTratador& Tratador)
{
    const std::string chave = Cabecalho(pedido.Req, "Idempotency-Key");
    if (chave.size() > TamanhoMaxChave)
        return Falha(400, "chave_idempotencia", "Chave de idempotência longa demais.");
    const auto empresa = pedido.EmpresaId();
    // Sign-in replies carry secrets and answer who asks, so they are never kept nor replayed; nor
    // are the users' replies, which carry a provisional password that must not be stored in clear.
    if (!empresa || pedido.Req.path.rfind(Api + "/auth/", 0) == 0 || pedido.Req.path.rfind(Api + "/usuarios", 0) == 0)
        return Tratador(pedido);
    const TPedidoChaveado chaveado{*empresa,
        pedido.Usuario ? "usuario:" + std::to_string(pedido.Usuario->Id) : "estacao:" + pedido.Estacao,
        pedido.Req.method + " " + pedido.Req.path, chave, pedido.Req.body};
    // A server failure is not an outcome: it undoes the write and a retry with the same key runs again.
    struct TFalhaDoServidor {
        TResposta Resposta;
    };
    std::optional<TResposta> Nova;
    try {
        const auto guardada
            = ExecutarUmaVez(FAmbiente.Banco, FAmbiente.Cofre, chaveado, FAmbiente.Relogio.Agora(), [&] {
                  Nova = Tratador(pedido);
                  if (Nova->Status >= 500)
                      throw TFalhaDoServidor{std::move(*Nova)};
                  // A refusal to someone who is not signed in changed nothing: it is not worth a row
                  // that anyone could make by the thousand.
                  const bool guardar = pedido.Usuario || Nova->Status < 400;
                  return TRespostaGuardada{Nova->Status, TextoJson(*Nova), false, guardar};
              });
        if (!guardada.Ok())
            return Falha(guardada.Recusa());
        if (!guardada->Repetida)
            return std::move(*Nova);
        // A replayed creation is not a new one: 201 becomes 200.
        TResposta anterior;
        anterior.Status = guardada->Status == 201 ? 200 : guardada->Status;
        anterior.Corpo = nlohmann::json::parse(guardada->Corpo, nullptr, false);
        if (anterior.Corpo.is_object() && anterior.Corpo.contains("data") && anterior.Corpo["data"].is_object())
            anterior.Corpo["data"]["repetido"] = true;
        return anterior;
    } catch (TFalhaDoServidor& falhou) {
        return std::move(falhou.Resposta);
    }
}

void TRoteador::Escrever(const httplib::Request& req, const TResposta& resposta, httplib::Response& res)
{
    // httplib cuts any reply to the request's Range; only a file is served in parts, so the ranges are
    // cleared for everything else (the request object is httplib's own, not const).
    auto& trechos = const_cast<httplib::Request&>(req).ranges;
    res.status = resposta.Status;
    if (!resposta.TipoConteudo.empty()) {
        trechos.clear();
        res.set_header("Cache-Control", "no-store");
        res.set_content(resposta.Bytes, resposta.TipoConteudo);
        return;
    }
    if (resposta.Arquivo.empty()) {
        trechos.clear();
        res.set_content(TextoJson(resposta), "application/json; charset=utf-8");
        return;
    }
    auto arquivo = std::make_shared<std::ifstream>(resposta.Arquivo, std::ios::binary | std::ios::ate);
    const auto tamanho = static_cast<size_t>(arquivo->tellg());
    arquivo->seekg(0);
    if (!trechos.empty()) {
        if (!TrechoCabe(trechos, tamanho)) {
            trechos.clear();
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(tamanho));
            res.set_content(EscreverJson(Envelope("faixa_invalida", "O trecho pedido está fora do conteúdo.")),
                "application/json; charset=utf-8");
            return;
        }
        res.status = 206;
    }
    res.set_content_provider(
        tamanho, "application/octet-stream", [arquivo](size_t posicao, size_t comprimento, httplib::DataSink& saida) {
            std::vector<char> bloco(std::min<size_t>(comprimento, 64 * 1024));
            arquivo->seekg(static_cast<std::streamoff>(posicao));
            arquivo->read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
            const auto lidos = arquivo->gcount();
            if (lidos <= 0)
                return false;
            saida.write(bloco.data(), static_cast<size_t>(lidos));
            return true;
        });
}
