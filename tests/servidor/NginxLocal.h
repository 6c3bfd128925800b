#pragma once
// nginx in front of two local instances, configured as deployed: deploy/nginx/tarvola.conf made
// runnable on loopback by scripts/nginx-local.sh, TLS on a free port with the given certificate.
// It runs in the foreground as a child of the test, and is stopped and its folder removed on
// destruction, whatever the test did. No dependency besides the C++ library.
#include <sys/types.h>

#include <string>

class TNginxLocal {
public:
    TNginxLocal();
    ~TNginxLocal();
    TNginxLocal(const TNginxLocal&) = delete;
    TNginxLocal& operator=(const TNginxLocal&) = delete;

    // The nginx program on this machine; empty when it is not installed.
    static std::string Executavel();

    // Balances over the instances on these loopback ports; false (with Erro filled) when nginx
    // could not be configured or did not start listening.
    bool Iniciar(int porta1, int porta2, const std::string& certificado, const std::string& chave, std::string& erro);

    // The TLS port clients connect to.
    int Porta() const { return FPorta; }
    // Its own folder: configuration, logs and temporary files.
    const std::string& Pasta() const { return FPasta; }
    // nginx's error log, for the message of a failing test.
    std::string Registro() const;

private:
    bool Configurar(
        int porta1, int porta2, const std::string& certificado, const std::string& chave, std::string& erro);
    bool EsperarPorta();
    void Parar();
    std::string FPasta;
    int FPorta = 0;
    pid_t FPid = -1;
};
