#include "SqliteIdempotencia.h"

TReservaIdempotencia TSqliteIdempotencia::Reservar(
    int64_t EmpresaId, const std::string& Rota, const std::string& Chave, int64_t Agora)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    auto Cmd = FDb.Preparar("SELECT status, corpo FROM idempotencia WHERE empresa_id = ? AND rota = ? AND chave = ?");
    Cmd.Ligar(EmpresaId, Rota, Chave);
    TReservaIdempotencia R;
    if (Cmd.Passo()) {
        if (Cmd.Nulo(0)) {
            R.Estado = TReservaIdempotencia::TEstado::EmAndamento;
        } else {
            R.Estado = TReservaIdempotencia::TEstado::Concluida;
            R.Status = static_cast<int>(Cmd.Inteiro(0));
            R.Corpo = Cmd.Texto(1);
        }
        return R;
    }
    FDb.Preparar("INSERT INTO idempotencia (empresa_id, rota, chave, criado_em) VALUES (?, ?, ?, ?)")
        .Ligar(EmpresaId, Rota, Chave, Agora)
        .Executar();
    Tx.Confirmar();
    return R;
}

void TSqliteIdempotencia::Concluir(
    int64_t EmpresaId, const std::string& Rota, const std::string& Chave, int Status, const std::string& Corpo)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("UPDATE idempotencia SET status = ?, corpo = ? WHERE empresa_id = ? AND rota = ? AND chave = ?")
        .Ligar(Status, Corpo, EmpresaId, Rota, Chave)
        .Executar();
}

void TSqliteIdempotencia::Liberar(int64_t EmpresaId, const std::string& Rota, const std::string& Chave)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("DELETE FROM idempotencia WHERE empresa_id = ? AND rota = ? AND chave = ?")
        .Ligar(EmpresaId, Rota, Chave)
        .Executar();
}
