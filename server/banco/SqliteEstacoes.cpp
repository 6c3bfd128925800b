/*
 * Registers workstations per company by their code and saves each one's alias, ticket printer and
 * paper. Registrar inserts a station only once and then reads the stored row back.
 */
#include "SqliteEstacoes.h"

TEstacao TSqliteEstacoes::Registrar(int64_t EmpresaId, const std::string& Codigo, int64_t Agora)
{
    auto Trava = FDb.Travar();
    // A code that is already registered keeps its row untouched. A new station's alias is the code
    // up to its first '-', so "CAIXA-02" gives "CAIXA", and a code with no '-' is used whole.
    FDb.Preparar("INSERT INTO estacoes (empresa_id, codigo, apelido, criada_em) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (empresa_id, codigo) DO NOTHING")
        .Ligar(EmpresaId, Codigo, Codigo.substr(0, Codigo.find('-')), Agora)
        .Executar();
    auto Cmd = FDb.Preparar("SELECT id, empresa_id, codigo, apelido, impressora_ticket, papel FROM estacoes WHERE "
                            "empresa_id = ? AND codigo = ?");
    Cmd.Ligar(EmpresaId, Codigo);
    if (!Cmd.Passo())
        throw TErroBanco("estação não registrada");
    return TEstacao{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Texto(2), Cmd.Texto(3), Cmd.Texto(4), Cmd.Texto(5)};
}

void TSqliteEstacoes::Salvar(const TEstacao& E)
{
    auto Trava = FDb.Travar();
    // The company is part of the match, so an id that belongs to another company changes nothing.
    FDb.Preparar("UPDATE estacoes SET apelido = ?, impressora_ticket = ?, papel = ? WHERE id = ? AND empresa_id = ?")
        .Ligar(E.Apelido, E.Impressora, E.Papel, E.Id, E.EmpresaId)
        .Executar();
}
