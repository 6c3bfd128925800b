/*
 * Appends published client builds to the versoes table and reads back the newest row, each call
 * under the connection's lock.
 */
#include "SqliteVersoes.h"

void TSqliteVersoes::Publicar(const TVersaoPublicada& V)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO versoes (versao, versao_min, notas, sha256, tamanho, arquivo, assinatura, publicada_em) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(V.Versao, V.VersaoMin, V.Notas, V.Sha256, V.Tamanho, V.Arquivo, V.Assinatura, V.PublicadaEm)
        .Executar();
}

std::optional<TVersaoPublicada> TSqliteVersoes::Ultima()
{
    auto Trava = FDb.Travar();
    // The newest row is the highest id, that is, the last one published, not the highest version
    // number. The braced list below must follow TVersaoPublicada's member order.
    auto Cmd = FDb.Preparar(
        "SELECT id, versao, versao_min, notas, sha256, tamanho, arquivo, assinatura, publicada_em FROM versoes "
        "ORDER BY id DESC LIMIT 1");
    if (!Cmd.Passo())
        return std::nullopt;
    return TVersaoPublicada{Cmd.Inteiro(0), Cmd.Texto(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Texto(4), Cmd.Inteiro(5),
        Cmd.Texto(6), Cmd.Texto(7), Cmd.Inteiro(8)};
}
