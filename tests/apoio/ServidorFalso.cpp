#include "ServidorFalso.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Rvx.Config.h"

namespace {

constexpr char Prefixo[] = "/api/v1";
constexpr int EsperaLeituraMs = 5000;

bool MesmoNome(const std::string& A, const std::string& B)
{
    return A.size() == B.size()
        && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return std::tolower(X) == std::tolower(Y); });
}

std::string Aparado(const std::string& Texto)
{
    const size_t Inicio = Texto.find_first_not_of(" \t");
    if (Inicio == std::string::npos)
        return "";
    return Texto.substr(Inicio, Texto.find_last_not_of(" \t\r") - Inicio + 1);
}

// Socket stream that keeps every byte it reads, so the request can be
// recorded exactly as it came over the wire (header order included).
class TFluxoGravado : public httplib::Stream {
public:
    explicit TFluxoGravado(int Socket)
        : FSocket(Socket)
    {
    }

    bool is_readable() const override
    {
        pollfd Espera{FSocket, POLLIN, 0};
        return poll(&Espera, 1, EsperaLeituraMs) > 0;
    }
    bool is_writable() const override { return true; }
    ssize_t read(char* Destino, size_t Tamanho) override
    {
        if (!is_readable())
            return -1;
        const ssize_t Lidos = recv(FSocket, Destino, Tamanho, 0);
        if (Lidos > 0)
            FBruto.append(Destino, static_cast<size_t>(Lidos));
        return Lidos;
    }
    ssize_t write(const char* Origem, size_t Tamanho) override { return send(FSocket, Origem, Tamanho, MSG_NOSIGNAL); }
    void get_remote_ip_and_port(std::string& Ip, int& Porta) const override { Endereco(&getpeername, Ip, Porta); }
    void get_local_ip_and_port(std::string& Ip, int& Porta) const override { Endereco(&getsockname, Ip, Porta); }
    socket_t socket() const override { return FSocket; }

    const std::string& Bruto() const { return FBruto; }

private:
    void Endereco(int (*Consultar)(int, sockaddr*, socklen_t*), std::string& Ip, int& Porta) const
    {
        sockaddr_in Local{};
        socklen_t Tamanho = sizeof Local;
        Consultar(FSocket, reinterpret_cast<sockaddr*>(&Local), &Tamanho);
        char Texto[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &Local.sin_addr, Texto, sizeof Texto);
        Ip = Texto;
        Porta = ntohs(Local.sin_port);
    }

    int FSocket;
    std::string FBruto;
};

thread_local TFluxoGravado* FluxoAtual = nullptr;

// One request per connection, read through the recording stream.
class TServidorGravador : public httplib::Server {
private:
    bool process_and_close_socket(socket_t Socket) override
    {
        TFluxoGravado Fluxo(Socket);
        FluxoAtual = &Fluxo;
        bool Fechada = false;
        const bool Ok = process_request(Fluxo, /*close_connection=*/true, Fechada, {});
        FluxoAtual = nullptr;
        shutdown(Socket, SHUT_RDWR);
        close(Socket);
        return Ok;
    }
};

TRequisicaoFalsa LerRequisicao(const std::string& Bruto, const std::string& Corpo)
{
    TRequisicaoFalsa Requisicao;
    const std::string Cabeca = Bruto.substr(0, Bruto.find("\r\n\r\n"));
    size_t Inicio = 0;
    bool PrimeiraLinha = true;
    while (Inicio <= Cabeca.size()) {
        size_t Fim = Cabeca.find("\r\n", Inicio);
        if (Fim == std::string::npos)
            Fim = Cabeca.size();
        const std::string Linha = Cabeca.substr(Inicio, Fim - Inicio);
        Inicio = Fim + 2;
        if (PrimeiraLinha) {
            PrimeiraLinha = false;
            const size_t Espaco1 = Linha.find(' ');
            const size_t Espaco2 = Linha.rfind(' ');
            Requisicao.Metodo = Linha.substr(0, Espaco1);
            std::string Alvo = Linha.substr(Espaco1 + 1, Espaco2 - Espaco1 - 1);
            const size_t Interrogacao = Alvo.find('?');
            if (Interrogacao != std::string::npos) {
                Requisicao.Consulta = Alvo.substr(Interrogacao + 1);
                Alvo.resize(Interrogacao);
            }
            if (Alvo.rfind(Prefixo, 0) == 0)
                Alvo.erase(0, sizeof Prefixo - 1);
            Requisicao.Caminho = Alvo;
            continue;
        }
        const size_t DoisPontos = Linha.find(':');
        if (DoisPontos == std::string::npos)
            continue;
        Requisicao.Cabecalhos.emplace_back(Linha.substr(0, DoisPontos), Aparado(Linha.substr(DoisPontos + 1)));
    }
    Requisicao.Corpo = Corpo;
    return Requisicao;
}

} // namespace

