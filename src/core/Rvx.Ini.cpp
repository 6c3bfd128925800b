/*
 * Reads and writes this workstation's INI settings through QSettings, at the path ArquivoDaEstacao
 * gives for ".ini". Each call opens the file anew. The login and company-key helpers are fixed
 * section/key pairs over LerIni and GravarIni.
 */
#include "Rvx.Ini.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "Rvx.Programa.h"

namespace {

QString Chave(const std::string& secao, const std::string& chave)
{
    // QSettings maps "Secao/Chave" to key Chave under the [Secao] group of the INI file.
    return QString::fromStdString(secao) + '/' + QString::fromStdString(chave);
}

} // namespace

std::string ArquivoIni()
{
    return ArquivoDaEstacao(QStringLiteral(".ini")).toStdString();
}

std::string LerIni(const std::string& secao, const std::string& chaveIni)
{
    const QString arquivo = QString::fromStdString(ArquivoIni());
    if (!QFileInfo::exists(arquivo))
        return "";
    QSettings ini(arquivo, QSettings::IniFormat);
    return ini.value(Chave(secao, chaveIni)).toString().toStdString();
}

void GravarIni(const std::string& secao, const std::string& chaveIni, const std::string& valor)
{
    const QString arquivo = QString::fromStdString(ArquivoIni());
    // The user's configuration folder may not exist yet on the first save.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.setValue(Chave(secao, chaveIni), QString::fromStdString(valor));
    ini.sync();
}

std::string LerUltimoLogin()
{
    // Surrounding blanks are dropped on reading as on writing, so "  op1 " is kept and read as
    // "op1".
    return QString::fromStdString(LerIni("Login", "Usuario")).trimmed().toStdString();
}

void GravarUltimoLogin(const std::string& login)
{
    GravarIni("Login", "Usuario", QString::fromStdString(login).trimmed().toStdString());
}

std::string LerChaveEmpresa()
{
    return QString::fromStdString(LerIni("Empresa", "Chave")).trimmed().toStdString();
}
