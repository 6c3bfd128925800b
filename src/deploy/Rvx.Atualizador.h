#pragma once
// Self-update: the newest build is downloaded beside the running program as
// "<program>.novo", checked (see Rvx.Conferencia.h), and swapped in with two
// renames, keeping the running build as "<program>.old" until the next swap. The
// swap is recorded (see Rvx.Troca.h) so that a build is swapped in at most once,
// and the restart waits for the new build to confirm its start, putting the
// previous build back when it does not.
//
//   TResultadoAtualizacao r = BaixarETrocar(v, progresso);
//   if (r.Ok) ReiniciarPrograma();
//
// TAtualizador is the same work for a given program file; tests point it at a
// temporary folder.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <functional>

#include "Rvx.Config.h"
#include "Rvx.Conexao.h"

struct TResultadoAtualizacao {
    bool Ok = false; // the new build is in place of the old one
    QString Mensagem; // why not
};

// Total announced (0 or less when unknown) and bytes received so far. Called on
// the downloading thread.
using TProgresso = std::function<void(qint64 total, qint64 recebido)>;

// Renames a file in place; false on failure. rename(2) in production.
using TRenomear = std::function<bool(const QString& de, const QString& para)>;
bool RenomearArquivo(const QString& de, const QString& para);

inline constexpr char MsgAtualizacaoSemInternet[] = "Não foi possível baixar a atualização. Verifique a internet.";
inline constexpr char MsgAtualizacaoCorrompida[] = "A atualização baixada está corrompida. Tente de novo em instantes.";
inline constexpr char MsgAtualizacaoSemAssinatura[]
    = "O build publicado não está assinado com a chave esperada. O administrador precisa publicar um build "
      "assinado.";
inline constexpr char MsgChaveAtualizacaoInvalida[]
    = "A chave pública de atualização configurada neste computador é inválida. Peça ao suporte para corrigi-la.";
inline constexpr char MsgReinicioFalhou[]
    = "Não foi possível abrir o programa depois da atualização. Abra-o de novo; se ele não abrir, peça ao suporte "
      "para reinstalá-lo.";
inline constexpr char MsgAtualizacaoSemTroca[]
    = "Não foi possível trocar o programa. Feche-o e abra como administrador, ou mude-o para uma "
      "pasta onde o usuário possa gravar.";

// A program installed from the package is updated with the package, never by itself.
inline QString MsgAtualizarPacote(const QString& versao)
{
    return QStringLiteral("Nova versão %1 disponível: peça ao responsável para atualizar o pacote.").arg(versao);
}

enum class TDesfechoReinicio {
    Iniciado, // the program file is running (after a swap: the new build confirmed its start)
    Desfeito, // the new build did not start; the previous one is back in place and was started
    Falhou, // nothing could be started
};

// How long a new build has to reach its start-up checks.
inline constexpr std::chrono::milliseconds EsperaConfirmacao{30000};

class TAtualizador {
public:
    // `chavePublica`: hex Ed25519 key; empty means no signature check (a digest is then required).
    // `versaoPrograma`: the version the program file reports.
    explicit TAtualizador(QString arquivoPrograma, QString chavePublica = QString(),
        TRenomear renomear = RenomearArquivo, QString versaoPrograma = QString::fromLatin1(VersaoApp));

    // Downloads and swaps in the build `v` announces. Blocking; never throws. Meant for a pool thread.
    TResultadoAtualizacao BaixarETrocar(const TValidacao& v, const TProgresso& progresso) const;
    // Starts the program file detached, from its folder, with `argumentos`. After a swap it
    // waits up to `espera` for the new build to confirm its start; a build that ends or
    // stays silent meanwhile is stopped, the previous build is put back and started instead.
    TDesfechoReinicio Reiniciar(
        const QStringList& argumentos, std::chrono::milliseconds espera = EsperaConfirmacao) const;
    // Deletes ".novo"; failures are ignored. ".old" stays: it is the build that ran before.
    void LimparSobras() const;

    const QString& Programa() const { return FPrograma; }
    QString ArquivoNovo() const { return FPrograma + QStringLiteral(".novo"); }
    QString ArquivoVelho() const { return FPrograma + QStringLiteral(".old"); }

private:
    bool Baixar(const TProgresso& progresso, qint64 tamanho, TResultadoAtualizacao& resultado) const;
    TResultadoAtualizacao Trocar(const QString& versao, const QString& shaNovo) const;
    bool AguardarConfirmacao(qint64 pid, std::chrono::milliseconds espera) const;
    TDesfechoReinicio VoltarAoAnterior(const QStringList& argumentos) const;
    bool Iniciar(const QStringList& argumentos, qint64* pid = nullptr) const;
    void DesfazerTudo() const;

    QString FPrograma;
    QString FChavePublica;
    TRenomear FRenomear;
    QString FVersaoPrograma;
};

// The key configured for this workstation: settings "Atualizacao"/"ChavePublica".
QString ChavePublicaAtualizacao();

// The same operations on the running program file; the restart keeps this process's arguments.
TResultadoAtualizacao BaixarETrocar(const TValidacao& v, const TProgresso& progresso);
TDesfechoReinicio ReiniciarPrograma();
void LimparSobras();
