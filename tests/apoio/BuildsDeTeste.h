#pragma once
// Builds for the self-update tests: copies of the small program tarvola_build_teste
// (see build_teste/BuildDeTeste.cpp), each with its version and behaviour, and the
// starts they recorded beside the program file. Only for test programs that define
// TARVOLA_BUILD_TESTE.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <vector>

struct TInicioRegistrado {
    qint64 Pid = 0;
    QString Versao;
    QString Modo;
    QString Argumentos; // separated by blanks
    QString Aviso; // what the start-up registration returned
};

// modo: "confirmar", "sair" or "calar".
inline QByteArray BuildDeTeste(const QString& versao, const QString& modo)
{
    QFile programa(QStringLiteral(TARVOLA_BUILD_TESTE));
    if (!programa.open(QIODevice::ReadOnly))
        return {};
    return programa.readAll() + "\n#build-teste versao=" + versao.toLatin1() + " modo=" + modo.toLatin1() + "\n";
}

// Written beside and renamed into place: the file it replaces may still be running.
inline bool GravarExecutavel(const QString& arquivo, const QByteArray& bytes)
{
    const QString temporario = arquivo + QStringLiteral(".gravando");
    QFile f(temporario);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return QFile::setPermissions(temporario, QFile::permissions(temporario) | QFile::ExeOwner | QFile::ExeUser)
        && std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(arquivo).constData()) == 0;
}

inline std::vector<TInicioRegistrado> IniciosRegistrados(const QString& programa)
{
    std::vector<TInicioRegistrado> inicios;
    QFile registro(programa + QStringLiteral(".registro"));
    if (!registro.open(QIODevice::ReadOnly))
        return inicios;
    while (!registro.atEnd()) {
        const QStringList campos = QString::fromUtf8(registro.readLine()).chopped(1).split(QLatin1Char('|'));
        if (campos.size() == 5)
            inicios.push_back({campos[0].toLongLong(), campos[1], campos[2], campos[3], campos[4]});
    }
    return inicios;
}

// The starts recorded once there are at least `quantos` (or when `espera` runs out).
inline std::vector<TInicioRegistrado> AguardarInicios(
    const QString& programa, size_t quantos, std::chrono::milliseconds espera = std::chrono::seconds(20))
{
    const auto limite = std::chrono::steady_clock::now() + espera;
    std::vector<TInicioRegistrado> inicios = IniciosRegistrados(programa);
    while (inicios.size() < quantos && std::chrono::steady_clock::now() < limite) {
        QThread::msleep(20);
        inicios = IniciosRegistrados(programa);
    }
    return inicios;
}

// The recorded process still runs a program of `pasta` (and is not a zombie).
inline bool BuildRodando(const QString& pasta, qint64 pid)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!exe.startsWith(QFileInfo(pasta).canonicalFilePath() + QLatin1Char('/')) || !estado.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linha = estado.readAll();
    const qsizetype fim = linha.lastIndexOf(')');
    return fim > 0 && fim + 2 < linha.size() && linha.at(fim + 2) != 'Z';
}

// Ends every recorded start that still runs from `pasta`.
inline void EncerrarBuilds(const QString& programa)
{
    const QString pasta = QFileInfo(programa).absolutePath();
    for (const TInicioRegistrado& inicio : IniciosRegistrados(programa))
        if (BuildRodando(pasta, inicio.Pid))
            ::kill(static_cast<pid_t>(inicio.Pid), SIGKILL);
}