class TServidorFalso::TImpl {
public:
    TImpl()
    {
        const auto Atender
            = [this](const httplib::Request& Pedido, httplib::Response& Resposta) { Responder(Pedido, Resposta); };
        FServidor.Get(".*", Atender);
        FServidor.Post(".*", Atender);
        FServidor.Put(".*", Atender);
        FServidor.Patch(".*", Atender);
        FServidor.Delete(".*", Atender);
        FPorta = FServidor.bind_to_any_port("127.0.0.1");
        FLaco = std::thread([this] { FServidor.listen_after_bind(); });
        // stop() is a no-op until the loop runs; a server destroyed before that would never end.
        while (!FServidor.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TImpl()
    {
        {
            std::lock_guard Guarda(FTrava);
            FParando = true;
        }
        FAcordar.notify_all();
        FServidor.stop();
        FLaco.join();
    }

    int Porta() const { return FPorta; }

    void Roteirizar(const std::string& Metodo, const std::string& Caminho, TRespostaFalsa Resposta)
    {
        std::lock_guard Guarda(FTrava);
        FRoteiro[Metodo + " " + Caminho].push_back(std::move(Resposta));
    }

    void DefinirPadrao(TRespostaFalsa Resposta)
    {
        std::lock_guard Guarda(FTrava);
        FPadrao = std::move(Resposta);
    }

    std::vector<TRequisicaoFalsa> Gravadas() const
    {
        std::lock_guard Guarda(FTrava);
        return FGravadas;
    }

private:
    void Responder(const httplib::Request& Pedido, httplib::Response& Resposta)
    {
        TRequisicaoFalsa Gravada = LerRequisicao(FluxoAtual ? FluxoAtual->Bruto() : std::string(), Pedido.body);
        TRespostaFalsa Roteiro = ProximaResposta(Gravada.Metodo + " " + Gravada.Caminho);
        {
            std::lock_guard Guarda(FTrava);
            FGravadas.push_back(std::move(Gravada));
        }
        if (Roteiro.Atraso.count() > 0) {
            std::unique_lock Guarda(FTrava);
            FAcordar.wait_for(Guarda, Roteiro.Atraso, [this] { return FParando; });
        }
        if (Roteiro.Derrubar && FluxoAtual) {
            shutdown(FluxoAtual->socket(), SHUT_RDWR);
            return;
        }
        Resposta.status = Roteiro.Status;
        Resposta.set_content(Roteiro.Corpo, Roteiro.TipoConteudo.c_str());
    }

    TRespostaFalsa ProximaResposta(const std::string& Rota)
    {
        std::lock_guard Guarda(FTrava);
        const auto Fila = FRoteiro.find(Rota);
        if (Fila == FRoteiro.end() || Fila->second.empty())
            return FPadrao;
        TRespostaFalsa Resposta = Fila->second.front();
        if (Fila->second.size() > 1)
            Fila->second.pop_front();
        return Resposta;
    }

    TServidorGravador FServidor;
    std::thread FLaco;
    int FPorta = 0;
    mutable std::mutex FTrava;
    std::condition_variable FAcordar;
    bool FParando = false;
    std::map<std::string, std::deque<TRespostaFalsa>> FRoteiro;
    TRespostaFalsa FPadrao{404, EnvelopeErro("nao_encontrado", "Rota sem roteiro no servidor falso.")};
    std::vector<TRequisicaoFalsa> FGravadas;
};

std::string TRequisicaoFalsa::Cabecalho(const std::string& Nome) const
{
    for (const auto& [Chave, Valor] : Cabecalhos)
        if (MesmoNome(Chave, Nome))
            return Valor;
    return "";
}

bool TRequisicaoFalsa::TemCabecalho(const std::string& Nome) const
{
    for (const auto& Par : Cabecalhos)
        if (MesmoNome(Par.first, Nome))
            return true;
    return false;
}

std::vector<std::string> TRequisicaoFalsa::NomesCabecalhos() const
{
    std::vector<std::string> Nomes;
    for (const auto& Par : Cabecalhos)
        Nomes.push_back(Par.first);
    return Nomes;
}

TServidorFalso::TServidorFalso()
    : FImpl(std::make_unique<TImpl>())
{
}

TServidorFalso::~TServidorFalso() = default;

std::string TServidorFalso::UrlBase() const
{
    return "http://127.0.0.1:" + std::to_string(FImpl->Porta()) + Prefixo;
}

void TServidorFalso::Roteirizar(const std::string& Metodo, const std::string& Caminho, TRespostaFalsa Resposta)
{
    FImpl->Roteirizar(Metodo, Caminho, std::move(Resposta));
}

void TServidorFalso::DefinirRespostaPadrao(TRespostaFalsa Resposta)
{
    FImpl->DefinirPadrao(std::move(Resposta));
}

std::vector<TRequisicaoFalsa> TServidorFalso::Requisicoes() const
{
    return FImpl->Gravadas();
}

std::vector<TRequisicaoFalsa> TServidorFalso::Requisicoes(const std::string& Metodo, const std::string& Caminho) const
{
    std::vector<TRequisicaoFalsa> Filtradas;
    for (auto& Requisicao : FImpl->Gravadas())
        if (Requisicao.Metodo == Metodo && Requisicao.Caminho == Caminho)
            Filtradas.push_back(std::move(Requisicao));
    return Filtradas;
}

void ApontarClientePara(const TServidorFalso& Servidor)
{
    DefinirUrlBase(Servidor.UrlBase());
}

std::string EnvelopeOk(const std::string& DadosJson)
{
    return R"({"ok":true,"data":)" + DadosJson + "}";
}

std::string EnvelopeErro(const std::string& Codigo, const std::string& Mensagem)
{
    return nlohmann::json{{"ok", false}, {"erro", {{"codigo", Codigo}, {"mensagem", Mensagem}}}}.dump();
}
