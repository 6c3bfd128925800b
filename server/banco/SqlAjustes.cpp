/*
 * Reads and writes named settings in the ajustes table, one row per name. Definir inserts or
 * overwrites by name, and Ler returns nullopt when the name has no row.
 */
#include "SqlAjustes.h"

std::optional<std::string> TSqlAjustes::Ler(const std::string& nome)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT valor FROM ajustes WHERE nome = ?");
    cmd.Ligar(nome);
    if (!cmd.Passo())
        return std::nullopt;
    return cmd.Texto(0);
}

void TSqlAjustes::Definir(const std::string& nome, const std::string& valor)
{
    auto trava = FDb.Travar();
    FDb.Preparar(
           "INSERT INTO ajustes (nome, valor) VALUES (?, ?) ON CONFLICT (nome) DO UPDATE SET valor = excluded.valor")
        .Ligar(nome, valor)
        .Executar();
}
