// The server as any caller meets it: one raw HTTP exchange per input, through the request
// parsing, the connection limits, the JSON body reading and every route's field checks.
// "@CHAVE@" and "@TOKEN@" in the input become a real company key and an administrator's
// token, so that signed-in routes are reached too. No input may make the server fail (5xx).
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "BancoPixHttp.h"
#include "BancoSqlite.h"
#include "Contas.h"
#include "Servidor.h"

namespace {
class TRelogioParado : public IRelogio {
public:
    int64_t Agora() const override { return 1'800'000'000; } // tokens never expire during a run
};

struct TAlvo {
    int Porta = 0;
    std::string Chave, Token;
};

void Falhar(const char* Motivo)
{
    std::fprintf(stderr, "%s\n", Motivo);
    std::abort();
}

TAlvo IniciarServidor()
{
    IniciarCripto();
    char Modelo[] = "/tmp/tarvola-fuzz-XXXXXX";
    const std::string Pasta = mkdtemp(Modelo);
    // Kept for the whole run: the process ends without tearing the server down.
    static TRelogioParado Relogio;
    static TSenhas Senhas{TCustoSenha::Minimo()};
    static TCofre Cofre{std::vector<unsigned char>(32, 7)};
    static TBancoSqlite Banco(Pasta + "/f.db");
    Banco.Migrar();
    static TBancoPixHttp BancoPix;
    static TAmbiente Ambiente{Banco, Relogio, Senhas, Cofre, BancoPix, {}, Pasta + "/versoes"};
    Ambiente.SchemaPronto = true;
    static TServidor Servidor(Ambiente);

    TAlvo Alvo;
    Alvo.Porta = Servidor.Ligar("127.0.0.1", 0);
    std::thread([] { Servidor.Ouvir(); }).detach();

    std::string Erro;
    const auto Conta
        = CriarEmpresa(Banco, Senhas, TNovaEmpresa{"alfa", "12345678000199", "a@alfa.com.br", "dono"}, Erro);
    if (!Conta)
        Falhar(Erro.c_str());
    TUsuario Admin;
    Admin.EmpresaId = Conta->EmpresaId;
    Admin.Login = Admin.Nome = "fuzz";
    Admin.Perfil = "admin";
    Admin.DeveTrocarSenha = false;
    Admin.SenhaHash = Senhas.Hash("senha-do-fuzz");
    Banco.Usuarios().Criar(Admin);
    Alvo.Chave = Conta->Chave;

    httplib::Client Cliente("127.0.0.1", Alvo.Porta);
    const auto Login = Cliente.Post("/api/v1/auth/login", {{"X-App-Key", Alvo.Chave}, {"X-Estacao", "FUZZ"}},
        R"({"login": "fuzz", "senha": "senha-do-fuzz"})", "application/json");
    if (!Login || Login->status != 200)
        Falhar("login do fuzz recusado");
    Alvo.Token = nlohmann::json::parse(Login->body)["data"]["access_token"];
    return Alvo;
}

void Substituir(std::string& Texto, const std::string& De, const std::string& Para)
{
    for (auto P = Texto.find(De); P != std::string::npos; P = Texto.find(De, P + Para.size()))
        Texto.replace(P, De.size(), Para);
}

// A connect that libFuzzer's timer interrupted goes on by itself: wait for its outcome.
bool ConexaoConcluida(int Socket)
{
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    for (;;) {
        const auto Falta
            = std::chrono::duration_cast<std::chrono::milliseconds>(Limite - std::chrono::steady_clock::now()).count();
        pollfd Alvo{Socket, POLLOUT, 0};
        const int Pronto = Falta > 0 ? ::poll(&Alvo, 1, static_cast<int>(Falta)) : 0;
        if (Pronto < 0 && errno == EINTR)
            continue;
        int Erro = 0;
        socklen_t TamanhoErro = sizeof(Erro);
        return Pronto > 0 && ::getsockopt(Socket, SOL_SOCKET, SO_ERROR, &Erro, &TamanhoErro) == 0 && Erro == 0;
    }
}

// Sends the request, ends the sending side and returns all the server wrote before closing.
std::string Conversar(int Porta, const std::string& Pedido)
{
    const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Endereco{};
    Endereco.sin_family = AF_INET;
    Endereco.sin_port = htons(static_cast<uint16_t>(Porta));
    Endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(Socket, reinterpret_cast<sockaddr*>(&Endereco), sizeof(Endereco)) != 0
        && !(errno == EINTR && ConexaoConcluida(Socket)))
        Falhar((std::string("servidor fora do ar: ") + std::strerror(errno)).c_str());
    // libFuzzer's timer interrupts system calls: EINTR is no answer.
    for (size_t Enviados = 0; Enviados < Pedido.size();) {
        const auto N = ::send(Socket, Pedido.data() + Enviados, Pedido.size() - Enviados, MSG_NOSIGNAL);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            break; // the server may close on a bad head before taking it all
        Enviados += static_cast<size_t>(N);
    }
    ::shutdown(Socket, SHUT_WR);
    std::string Resposta;
    char Bloco[16 * 1024];
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    for (;;) {
        const auto Falta
            = std::chrono::duration_cast<std::chrono::milliseconds>(Limite - std::chrono::steady_clock::now()).count();
        pollfd Alvo{Socket, POLLIN, 0};
        const int Pronto = Falta > 0 ? ::poll(&Alvo, 1, static_cast<int>(Falta)) : 0;
        if (Pronto < 0 && errno == EINTR)
            continue;
        if (Pronto <= 0)
            Falhar("o servidor não respondeu nem fechou a conexão");
        const auto N = ::recv(Socket, Bloco, sizeof(Bloco), 0);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            break;
        Resposta.append(Bloco, static_cast<size_t>(N));
    }
    ::close(Socket);
    return Resposta;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho)
{
    static const TAlvo Alvo = IniciarServidor();
    std::string Pedido(reinterpret_cast<const char*>(Dados), Tamanho);
    Substituir(Pedido, "@CHAVE@", Alvo.Chave);
    Substituir(Pedido, "@TOKEN@", Alvo.Token);
    const std::string Resposta = Conversar(Alvo.Porta, Pedido);
    // Status lines open the reply and follow each earlier answer; none may be a server failure.
    for (size_t P = 0; P != std::string::npos;) {
        if (Resposta.compare(P, 10, "HTTP/1.1 5") == 0)
            Falhar(Resposta.substr(P, 300).c_str());
        P = Resposta.find("\r\nHTTP/1.1 ", P + 1);
        if (P != std::string::npos)
            P += 2;
    }
    return 0;
}
