// A small program that plays a published build in the self-update tests. Copies of
// it differ by a line appended to the file (an ELF image runs the same with bytes
// after its end), which gives each copy its own digest and behaviour:
//
//   "\n#build-teste versao=1.6.0 modo=confirmar\n"
//
// modo=confirmar  runs the start-up registration as the program does, then stays up;
// modo=sair       ends at once with an error, as a build that cannot start;
// modo=calar      stays up without ever reaching the start-up checks.
//
// Every start appends "pid|versao|modo|arguments|warning" to "<program>.registro".

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <unistd.h>

#include "Rvx.Troca.h"

namespace {

struct TPapel {
    QString Versao;
    QString Modo;
};

TPapel LerPapel(const QString& programa)
{
    QFile arquivo(programa);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray conteudo = arquivo.readAll();
    const qsizetype inicio = conteudo.lastIndexOf("\n#build-teste ");
    if (inicio < 0)
        return {};
    static const QRegularExpression linha(QStringLiteral("versao=(\\S+) modo=(\\S+)"));
    const auto achado = linha.match(QString::fromLatin1(conteudo.mid(inicio)));
    return {achado.captured(1), achado.captured(2)};
}

void Registrar(const QString& programa, const TPapel& papel, const QStringList& argumentos, const QString& aviso)
{
    QFile registro(programa + QStringLiteral(".registro"));
    if (!registro.open(QIODevice::Append))
        return;
    const QStringList campos{
        QString::number(getpid()), papel.Versao, papel.Modo, argumentos.join(QLatin1Char(' ')), aviso};
    registro.write((campos.join(QLatin1Char('|')) + QLatin1Char('\n')).toUtf8());
}

} // namespace

int main(int argc, char* argv[])
{
    const QString programa = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const TPapel papel = LerPapel(programa);
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);

    if (papel.Modo == QLatin1String("sair")) {
        Registrar(programa, papel, argumentos, {});
        return 1;
    }
    QString aviso;
    if (papel.Modo == QLatin1String("confirmar"))
        aviso = RegistrarInicio(programa, papel.Versao);
    Registrar(programa, papel, argumentos, aviso);
    // Up long enough for any test; the tests end it once they have looked.
    sleep(120);
    return 0;
}
