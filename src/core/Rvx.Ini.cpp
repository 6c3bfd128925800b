#include "Rvx.Ini.h"

#include <QFileInfo>
#include <QSettings>

#include "Rvx.Programa.h"

namespace {

QString Chave(const std::string& Secao, const std::string& Chave)
{
    return QString::fromStdString(Secao) + '/' + QString::fromStdString(Chave);
}

} // namespace

std::string ArquivoIni()
{
    return ArquivoDoPrograma(QStringLiteral(".ini")).toStdString();
}

std::string LerIni(const std::string& Secao, const std::string& ChaveIni)
{
    const QString Arquivo = QString::fromStdString(ArquivoIni());
    if (!QFileInfo::exists(Arquivo))
        return "";
    QSettings Ini(Arquivo, QSettings::IniFormat);
    return Ini.value(Chave(Secao, ChaveIni)).toString().toStdString();
}

void GravarIni(const std::string& Secao, const std::string& ChaveIni, const std::string& Valor)
{
    QSettings Ini(QString::fromStdString(ArquivoIni()), QSettings::IniFormat);
    Ini.setValue(Chave(Secao, ChaveIni), QString::fromStdString(Valor));
    Ini.sync();
}

std::string LerUltimoLogin()
{
    return QString::fromStdString(LerIni("Login", "Usuario")).trimmed().toStdString();
}

void GravarUltimoLogin(const std::string& Login)
{
    GravarIni("Login", "Usuario", QString::fromStdString(Login).trimmed().toStdString());
}
