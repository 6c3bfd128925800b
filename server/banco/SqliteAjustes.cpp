/*
 * Keeps operator settings as name/value rows. Ler yields nullopt for a name with no row, and
 * Definir inserts a new row or, when the name already exists, overwrites its value; both hold
 * FDb's guard for the whole call.
 */
#include "SqliteAjustes.h"

std::optional<std::string> TSqliteAjustes::Ler(const std::string& Nome)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT valor FROM ajustes WHERE nome = ?");
    Cmd.Ligar(Nome);
    if (!Cmd.Passo())
        return std::nullopt;
    return Cmd.Texto(0);
}

void TSqliteAjustes::Definir(const std::string& Nome, const std::string& Valor)
{
    auto Trava = FDb.Travar();
    FDb.Preparar(
           "INSERT INTO ajustes (nome, valor) VALUES (?, ?) ON CONFLICT (nome) DO UPDATE SET valor = excluded.valor")
        .Ligar(Nome, Valor)
        .Executar();
}
