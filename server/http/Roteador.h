#pragma once
// Registers routes with what every request goes through: company key, workstation,
// JSON body, token and rights, idempotent replay of POSTs, and the envelope.
#include <httplib.h>

#include <functional>
#include <optional>

#include "Ambiente.h"
#include "Resposta.h"

enum class TAcesso {
    Saude, // answers even while the database is down or migrating
    Livre, // no token needed
    Sessao, // a signed-in user who has no pending password change
    SessaoPendente, // a signed-in user, even one who must still change the password
    Admin, // an administrator of the session's company
    Suporte, // a support user
};

struct TPedido {
    explicit TPedido(const httplib::Request& Requisicao)
        : Req(Requisicao)
    {
    }
    const httplib::Request& Req;
    nlohmann::json Corpo = nlohmann::json::object();
    std::optional<TEmpresa> EmpresaDaChave;
    std::string Estacao;
    // The workstation's row, registered once per request when the request names one.
    std::optional<TEstacao> EstacaoAtual;
    std::optional<TSessao> Sessao;
    std::optional<TUsuario> Usuario;

    std::string Parametro(size_t Indice) const { return Req.matches[Indice].str(); }
    // The company the request acts on: the session's, else the key's.
    std::optional<int64_t> EmpresaId() const;
};

using TTratador = std::function<TResposta(TPedido&)>;

class TRoteador {
public:
    TRoteador(httplib::Server& Servidor, TAmbiente& Ambiente);
    void Get(const std::string& Padrao, TAcesso Acesso, TTratador Tratador);
    void Post(const std::string& Padrao, TAcesso Acesso, TTratador Tratador);
    void Put(const std::string& Padrao, TAcesso Acesso, TTratador Tratador);
    void Delete(const std::string& Padrao, TAcesso Acesso, TTratador Tratador);
    // A page for people (not the client): HTML, no key, no token; empty optional is a 404.
    void Pagina(const std::string& Padrao, std::function<std::optional<std::string>(const httplib::Request&)> Gerar);
    TAmbiente& Ambiente() { return FAmbiente; }

private:
    void Tratar(const httplib::Request& Req, httplib::Response& Res, TAcesso Acesso, const TTratador& Tratador);
    TResposta Atender(TPedido& Pedido, TAcesso Acesso, const TTratador& Tratador);
    std::optional<TResposta> Identificar(TPedido& Pedido, TAcesso Acesso);
    std::optional<TResposta> Autenticar(TPedido& Pedido, TAcesso Acesso);
    TResposta ComIdempotencia(TPedido& Pedido, const TTratador& Tratador);
    void Escrever(const httplib::Request& Req, const TResposta& Resposta, httplib::Response& Res);

    httplib::Server& FServidor;
    TAmbiente& FAmbiente;
};
