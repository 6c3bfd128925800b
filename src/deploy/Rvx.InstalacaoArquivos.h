#pragma once
// The files of an installation: the version file, the copy of the program with a
// reserve, the companions copied beside it, and the marker through which the
// installed copy later removes the downloaded file it came from.

#include <QString>

// The path with links resolved; cleaned and absolute when it does not exist.
QString CaminhoCanonico(const QString& caminho);

// 1, 0 or -1 comparing the first four dot-separated numbers (0 when missing or not a number).
int CompararVersoes(const QString& a, const QString& b);

// "versao.txt" of `pasta`, trimmed; empty when missing or unreadable.
QString LerVersaoInstalada(const QString& pasta);
// Writes this build's version there (errors ignored).
void GravarVersaoInstalada(const QString& pasta);
// Writes it only when the file does not already say exactly that.
void AtualizarVersaoInstalada(const QString& pasta);

// Copies `origem` over `destino`, moving an existing `destino` aside to ".old"
// first and back when the copy fails. The copy is executable.
bool CopiarComReserva(const QString& origem, const QString& destino);

// Copies the settings file named like `programa` (as `nomeIniDestino`) and the
// receipt-template folder "FR3" from the program's folder into `pastaDestino`,
// each only when the destination has none. Errors are ignored.
void CopiarComplementos(const QString& programa, const QString& pastaDestino, const QString& nomeIniDestino);

// Size and local modification time, "123|2024-05-01 13:45:10"; empty when unreadable.
QString AssinaturaArquivo(const QString& arquivo);

// "instalacao.ini" of `pasta`, section "Instalacao": "Origem" and its "Assinatura".
QString ArquivoMarca(const QString& pasta);
void GravarMarcaInstalacao(const QString& pasta, const QString& origem);

// Removes the downloaded copy named in the marker, on a detached thread of its own,
// when the marker exists; returns at once.
void RemoverBaixado(const QString& pasta, const QString& pastaDownloads);
// The same work, blocking: the file is removed only when it lies directly in
// `pastaDownloads`, outside `pasta`, and still has the stamp of the install. The
// marker is deleted afterwards, unless the file resisted 40 tries 250 ms apart.
void RemoverBaixadoAgora(const QString& pasta, const QString& pastaDownloads);
