/*
 * Appends published client builds and returns the latest one. Latest means the row with the
 * highest id, not the highest version text. Ultima returns nothing while the table is empty.
 */
#include "SqlVersoes.h"

void TSqlVersoes::Publicar(const TVersaoPublicada& v)
{
    auto trava = FDb.Travar();
    FDb.Preparar("INSERT INTO versoes (versao, versao_min, notas, sha256, tamanho, arquivo, assinatura, publicada_em) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(v.Versao, v.VersaoMin, v.Notas, v.Sha256, v.Tamanho, v.Arquivo, v.Assinatura, v.PublicadaEm)
        .Executar();
}

std::optional<TVersaoPublicada> TSqlVersoes::Ultima()
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(
        "SELECT id, versao, versao_min, notas, sha256, tamanho, arquivo, assinatura, publicada_em FROM versoes "
        "ORDER BY id DESC LIMIT 1");
    if (!cmd.Passo())
        return std::nullopt;
    // Fields are filled by position, so this order must follow both the SELECT list and
    // TVersaoPublicada's members.
    return TVersaoPublicada{cmd.Inteiro(0), cmd.Texto(1), cmd.Texto(2), cmd.Texto(3), cmd.Texto(4), cmd.Inteiro(5),
        cmd.Texto(6), cmd.Texto(7), cmd.Inteiro(8)};
}
