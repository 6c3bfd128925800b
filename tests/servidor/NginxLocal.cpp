#include "NginxLocal.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;

// Starts a program with its output (stdout and stderr) appended to `registro`; the pid, -1 on failure.
pid_t Lancar(const std::vector<std::string>& args, const std::string& registro)
{
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, registro.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&acoes);
    return pid;
}

// A loopback port nobody listens on right now (the kernel's choice for a socket closed at once).
int PortaLivre()
{
    const int conexao = ::socket(AF_INET, SOCK_STREAM, 0);
    if (conexao < 0)
        return 0;
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    int porta = 0;
    if (bind(conexao, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0
        && getsockname(conexao, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
        porta = ntohs(endereco.sin_port);
    close(conexao);
    return porta;
}

bool Conecta(int porta)
{
    const int conexao = ::socket(AF_INET, SOCK_STREAM, 0);
    if (conexao < 0)
        return false;
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool conectou = connect(conexao, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
    close(conexao);
    return conectou;
}

std::string Ler(const fs::path& arquivo)
{
    std::ifstream entrada(arquivo);
    std::ostringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
}
} // namespace

TNginxLocal::TNginxLocal()
{
    char modelo[] = "/tmp/tarvola-nginx-XXXXXX";
    if (mkdtemp(modelo))
        FPasta = modelo;
}

TNginxLocal::~TNginxLocal()
{
    Parar();
    std::error_code ignorado;
    if (!FPasta.empty())
        fs::remove_all(FPasta, ignorado);
}

void TNginxLocal::Parar()
{
    if (FPid <= 0)
        return;
    // SIGTERM is nginx's fast shutdown: the master stops its workers and waits for them.
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
}

std::string TNginxLocal::Executavel()
{
    // Debian keeps it in sbin, which a user's PATH may lack.
    std::string pastas = "/usr/sbin:/usr/local/sbin";
    if (const char* caminho = std::getenv("PATH"))
        pastas = std::string(caminho) + ":" + pastas;
    std::istringstream lista(pastas);
    for (std::string pasta; std::getline(lista, pasta, ':');)
        if (!pasta.empty() && access((pasta + "/nginx").c_str(), X_OK) == 0)
            return pasta + "/nginx";
    return {};
}

std::string TNginxLocal::Registro() const
{
    return Ler(fs::path(FPasta) / "saida.log") + Ler(fs::path(FPasta) / "logs" / "error.log");
}

bool TNginxLocal::Configurar(
    int porta1, int porta2, const std::string& certificado, const std::string& chave, std::string& erro)
{
    const pid_t pid = Lancar({"/bin/bash", TARVOLA_RAIZ "/scripts/nginx-local.sh", FPasta, std::to_string(FPorta),
                                 std::to_string(porta1), std::to_string(porta2), certificado, chave},
        FPasta + "/saida.log");
    int estado = 0;
    if (pid < 0 || waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
        erro = "scripts/nginx-local.sh falhou: " + Registro();
        return false;
    }
    return true;
}

bool TNginxLocal::Iniciar(
    int porta1, int porta2, const std::string& certificado, const std::string& chave, std::string& erro)
{
    const std::string nginx = Executavel();
    if (FPasta.empty() || nginx.empty()) {
        erro = FPasta.empty() ? "não foi possível criar a pasta temporária" : "nginx não está instalado";
        return false;
    }
    // Run as root, nginx's workers take an unprivileged user that must reach its temporary files.
    chmod(FPasta.c_str(), 0755);
    // The free port is only free when asked: another program may take it before nginx does, and
    // then another port is tried.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        FPorta = PortaLivre();
        if (!Configurar(porta1, porta2, certificado, chave, erro))
            return false;
        FPid = Lancar({nginx, "-p", FPasta + "/", "-c", FPasta + "/nginx.conf", "-e", FPasta + "/logs/error.log", "-g",
                          "daemon off;"},
            FPasta + "/saida.log");
        if (FPid > 0 && EsperarPorta())
            return true;
        Parar();
    }
    erro = "o nginx não passou a atender: " + Registro();
    return false;
}

bool TNginxLocal::EsperarPorta()
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limite) {
        if (Conecta(FPorta))
            return true;
        // Ended already (a bad configuration, the port taken meanwhile): no use waiting.
        if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
