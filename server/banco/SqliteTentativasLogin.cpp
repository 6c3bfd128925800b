/*
 * Keeps one timestamped row per counted event for a key. Contar counts events strictly after
 * desde, Limpar drops every row of a key, and Podar deletes rows older than antes, each under the
 * database lock.
 */
#include "SqliteTentativasLogin.h"

int64_t TSqliteTentativasLogin::Contar(const std::string& chave, int64_t desde)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT COUNT(*) FROM falhas_login WHERE chave = ? AND momento > ?");
    cmd.Ligar(chave, desde);
    return cmd.Passo() ? cmd.Inteiro(0) : 0;
}

void TSqliteTentativasLogin::Registrar(const std::string& chave, int64_t agora)
{
    auto trava = FDb.Travar();
    FDb.Preparar("INSERT INTO falhas_login (chave, momento) VALUES (?, ?)").Ligar(chave, agora).Executar();
}

void TSqliteTentativasLogin::Limpar(const std::string& chave)
{
    auto trava = FDb.Travar();
    FDb.Preparar("DELETE FROM falhas_login WHERE chave = ?").Ligar(chave).Executar();
}

void TSqliteTentativasLogin::Podar(int64_t antes)
{
    auto trava = FDb.Travar();
    FDb.Preparar("DELETE FROM falhas_login WHERE momento < ?").Ligar(antes).Executar();
}
