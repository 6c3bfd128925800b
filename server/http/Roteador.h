#pragma once
// Registers routes with what every request goes through: company key, workstation,
// JSON body, token and rights, idempotent replay of POSTs, and the envelope.
#include <httplib.h>

#include <functional>
#include <optional>
#include <regex>
#include <vector>

#include "Ambiente.h"
#include "Resposta.h"

enum class TAcesso {
    Saude, // answers even while the database is down or migrating
    Livre, // no token needed
    SemChave, // no token, and the company key is left to the route (which only says whether it is valid)
    Sessao, // a signed-in user who has no pending password change
    SessaoPendente, // a signed-in user, even one who must still change the password
    Admin, // an administrator of the session's company
    Suporte, // a support user
};

struct TPedido {
    explicit TPedido(const httplib::Request& requisicao)
        : Req(requisicao)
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

    std::string Parametro(size_t indice) const { return Req.matches[indice].str(); }
    // The company the request acts on: the session's, else the key's.
    std::optional<int64_t> EmpresaId() const;
};

using TTratador = std::function<TResposta(TPedido&)>;

class TRoteador {
public:
    TRoteador(httplib::Server& servidor, TAmbiente& ambiente);
    void Get(const std::string& padrao, TAcesso acesso, TTratador tratador);
    void Post(const std::string& padrao, TAcesso acesso, TTratador tratador);
    void Put(const std::string& padrao, TAcesso acesso, TTratador tratador);
    void Delete(const std::string& padrao, TAcesso acesso, TTratador tratador);
    // A page for people (not the client): HTML, no key, no token; empty optional is a 404.
    void Pagina(const std::string& padrao, std::function<std::optional<std::string>(const httplib::Request&)> gerar);
    TAmbiente& Ambiente() { return FAmbiente; }
    // What the request's route would refuse from its head alone (the schema, the company key, the
    // token and its rights), before its body is read; nothing for a route that takes anyone.
    std::optional<TResposta> Admitir(const httplib::Request& cabecalho);

private:
    struct TRota {
        std::string Metodo;
        std::regex Padrao;
        TAcesso Acesso;
    };
    void Registrar(const std::string& metodo, const std::string& padrao, TAcesso acesso);
    // The checks that need only the head, in the order the reply names the first failure.
    std::optional<TResposta> Verificar(TPedido& pedido, TAcesso acesso);
    void Tratar(const httplib::Request& req, httplib::Response& res, TAcesso acesso, const TTratador& tratador);
    TResposta Atender(TPedido& pedido, TAcesso acesso, const TTratador& tratador);
    std::optional<TResposta> Identificar(TPedido& pedido, TAcesso acesso);
    std::optional<TResposta> Autenticar(TPedido& pedido, TAcesso acesso);
    std::optional<TResposta> LerCorpo(TPedido& pedido);
    std::optional<TResposta> LimitarSemSessao(const TPedido& pedido, TAcesso acesso);
    TResposta ComIdempotencia(TPedido& pedido, const TTratador& tratador);
    void Escrever(const httplib::Request& req, const TResposta& resposta, httplib::Response& res);

    httplib::Server& FServidor;
    TAmbiente& FAmbiente;
    std::vector<TRota> FRotas; // as the library tries them: by method, in registration order
};
