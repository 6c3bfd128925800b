#pragma once
// Self-update: the newest build is downloaded beside the running program as
// "<program>.novo", checked (see Rvx.Conferencia.h), and swapped in with two
// renames, keeping the running build as "<program>.old" until the next sign-in.
//
//   TResultadoAtualizacao r = BaixarETrocar(v.Sha256, progresso, v.Tamanho, v.Assinatura);
//   if (r.Ok) ReiniciarPrograma();
//
// TAtualizador is the same work for a given program file; tests point it at a
// temporary folder.

#include <QString>
#include <QtGlobal>
#include <functional>

struct TResultadoAtualizacao {
    bool Ok = false; // the new build is in place of the old one
    QString Mensagem; // why not
};

// Total announced (0 or less when unknown) and bytes received so far. Called on
// the downloading thread.
using TProgresso = std::function<void(qint64 Total, qint64 Recebido)>;

// Renames a file in place; false on failure. rename(2) in production.
using TRenomear = std::function<bool(const QString& De, const QString& Para)>;
bool RenomearArquivo(const QString& de, const QString& para);

inline constexpr char MsgAtualizacaoSemInternet[] = "Não foi possível baixar a atualização. Verifique a internet.";
inline constexpr char MsgAtualizacaoCorrompida[] = "A atualização baixada está corrompida. Tente de novo em instantes.";
inline constexpr char MsgAtualizacaoSemTroca[]
    = "Não foi possível trocar o programa. Feche-o e abra como administrador, ou mude-o para uma "
      "pasta onde o usuário possa gravar.";

class TAtualizador {
public:
    // `chavePublica`: hex Ed25519 key; empty means no signature check (a digest is then required).
    explicit TAtualizador(
        QString arquivoPrograma, QString chavePublica = QString(), TRenomear renomear = RenomearArquivo);

    // Blocking; never throws. Meant for a pool thread.
    TResultadoAtualizacao BaixarETrocar(
        const QString& sha, const TProgresso& progresso, qint64 tamanho, const QString& assinatura = QString()) const;
    // Starts the program file detached, from its folder, with no arguments.
    bool Reiniciar() const;
    // Deletes ".old" and ".novo"; failures are ignored.
    void LimparSobras() const;

    const QString& Programa() const { return FPrograma; }
    QString ArquivoNovo() const { return FPrograma + QStringLiteral(".novo"); }
    QString ArquivoVelho() const { return FPrograma + QStringLiteral(".old"); }

private:
    bool Baixar(const TProgresso& progresso, qint64 tamanho, TResultadoAtualizacao& resultado) const;
    TResultadoAtualizacao Trocar() const;
    void DesfazerTudo() const;

    QString FPrograma;
    QString FChavePublica;
    TRenomear FRenomear;
};

// The key configured for this workstation: settings "Atualizacao"/"ChavePublica".
QString ChavePublicaAtualizacao();

// The same operations on the running program file.
TResultadoAtualizacao BaixarETrocar(
    const QString& Sha, const TProgresso& Progresso, qint64 Tamanho, const QString& Assinatura = QString());
bool ReiniciarPrograma();
void LimparSobras();
