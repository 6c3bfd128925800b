#include "SqlTentativasLogin.h"

int64_t TSqlTentativasLogin::Registrar(const std::string& chave, int64_t agora)
{
    TTransacao tx(FDb);
    // Held by the key until the commit, so that one key's ids follow the commits on PostgreSQL too
    // (where ids are handed out before the commit, and commits may come in another order).
    FDb.TravarNome("falhas_login:" + chave);
    const int64_t id
        = FDb.Preparar("INSERT INTO falhas_login (chave, momento) VALUES (?, ?) RETURNING id").Ligar(chave, agora).Id();
    tx.Confirmar();
    return id;
}

int64_t TSqlTentativasLogin::ContarAte(const std::string& chave, int64_t desde, int64_t ate)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT COUNT(*) FROM falhas_login WHERE chave = ? AND momento > ? AND id <= ?");
    cmd.Ligar(chave, desde, ate);
    return cmd.Passo() ? cmd.Inteiro(0) : 0;
}

void TSqlTentativasLogin::Remover(int64_t id)
{
    auto trava = FDb.Travar();
    FDb.Preparar("DELETE FROM falhas_login WHERE id = ?").Ligar(id).Executar();
}

void TSqlTentativasLogin::Limpar(const std::string& chave)
{
    auto trava = FDb.Travar();
    FDb.Preparar("DELETE FROM falhas_login WHERE chave = ?").Ligar(chave).Executar();
}

void TSqlTentativasLogin::Podar(int64_t antes)
{
    auto trava = FDb.Travar();
    FDb.Preparar("DELETE FROM falhas_login WHERE momento < ?").Ligar(antes).Executar();
}
