#include "SqliteTentativasLogin.h"

int64_t TSqliteTentativasLogin::Contar(const std::string& Chave, int64_t Desde)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT COUNT(*) FROM falhas_login WHERE chave = ? AND momento > ?");
    Cmd.Ligar(Chave, Desde);
    return Cmd.Passo() ? Cmd.Inteiro(0) : 0;
}

void TSqliteTentativasLogin::Registrar(const std::string& Chave, int64_t Agora)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO falhas_login (chave, momento) VALUES (?, ?)").Ligar(Chave, Agora).Executar();
}

void TSqliteTentativasLogin::Limpar(const std::string& Chave)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("DELETE FROM falhas_login WHERE chave = ?").Ligar(Chave).Executar();
}

void TSqliteTentativasLogin::Podar(int64_t Antes)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("DELETE FROM falhas_login WHERE momento < ?").Ligar(Antes).Executar();
}
