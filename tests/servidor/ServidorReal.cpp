#include "ServidorReal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

// One plain HTTP/1.0 GET of "/api/v1/ping" on loopback; the raw reply, empty without one.
std::string Pingar(int Porta)
{
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    if (Socket < 0)
        return {};
    sockaddr_in Endereco{};
    Endereco.sin_family = AF_INET;
    Endereco.sin_port = htons(static_cast<uint16_t>(Porta));
    Endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string Resposta;
    if (connect(Socket, reinterpret_cast<sockaddr*>(&Endereco), sizeof Endereco) == 0) {
        const std::string Pedido = "GET /api/v1/ping HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(Socket, Pedido.data(), Pedido.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(Pedido.size())) {
            char Bloco[1024];
            for (ssize_t Lidos; (Lidos = recv(Socket, Bloco, sizeof Bloco, 0)) > 0;)
                Resposta.append(Bloco, static_cast<size_t>(Lidos));
        }
    }
    close(Socket);
    return Resposta;
}

// The server listens before its schema migrations end and answers 503 meanwhile; tests start
// once "/ping" says the schema is ready.
bool EsperarSchema(int Porta)
{
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < Limite) {
        if (Pingar(Porta).find("\"schema\":\"ok\"") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
// Starts the program with its stdout on a pipe; returns the pid and the pipe's read end.
pid_t Lancar(const std::vector<std::string>& Args, int& Leitura)
{
    int Cano[2];
    if (pipe(Cano) != 0)
        return -1;
    posix_spawn_file_actions_t Acoes;
    posix_spawn_file_actions_init(&Acoes);
    posix_spawn_file_actions_adddup2(&Acoes, Cano[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Acoes, Cano[0]);
    std::vector<char*> Argv;
    for (const auto& A : Args)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    pid_t Pid = -1;
    if (posix_spawn(&Pid, Argv[0], &Acoes, nullptr, Argv.data(), environ) != 0)
        Pid = -1;
    posix_spawn_file_actions_destroy(&Acoes);
    close(Cano[1]);
    Leitura = Cano[0];
    return Pid;
}

std::string LerLinha(FILE* Fluxo)
{
    std::string Linha;
    for (int C = fgetc(Fluxo); C != EOF && C != '\n'; C = fgetc(Fluxo))
        Linha += static_cast<char>(C);
    return Linha;
}

std::string Depois(const std::string& Texto, const std::string& Prefixo)
{
    std::istringstream Linhas(Texto);
    for (std::string L; std::getline(Linhas, L);)
        if (L.rfind(Prefixo, 0) == 0)
            return L.substr(Prefixo.size());
    return {};
}
} // namespace

TServidorReal::TServidorReal()
{
    char Modelo[] = "/tmp/tarvola-servidor-real-XXXXXX";
    if (mkdtemp(Modelo))
        FPasta = Modelo;
}

TServidorReal::~TServidorReal()
{
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    std::error_code Ignorado;
    if (!FPasta.empty())
        std::filesystem::remove_all(FPasta, Ignorado);
}

std::string TServidorReal::UrlBase() const
{
    return "http://127.0.0.1:" + std::to_string(FPorta) + "/api/v1";
}

int TServidorReal::Comando(std::vector<std::string> Args, std::string& Saida) const
{
    Args.insert(Args.begin(), TARVOLA_SERVIDOR_EXE);
    Args.insert(Args.end(), {"--banco", FPasta + "/tarvola.db"});
    int Leitura = -1;
    const pid_t Pid = Lancar(Args, Leitura);
    if (Pid < 0)
        return -1;
    Saida.clear();
    FILE* Fluxo = fdopen(Leitura, "r");
    for (int C = fgetc(Fluxo); C != EOF; C = fgetc(Fluxo))
        Saida += static_cast<char>(C);
    fclose(Fluxo);
    int Estado = 0;
    waitpid(Pid, &Estado, 0);
    return WIFEXITED(Estado) ? WEXITSTATUS(Estado) : -1;
}

bool TServidorReal::Iniciar(std::string& Erro)
{
    if (FPasta.empty()) {
        Erro = "não foi possível criar a pasta temporária";
        return false;
    }
    const std::string Exe = TARVOLA_SERVIDOR_EXE;
    const std::string Banco = FPasta + "/tarvola.db";
    int Leitura = -1;
    const pid_t Criar = Lancar({Exe, "criar-empresa", "--banco", Banco, "--nome", "Estacionamento Teste", "--cnpj",
                                   "12345678000199", "--email", "contato@teste.com.br", "--login", "admin"},
        Leitura);
    if (Criar < 0) {
        Erro = "não foi possível executar " + Exe;
        return false;
    }
    std::string Saida;
    FILE* Fluxo = fdopen(Leitura, "r");
    for (int C = fgetc(Fluxo); C != EOF; C = fgetc(Fluxo))
        Saida += static_cast<char>(C);
    fclose(Fluxo);
    int Estado = 0;
    waitpid(Criar, &Estado, 0);
    FChave = Depois(Saida, "Chave da empresa: ");
    FLogin = Depois(Saida, "Login: ");
    FSenha = Depois(Saida, "Senha provisória: ");
    if (!WIFEXITED(Estado) || WEXITSTATUS(Estado) != 0 || FChave.empty() || FSenha.empty()) {
        Erro = "criar-empresa falhou: " + Saida;
        return false;
    }

    return Servir(Erro);
}

void TServidorReal::Derrubar()
{
    if (FPid <= 0)
        return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
}

bool TServidorReal::Reiniciar(std::string& Erro)
{
    Derrubar();
    return Servir(Erro);
}

bool TServidorReal::Servir(std::string& Erro)
{
    int Leitura = -1;
    FPid = Lancar({TARVOLA_SERVIDOR_EXE, "servir", "--banco", FPasta + "/tarvola.db", "--porta", "0"}, Leitura);
    if (FPid < 0) {
        Erro = "não foi possível iniciar o servidor";
        return false;
    }
    // The first line tells the port; the pipe then stays open until the server ends.
    FILE* Fluxo = fdopen(Leitura, "r");
    const std::string Linha = LerLinha(Fluxo);
    const auto DoisPontos = Linha.rfind(':');
    const auto Barra = Linha.find("/api/v1");
    if (DoisPontos == std::string::npos || Barra == std::string::npos) {
        Erro = "o servidor não informou a porta: " + Linha;
        fclose(Fluxo);
        return false;
    }
    FPorta = std::atoi(Linha.substr(DoisPontos + 1, Barra - DoisPontos - 1).c_str());
    fclose(Fluxo);
    if (FPorta <= 0 || !EsperarSchema(FPorta)) {
        Erro = "o servidor não ficou pronto: " + Linha;
        return false;
    }
    return true;
}
