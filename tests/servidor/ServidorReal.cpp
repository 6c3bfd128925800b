/*
 * Drives the built server program as a child process for tests. Each sub-command and the
 * long-running `servir` are launched through posix_spawn with stdout on a pipe, and the class
 * reads back what they print. Iniciar runs its steps in order: optional company creation, whose
 * printed key, login and provisional password are kept, then a setting of the look-up URL, then
 * Servir. Every launch gets the same database options. Servir learns the port from the server's
 * first output line and, without TLS, polls the ping route until the schema reports ready; FPid
 * links Servir, Derrubar, Reiniciar and the destructor.
 */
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
std::string Pingar(int porta)
{
    const int conexao = ::socket(AF_INET, SOCK_STREAM, 0);
    if (conexao < 0)
        return {};
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string resposta;
    if (connect(conexao, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0) {
        // HTTP/1.0 makes the server close the connection after its reply, which is what ends the
        // recv loop below; a refused connection or a short send just yields an empty or partial
        // string.
        const std::string pedido = "GET /api/v1/ping HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE in the test process.
        if (send(conexao, pedido.data(), pedido.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(pedido.size())) {
            char bloco[1024];
            for (ssize_t lidos; (lidos = recv(conexao, bloco, sizeof bloco, 0)) > 0;)
                resposta.append(bloco, static_cast<size_t>(lidos));
        }
    }
    close(conexao);
    return resposta;
}

// The server listens before its schema migrations end and answers 503 meanwhile; tests start
// once "/ping" says the schema is ready.
bool EsperarSchema(int porta)
{
    // Gives up after 30 s; since each failed try sleeps 20 ms, that is at most about 1500
    // attempts.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limite) {
        // A plain substring match on the raw reply, headers included, so a 503 body without that
        // text keeps the loop going.
        if (Pingar(porta).find("\"schema\":\"ok\"") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
// Starts the program with its stdout on a pipe; returns the pid and the pipe's read end.
pid_t Lancar(const std::vector<std::string>& args, int& leitura)
{
    // The parent keeps cano[0]; in the child cano[1] becomes stdout and the read end is closed, so
    // the child does not hold it.
    int cano[2];
    if (pipe(cano) != 0)
        return -1;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, cano[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, cano[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn, unlike posix_spawnp, takes argv[0] as a path and does not search PATH, so the
    // executable must be named by its path.
    if (posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&acoes);
    // Closing the parent's write end is what lets a reader see EOF once the child closes its
    // stdout; otherwise a read to EOF would never end.
    close(cano[1]);
    leitura = cano[0];
    return pid;
}

std::string LerLinha(FILE* fluxo)
{
    std::string linha;
    // Stops at a newline or EOF and drops the newline; EOF on an empty stream gives an empty
    // string.
    for (int c = fgetc(fluxo); c != EOF && c != '\n'; c = fgetc(fluxo))
        linha += static_cast<char>(c);
    return linha;
}

std::string Depois(const std::string& texto, const std::string& prefixo)
{
    std::istringstream linhas(texto);
    // rfind(prefixo, 0) only matches at position 0, a starts-with test: "Login: admin" with prefix
    // "Login: " gives "admin". The first matching line wins, and no match gives an empty string.
    for (std::string l; std::getline(linhas, l);)
        if (l.rfind(prefixo, 0) == 0)
            return l.substr(prefixo.size());
    return {};
}
} // namespace

TServidorReal::TServidorReal()
{
    char modelo[] = "/tmp/tarvola-servidor-real-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place; on failure FPasta stays empty, and Iniciar reports
    // that before launching anything.
    if (mkdtemp(modelo))
        FPasta = modelo;
    FBanco = FPasta + "/tarvola.db";
    FPastaDoBanco = FPasta;
}

TServidorReal::~TServidorReal()
{
    if (FPid > 0) {
        // SIGTERM followed by a blocking waitpid, so the folder is removed only after the server
        // has exited; the error_code overload of remove_all does not throw.
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    std::error_code ignorado;
    if (!FPasta.empty())
        std::filesystem::remove_all(FPasta, ignorado);
}

void TServidorReal::UsarBanco(const std::string& endereco)
{
    FBanco = endereco;
}

void TServidorReal::ServirOBancoDe(const TServidorReal& primeira)
{
    // Copying the credentials makes Chave, Login and SenhaProvisoria of this instance match the
    // first; FCriarEmpresa false makes Iniciar skip company creation.
    FBanco = primeira.FBanco;
    FPastaDoBanco = primeira.FPastaDoBanco;
    FChave = primeira.FChave;
    FLogin = primeira.FLogin;
    FSenha = primeira.FSenha;
    FCriarEmpresa = false;
}

std::vector<std::string> TServidorReal::OpcoesDoBanco() const
{
    // On PostgreSQL the secrets' key lives in --pasta (the current directory otherwise); a SQLite
    // file keeps it beside itself and the option changes nothing.
    return {"--banco", FBanco, "--pasta", FPastaDoBanco};
}

void TServidorReal::UsarTls(const std::string& certificado, const std::string& chave)
{
    FCertificado = certificado;
    FChaveTls = chave;
}

std::string TServidorReal::UrlBase() const
{
    return (FCertificado.empty() ? "http" : "https") + std::string("://127.0.0.1:") + std::to_string(FPorta)
        + "/api/v1";
}

int TServidorReal::Comando(std::vector<std::string> args, std::string& saida) const
{
    // args is taken by value, so prepending the executable and appending the database options
    // leaves the caller's vector alone.
    args.insert(args.begin(), TARVOLA_SERVIDOR_EXE);
    const auto banco = OpcoesDoBanco();
    args.insert(args.end(), banco.begin(), banco.end());
    int leitura = -1;
    const pid_t pid = Lancar(args, leitura);
    if (pid < 0)
        return -1;
    saida.clear();
    FILE* fluxo = fdopen(leitura, "r");
    // All output is read to EOF before waitpid, so a child that prints more than the pipe holds is
    // never left blocked on a full pipe.
    for (int c = fgetc(fluxo); c != EOF; c = fgetc(fluxo))
        saida += static_cast<char>(c);
    fclose(fluxo);
    int estado = 0;
    waitpid(pid, &estado, 0);
    // -1 covers both a spawn failure and a child ended by a signal.
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

bool TServidorReal::Iniciar(std::string& erro)
{
    if (FPasta.empty()) {
        erro = "não foi possível criar a pasta temporária";
        return false;
    }
    // The company has to exist before serving so its key and credentials are known; a second
    // instance over the same database skips this.
    if (FCriarEmpresa && !CriarEmpresa(erro))
        return false;
    // Nothing in tests reaches the internet: the registry look-ups go to a local port nobody listens on.
    std::string saida;
    if (Comando({"ajustar", "consulta_url", "http://127.0.0.1:1/api"}, saida) != 0) {
        erro = "ajustar consulta_url falhou: " + saida;
        return false;
    }
    return Servir(erro);
}

bool TServidorReal::CriarEmpresa(std::string& erro)
{
    std::string saida;
    const int codigo = Comando({"criar-empresa", "--nome", "Estacionamento Teste", "--cnpj", "12345678000199",
                                   "--email", "contato@teste.com.br", "--login", "admin"},
        saida);
    FChave = Depois(saida, "Chave da empresa: ");
    FLogin = Depois(saida, "Login: ");
    FSenha = Depois(saida, "Senha provisória: ");
    // Only the exit code, key and password are checked; an empty Login does not fail.
    if (codigo != 0 || FChave.empty() || FSenha.empty()) {
        erro = "criar-empresa falhou (código " + std::to_string(codigo) + "): " + saida;
        return false;
    }
    return true;
}

void TServidorReal::Derrubar()
{
    if (FPid <= 0)
        return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    // Resetting FPid keeps the destructor from signalling a child that is already reaped.
    FPid = -1;
}

bool TServidorReal::Reiniciar(std::string& erro)
{
    Derrubar();
    return Servir(erro);
}

bool TServidorReal::Servir(std::string& erro)
{
    int leitura = -1;
    // The first start takes any free port; a restart comes back on the same one.
    std::vector<std::string> args{TARVOLA_SERVIDOR_EXE, "servir", "--porta", std::to_string(FPorta)};
    const auto banco = OpcoesDoBanco();
    args.insert(args.end(), banco.begin(), banco.end());
    if (!FCertificado.empty())
        args.insert(args.end(), {"--certificado", FCertificado, "--chave", FChaveTls});
    FPid = Lancar(args, leitura);
    if (FPid < 0) {
        erro = "não foi possível iniciar o servidor";
        return false;
    }
    // The first line tells the port; the pipe then stays open until the server ends.
    FILE* fluxo = fdopen(leitura, "r");
    // Blocks until the server prints its first line or closes stdout.
    const std::string linha = LerLinha(fluxo);
    const auto doisPontos = linha.rfind(':');
    const auto barra = linha.find("/api/v1");
    if (doisPontos == std::string::npos || barra == std::string::npos) {
        erro = "o servidor não informou a porta: " + linha;
        fclose(fluxo);
        return false;
    }
    FPorta = std::atoi(linha.substr(doisPontos + 1, barra - doisPontos - 1).c_str());
    fclose(fluxo);
    // With TLS the plain-HTTP ping cannot be used, so only a positive port is required and the
    // caller waits for the schema.
    if (FPorta <= 0 || (FCertificado.empty() && !EsperarSchema(FPorta))) {
        erro = "o servidor não ficou pronto: " + linha;
        return false;
    }
    return true;
}
