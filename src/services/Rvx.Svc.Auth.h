#pragma once
// Sign-in, resume, password and company-switch calls under "/auth/". Blocking:
// screens run them through TAsync::Run; Sair and PedirRetomada are short and
// called directly by the main window.

#include <QString>
#include <vector>

#include "Rvx.Json.h"
#include "Rvx.Svc.Resultado.h"

struct TResultadoLogin {
    bool Ok = false;
    QString Mensagem;
    bool Suporte = false;
};

struct TResultadoEsqueci {
    bool Ok = false;
    QString Mensagem;
    QString Email;
    int ValidadeMin = 0;
};

struct TEmpresaSuporte {
    int Id = 0;
    QString Nome;
    QString Cnpj;
    QString Cidade;
    QString Status;
};

struct TResultadoSuporteEmpresas : TResultadoBase {
    int Atual = 0;
    std::vector<TEmpresaSuporte> Empresas;
};

class TAuthService {
public:
    static TResultadoLogin Entrar(const QString& login, const QString& senha);
    static TResultadoLogin Retomar(const QString& codigo);
    static QString PedirRetomada();
    static TResultadoSuporteEmpresas SuporteEmpresas();
    static TResultadoLogin SuporteTrocar(int empresaId);
    static TResultadoLogin TrocarSenha(const QString& atual, const QString& nova);
    static void Sair();
    static TResultadoEsqueci PedirCodigo(const QString& login);
    static TResultadoLogin Redefinir(const QString& login, const QString& codigo, const QString& nova);

    // Replaces the session with a session reply's "data"; true when an access token came.
    static bool LerSessao(const TJson* dados);
};
