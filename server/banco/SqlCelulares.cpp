/*
 * Stores phone requests and each company's single phone key. A request is a row with a status.
 * Decidir moves it only from an expected status, and TrocarChave replaces the key and cancels
 * pending requests in one transaction. Every method leases the connection first, so Alteradas
 * after a write reads that same write.
 */
#include "SqlCelulares.h"

namespace {
// Starts with SELECT and ends with FROM, so callers append only the filter. The column order must
// match LerCelular.
const std::string ColunasCelular
    = "SELECT id, empresa_id, modelo, versao, status, token_hash, pedido_em, resolvido_em, resolvido_por, "
      "ultimo_uso FROM celulares ";

TCelular LerCelular(const TComando& cmd)
{
    TCelular c;
    c.Id = cmd.Inteiro(0);
    c.EmpresaId = cmd.Inteiro(1);
    c.Modelo = cmd.Texto(2);
    c.Versao = cmd.Texto(3);
    c.Status = cmd.Texto(4);
    c.TokenHash = cmd.Texto(5);
    c.PedidoEm = cmd.Inteiro(6);
    c.ResolvidoEm = cmd.InteiroOpcional(7);
    c.ResolvidoPor = cmd.Texto(8);
    c.UltimoUso = cmd.InteiroOpcional(9);
    return c;
}

// Reads only the first row, and returns nullopt when there is none.
std::optional<TChaveCelular> LerChave(TComando& cmd)
{
    if (!cmd.Passo())
        return std::nullopt;
    return TChaveCelular{cmd.Inteiro(0), cmd.Texto(1), cmd.Texto(2)};
}
} // namespace

std::optional<TChaveCelular> TSqlCelulares::Chave(int64_t empresaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT empresa_id, chave_hash, chave_selada FROM chaves_celular WHERE empresa_id = ?");
    cmd.Ligar(empresaId);
    return LerChave(cmd);
}

std::optional<TChaveCelular> TSqlCelulares::ChavePorHash(const std::string& hash)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT empresa_id, chave_hash, chave_selada FROM chaves_celular WHERE chave_hash = ?");
    cmd.Ligar(hash);
    return LerChave(cmd);
}

// The lease is taken before the transaction, so the upsert and the cancelling both run on one
// connection and are committed together by Confirmar.
void TSqlCelulares::TrocarChave(const TChaveCelular& chave, int64_t agora)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    FDb.Preparar("INSERT INTO chaves_celular (empresa_id, chave_hash, chave_selada, criada_em) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (empresa_id) DO UPDATE SET chave_hash = excluded.chave_hash, "
                 "chave_selada = excluded.chave_selada, criada_em = excluded.criada_em")
        .Ligar(chave.EmpresaId, chave.Hash, chave.Selada, agora)
        .Executar();
    FDb.Preparar("UPDATE celulares SET status = 'cancelado', resolvido_em = ? WHERE empresa_id = ? AND status = "
                 "'pendente'")
        .Ligar(agora, chave.EmpresaId)
        .Executar();
    tx.Confirmar();
}

// An existing key is kept, and true comes back only when this call inserted a row. The timestamp
// comes from the database clock through Agora.
bool TSqlCelulares::CriarChave(const TChaveCelular& chave)
{
    auto trava = FDb.Travar();
    FDb.Preparar("INSERT INTO chaves_celular (empresa_id, chave_hash, chave_selada, criada_em) VALUES (?, ?, ?, "
           + FDb.Agora() + ") ON CONFLICT (empresa_id) DO NOTHING")
        .Ligar(chave.EmpresaId, chave.Hash, chave.Selada)
        .Executar();
    return FDb.Alteradas() == 1;
}

int64_t TSqlCelulares::Pedir(const TCelular& c)
{
    auto trava = FDb.Travar();
    return FDb
        .Preparar("INSERT INTO celulares (empresa_id, modelo, versao, status, token_hash, pedido_em) "
                  "VALUES (?, ?, ?, ?, ?, ?) RETURNING id")
        .Ligar(c.EmpresaId, c.Modelo, c.Versao, c.Status, c.TokenHash, c.PedidoEm)
        .Id();
}

int64_t TSqlCelulares::Pendentes(int64_t empresaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT COUNT(*) FROM celulares WHERE empresa_id = ? AND status = 'pendente'");
    cmd.Ligar(empresaId);
    // COUNT returns one row even when nothing matches, so the 0 here is only a fallback.
    return cmd.Passo() ? cmd.Inteiro(0) : 0;
}

std::vector<TCelular> TSqlCelulares::Listar(int64_t empresaId)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(ColunasCelular + "WHERE empresa_id = ? AND status <> 'cancelado' ORDER BY id");
    cmd.Ligar(empresaId);
    std::vector<TCelular> lista;
    while (cmd.Passo())
        lista.push_back(LerCelular(cmd));
    return lista;
}

std::optional<TCelular> TSqlCelulares::PorId(int64_t empresaId, int64_t id)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(ColunasCelular + "WHERE empresa_id = ? AND id = ?");
    cmd.Ligar(empresaId, id);
    if (!cmd.Passo())
        return std::nullopt;
    return LerCelular(cmd);
}

std::optional<TCelular> TSqlCelulares::PorToken(const std::string& tokenHash)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(ColunasCelular + "WHERE token_hash = ?");
    cmd.Ligar(tokenHash);
    if (!cmd.Passo())
        return std::nullopt;
    return LerCelular(cmd);
}

// A compare-and-set on the status. If two callers decide the same pending phone, the first changes
// one row and gets true, and the second finds the status changed and gets false.
bool TSqlCelulares::Decidir(const TCelular& c, const std::string& statusAntes)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE celulares SET status = ?, resolvido_em = ?, resolvido_por = ? "
                 "WHERE id = ? AND empresa_id = ? AND status = ?")
        .Ligar(c.Status, c.ResolvidoEm, c.ResolvidoPor, c.Id, c.EmpresaId, statusAntes)
        .Executar();
    return FDb.Alteradas() == 1;
}

void TSqlCelulares::MarcarUso(int64_t id, int64_t agora)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE celulares SET ultimo_uso = ? WHERE id = ?").Ligar(agora, id).Executar();
}
