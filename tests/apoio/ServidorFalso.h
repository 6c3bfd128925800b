#pragma once

// Scripted HTTP server on 127.0.0.1 (random port, own threads) for tests of the
// client, its services and screens. It records every request and answers from
// a script.
//
//   TServidorFalso Servidor;
//   ApontarClientePara(Servidor);                       // TApi now talks to it
//   Servidor.Roteirizar("GET", "/patio", {401, EnvelopeErro("token", "Expirado")});
//   Servidor.Roteirizar("GET", "/patio", {200, EnvelopeOk("[]")});
//   ... call the code under test ...
//   auto Pedidos = Servidor.Requisicoes("GET", "/patio");
//   EXPECT_EQ(Pedidos.at(0).Cabecalho("Authorization"), "Bearer abc");
//
// Routes are the client's paths: what follows "/api/v1", without the query.
// The answers scripted for one route are served in order and the last one keeps
// being served. Routes without a script get the default answer (404 with a
// failure envelope unless DefinirRespostaPadrao changed it).

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TRespostaFalsa {
    int Status = 200;
    std::string Corpo;
    std::chrono::milliseconds Atraso{0}; // wait before answering
    bool Derrubar = false; // close the connection without any answer
    std::string TipoConteudo = "application/json";
    size_t CortarApos = 0; // > 0: announce the whole body (or the asked range), stop at this offset, close
};

struct TRequisicaoFalsa {
    std::string Metodo;
    std::string Caminho; // route below "/api/v1"
    std::string Consulta; // raw text after "?", empty when none
    std::vector<std::pair<std::string, std::string>> Cabecalhos; // as sent, in order
    std::string Corpo; // raw bytes as sent

    // Value of the first header with that name (any case); empty when missing.
    std::string Cabecalho(const std::string& nome) const;
    bool TemCabecalho(const std::string& nome) const;
    std::vector<std::string> NomesCabecalhos() const;
};

class TServidorFalso {
public:
    TServidorFalso();
    ~TServidorFalso();
    TServidorFalso(const TServidorFalso&) = delete;
    TServidorFalso& operator=(const TServidorFalso&) = delete;

    // "http://127.0.0.1:<port>/api/v1"
    std::string UrlBase() const;

    void Roteirizar(const std::string& metodo, const std::string& caminho, TRespostaFalsa resposta);
    void DefinirRespostaPadrao(TRespostaFalsa resposta);

    std::vector<TRequisicaoFalsa> Requisicoes() const;
    std::vector<TRequisicaoFalsa> Requisicoes(const std::string& metodo, const std::string& caminho) const;

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Makes TApi send every request to this server.
void ApontarClientePara(const TServidorFalso& servidor);

// Reply bodies in the server's envelope. DadosJson is JSON text ("{...}" or "[...]").
std::string EnvelopeOk(const std::string& dadosJson = "{}");
std::string EnvelopeErro(const std::string& codigo, const std::string& mensagem);
