#pragma once
// The record of the last swap of the program file, kept beside it as
// "<program>.troca" until the next swap replaces it. It lets a workstation trust an
// update it cannot watch from inside the new build:
//
// - the build that swapped writes it (state "pendente") before starting the new
//   build, and waits for the new build to confirm it;
// - the new build confirms it ("confirmada") as soon as its start-up checks run;
// - when the new build never confirms, the previous build is put back and the
//   record says so ("desfeita"), so that the previous build tells the user once
//   ("recusada" afterwards) and never swaps that same build in again;
// - a build that was swapped in but still reports an older version than the one
//   announced for it is not swapped in again either, which stops an update loop.
//
// Every decision is a pure function of the record; reading and writing it are the
// only file operations here.

#include <QString>

enum class TEstadoTroca { Nenhuma, Pendente, Confirmada, Desfeita, Recusada };

struct TMarcaTroca {
    QString Sha256; // the build swapped in, lowercase hex
    QString Versao; // the version the server announced for it
    TEstadoTroca Estado = TEstadoTroca::Nenhuma;
};

// What the server announces as the newest build.
struct TAnuncio {
    QString Versao;
    QString Sha256; // may be empty when the build is only signed
};

enum class TVereditoAnuncio {
    Trocar, // download and swap
    NaoCorresponde, // the announced build is one that still reports an older version
    JaDesfeita, // the announced build already failed to start on this workstation
};

inline constexpr char MsgVersaoNaoCorresponde[]
    = "A versão publicada não corresponde ao build publicado: ele informa a versão %1, não a %2. O administrador "
      "precisa publicar o build certo.";
inline constexpr char MsgVersaoDesfeita[]
    = "A versão %1 publicada não abriu neste computador e foi desfeita. O administrador precisa publicar outro "
      "build.";
inline constexpr char MsgVoltouParaAnterior[]
    = "A versão %1 não abriu neste computador. O programa voltou para a versão anterior (%2).";

// Whether the running build (its digest and the version it reports) should swap in
// what is announced, given the record of the last swap.
TVereditoAnuncio AvaliarAnuncio(
    const TMarcaTroca& marca, const QString& shaPrograma, const QString& versaoPrograma, const TAnuncio& anuncio);

// The record as the start of the build `shaPrograma` leaves it: a pending swap of
// this very build is confirmed, an undone swap has been told to the user.
TMarcaTroca MarcaAoIniciar(const TMarcaTroca& marca, const QString& shaPrograma);

// The user text for `marca` at that start ("voltou para a versão anterior"), or empty.
QString AvisoAoIniciar(const TMarcaTroca& marca, const QString& versaoPrograma);

QString ArquivoMarcaTroca(const QString& programa);
// An absent or unreadable record reads as state Nenhuma.
TMarcaTroca LerMarcaTroca(const QString& programa);
bool GravarMarcaTroca(const QString& programa, const TMarcaTroca& marca);

// Run when the start-up checks begin: updates the record (see MarcaAoIniciar) and
// returns the text to show, empty when there is nothing to say.
QString RegistrarInicio(const QString& programa, const QString& versaoPrograma);
