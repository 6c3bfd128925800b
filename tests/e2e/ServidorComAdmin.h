#pragma once
// A real tarvola-servidor for one test program: started once per suite, the
// client pointed at it, its administrator signed in with the provisional
// password already changed, and every weekday charging from the first minute
// (R$ 7,50 up to 30 minutes) so that an exit always has something to pay.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "Rvx.Config.h"
#include "Rvx.Http.h"
#include "Rvx.Json.h"
#include "Rvx.Programa.h"
#include "Rvx.Session.h"
#include "Rvx.Svc.Auth.h"
#include "ServidorReal.h"

inline constexpr double PrecoMeiaHora = 7.50;

// The administrator's password once the provisional one has been changed.
inline const QString SenhaDoAdmin = QStringLiteral("senha-definitiva");

inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

// The server keeps times in whole seconds and a stay of no time at all is free: a
// vehicle that is to pay stays in the yard for a second.
inline void DeixarNoPatio()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

// In preview mode a print job writes the receipt data it composed beside the program.
inline QString ArquivoDoUltimoComprovante()
{
    return QDir(QFileInfo(CaminhoPrograma()).absolutePath()).filePath(QStringLiteral("ultimo_comprovante.json"));
}

// That receipt data; null when there is none.
inline TJson LerUltimoComprovante()
{
    QFile arquivo(ArquivoDoUltimoComprovante());
    if (!arquivo.open(QIODevice::ReadOnly))
        return nullptr;
    return TJson::parse(arquivo.readAll().toStdString(), nullptr, false);
}

// Signs in the company's administrator, changing the provisional password on first use.
inline void EntrarComoAdmin(const TServidorReal& servidor)
{
    const QString login = QString::fromStdString(servidor.Login());
    const QString provisoria = QString::fromStdString(servidor.SenhaProvisoria());
    TResultadoLogin r = TAuthService::Entrar(login, SenhaDoAdmin);
    if (r.Ok)
        return;
    r = TAuthService::Entrar(login, provisoria);
    ASSERT_TRUE(r.Ok) << r.Mensagem.toStdString();
    ASSERT_TRUE(Sessao().DeveTrocarSenha);
    const TResultadoLogin troca = TAuthService::TrocarSenha(provisoria, SenhaDoAdmin);
    ASSERT_TRUE(troca.Ok) << troca.Mensagem.toStdString();
    EXPECT_FALSE(Sessao().DeveTrocarSenha);
}

// A fresh company charges nothing; a short stay costs the half-hour price on every weekday.
inline void CobrarDesdeOPrimeiroMinuto()
{
    const TJson tarifa = {{"tolerancia_ativa", false}, {"funciona_24h", true}, {"valor_30min", PrecoMeiaHora},
        {"valor_30min_ativo", true}, {"valor_1h", 12.0}, {"diaria_ativa", false}, {"noturno_ativo", false}};
    for (int dia = 0; dia <= 6; ++dia) {
        const TApiResposta r = TApi::Put("/tarifas/" + std::to_string(dia), tarifa);
        ASSERT_TRUE(r.Sucesso()) << "dia " << dia << ": " << r.Corpo;
    }
}

class TContraServidorReal : public ::testing::Test {
protected:
    static inline TServidorReal* Servidor = nullptr;

    static void SetUpTestSuite()
    {
        Servidor = new TServidorReal;
        std::string erro;
        ASSERT_TRUE(Servidor->Iniciar(erro)) << erro;
        DefinirUrlBase(Servidor->UrlBase());
        DefinirChaveEmpresa(Servidor->Chave());
        Sessao().Limpar();
        EntrarComoAdmin(*Servidor);
        CobrarDesdeOPrimeiroMinuto();
    }
    static void TearDownTestSuite()
    {
        TAuthService::Sair();
        DefinirChaveEmpresa("");
        delete Servidor;
        Servidor = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(Servidor, nullptr);
        ASSERT_TRUE(Sessao().Logado());
    }
};
