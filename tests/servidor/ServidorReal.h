#pragma once
// Starts the built tarvola-servidor as a child process on a free port with a
// temporary database holding one company; stops it and removes the data on
// destruction. No dependency besides the C++ library, so any test can use it.
// The database is a SQLite file in its folder unless the test names another
// (a PostgreSQL URL); a second instance can serve the first one's database.
#include <sys/types.h>

#include <string>
#include <vector>

class TServidorReal {
public:
    TServidorReal();
    ~TServidorReal();
    TServidorReal(const TServidorReal&) = delete;
    TServidorReal& operator=(const TServidorReal&) = delete;

    // Serves this database (a SQLite path or a postgresql:// URL) instead of the file in Pasta();
    // before Iniciar.
    void UsarBanco(const std::string& endereco);
    // Serves the database and company of `primeira` (same key and login, no new company), as a
    // second instance beside it; before Iniciar. Its side files (the secrets' key) stay in the first
    // one's folder, so `primeira` must outlive this one.
    void ServirOBancoDe(const TServidorReal& primeira);

    // Serves HTTPS with these PEM files; before Iniciar. This helper speaks no TLS, so it only
    // waits for the port: the caller waits for the schema through its own client.
    void UsarTls(const std::string& certificado, const std::string& chave);

    // False (with Erro filled) when the server could not be prepared or started.
    bool Iniciar(std::string& erro);
    // Kills the server as a crash would (SIGKILL), leaving its database as it is.
    void Derrubar();
    // Serves the same database again after Derrubar, on the same port (as the service manager
    // brings an instance back behind the proxy).
    bool Reiniciar(std::string& erro);

    int Porta() const { return FPorta; }
    // "http://127.0.0.1:<porta>/api/v1", https with TLS
    std::string UrlBase() const;
    const std::string& Chave() const { return FChave; }
    const std::string& Login() const { return FLogin; }
    const std::string& SenhaProvisoria() const { return FSenha; }
    const std::string& Pasta() const { return FPasta; }

    // Runs a sub-command of the server program on this server's database (as an operator
    // would, beside the running server); its exit code, with what it printed in Saida.
    int Comando(std::vector<std::string> args, std::string& saida) const;

private:
    bool CriarEmpresa(std::string& erro);
    bool Servir(std::string& erro);
    // What every command gets to find the database and its side files.
    std::vector<std::string> OpcoesDoBanco() const;
    std::string FPasta, FChave, FLogin, FSenha;
    std::string FBanco, FPastaDoBanco;
    bool FCriarEmpresa = true;
    std::string FCertificado, FChaveTls;
    int FPorta = 0;
    pid_t FPid = -1;
};
