#include "SqlEstacoes.h"

std::optional<TEstacao> TSqlEstacoes::Buscar(int64_t empresaId, const std::string& codigo)
{
    auto cmd = FDb.Preparar("SELECT id, empresa_id, codigo, apelido, impressora_ticket, papel FROM estacoes WHERE "
                            "empresa_id = ? AND codigo = ?");
    cmd.Ligar(empresaId, codigo);
    if (!cmd.Passo())
        return std::nullopt;
    return TEstacao{cmd.Inteiro(0), cmd.Inteiro(1), cmd.Texto(2), cmd.Texto(3), cmd.Texto(4), cmd.Texto(5)};
}

TEstacao TSqlEstacoes::Registrar(int64_t empresaId, const std::string& codigo, int64_t agora)
{
    auto trava = FDb.Travar();
    // Every request names its workstation: reading first keeps the common case a read, with no
    // write lock taken; the insert only runs the first time, and two first times at once meet at
    // the unique key.
    if (auto estacao = Buscar(empresaId, codigo))
        return *estacao;
    FDb.Preparar("INSERT INTO estacoes (empresa_id, codigo, apelido, criada_em) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (empresa_id, codigo) DO NOTHING")
        .Ligar(empresaId, codigo, codigo.substr(0, codigo.find('-')), agora)
        .Executar();
    if (auto estacao = Buscar(empresaId, codigo))
        return *estacao;
    throw TErroBanco("estação não registrada");
}

std::optional<TEstacao> TSqlEstacoes::PorCodigo(int64_t empresaId, const std::string& codigo)
{
    auto trava = FDb.Travar();
    return Buscar(empresaId, codigo);
}

void TSqlEstacoes::Salvar(const TEstacao& e)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE estacoes SET apelido = ?, impressora_ticket = ?, papel = ? WHERE id = ? AND empresa_id = ?")
        .Ligar(e.Apelido, e.Impressora, e.Papel, e.Id, e.EmpresaId)
        .Executar();
}
