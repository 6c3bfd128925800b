/*
 * Stores monthly customers with their vehicles and their fee receipts. Customer reads go through
 * Consultar, which runs the filter twice: once for the customers, and once inside an IN subquery
 * for their vehicles, which it attaches by customer id. Receipts are read together with the
 * customer's name through a join. Saving a customer copies its active flag onto its vehicles, and
 * AtivoDaPlaca relies on that copy to find who holds a plate.
 */
#include "SqliteMensalistas.h"

#include <map>

namespace {
// Ends with the FROM clause and the alias m, so each filter is appended straight after it and must
// name columns as m.something.
const char* const ColunasMensalista
    = "m.id, m.empresa_id, m.nome, m.cpf_cnpj, m.telefone, m.whatsapp, m.email, m.observacao, m.valor, "
      "m.dia_vencimento, m.valido_ate, m.ativo, m.varios_veiculos, m.limite_veiculos FROM mensalistas m ";

// Reads by position in ColunasMensalista's order. ativo and varios_veiculos are integers where
// nonzero means true.
TMensalista LerMensalista(const TComando& C)
{
    TMensalista M;
    M.Id = C.Inteiro(0);
    M.EmpresaId = C.Inteiro(1);
    M.Nome = C.Texto(2);
    M.CpfCnpj = C.Texto(3);
    M.Telefone = C.Texto(4);
    M.Whatsapp = C.Texto(5);
    M.Email = C.Texto(6);
    M.Observacao = C.Texto(7);
    M.Valor = C.Inteiro(8);
    M.DiaVencimento = C.Inteiro(9);
    M.ValidoAte = C.Texto(10);
    M.Ativo = C.Inteiro(11) != 0;
    M.VariosVeiculos = C.Inteiro(12) != 0;
    M.LimiteVeiculos = C.Inteiro(13);
    return M;
}

// This is an inner join, so a receipt whose customer row is gone is not listed. Filters may use
// both d. and m. columns.
const char* const ColunasMensalidade
    = "d.id, d.empresa_id, d.mensalista_id, d.competencia, d.valor, d.forma_pagamento_id, d.forma, d.tipo, "
      "d.recebido_em, d.estacao, d.operador, d.caixa_id, m.nome FROM mensalidades d "
      "JOIN mensalistas m ON m.id = d.mensalista_id ";

TMensalidade LerMensalidade(const TComando& C)
{
    TMensalidade D;
    D.Id = C.Inteiro(0);
    D.EmpresaId = C.Inteiro(1);
    D.MensalistaId = C.Inteiro(2);
    D.Competencia = C.Texto(3);
    D.Valor = C.Inteiro(4);
    D.FormaId = C.Inteiro(5);
    D.Forma = C.Texto(6);
    D.Tipo = C.Texto(7);
    D.RecebidoEm = C.Inteiro(8);
    D.Estacao = C.Texto(9);
    D.Operador = C.Texto(10);
    // caixa_id may be null, so it is read as an optional.
    D.CaixaId = C.InteiroOpcional(11);
    D.NomeMensalista = C.Texto(12);
    return D;
}
} // namespace

template <typename... TValores>
std::vector<TMensalista> TSqliteMensalistas::Consultar(const std::string& Filtro, const TValores&... Valores)
{
    auto Trava = FDb.Travar();
    std::vector<TMensalista> Lista;
    // Maps each customer id to its index in Lista, so each vehicle finds its owner with one
    // lookup.
    std::map<int64_t, size_t> Posicao;
    {
        // The enclosing scope ends this statement before the vehicle query is prepared.
        auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasMensalista + Filtro);
        Cmd.Ligar(Valores...);
        while (Cmd.Passo()) {
            Lista.push_back(LerMensalista(Cmd));
            Posicao[Lista.back().Id] = Lista.size() - 1;
        }
    }
    // With no customers, the vehicle query is not run at all.
    if (Lista.empty())
        return Lista;
    // One query for the vehicles of every customer listed, whatever their number.
    auto Cmd = FDb.Preparar("SELECT v.id, v.empresa_id, v.mensalista_id, v.placa, v.modelo, v.cor FROM "
                            "mensalista_veiculos v WHERE v.mensalista_id IN (SELECT m.id FROM mensalistas m "
        + Filtro + ") ORDER BY v.id");
    // The same values are bound again, because the subquery repeats the filter's placeholders in
    // the same order.
    Cmd.Ligar(Valores...);
    while (Cmd.Passo()) {
        TVeiculoMensalista V{Cmd.Inteiro(0), Cmd.Inteiro(1), Cmd.Inteiro(2), Cmd.Texto(3), Cmd.Texto(4), Cmd.Texto(5)};
        // A vehicle whose owner is not in the list is skipped.
        if (const auto It = Posicao.find(V.MensalistaId); It != Posicao.end())
            Lista[It->second].Veiculos.push_back(V);
    }
    return Lista;
}

template <typename... TValores>
std::vector<TMensalidade> TSqliteMensalistas::ConsultarMensalidades(
    const std::string& Filtro, const TValores&... Valores)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasMensalidade + Filtro);
    Cmd.Ligar(Valores...);
    std::vector<TMensalidade> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerMensalidade(Cmd));
    return Lista;
}

std::vector<TMensalista> TSqliteMensalistas::Listar(int64_t EmpresaId)
{
    // Sorted by name without regard to case, with id breaking ties.
    return Consultar("WHERE m.empresa_id = ? ORDER BY m.nome COLLATE NOCASE, m.id", EmpresaId);
}

std::optional<TMensalista> TSqliteMensalistas::PorId(int64_t EmpresaId, int64_t Id)
{
    auto L = Consultar("WHERE m.empresa_id = ? AND m.id = ?", EmpresaId, Id);
    if (L.empty())
        return std::nullopt;
    return L.front();
}

int64_t TSqliteMensalistas::Criar(const TMensalista& M)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO mensalistas (empresa_id, nome, cpf_cnpj, telefone, whatsapp, email, observacao, valor, "
                 "dia_vencimento, valido_ate, ativo, varios_veiculos, limite_veiculos) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(M.EmpresaId, M.Nome, M.CpfCnpj, M.Telefone, M.Whatsapp, M.Email, M.Observacao, M.Valor, M.DiaVencimento,
            M.ValidoAte, M.Ativo, M.VariosVeiculos, M.LimiteVeiculos)
        .Executar();
    return FDb.UltimoId();
}

void TSqliteMensalistas::Salvar(const TMensalista& M)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    FDb.Preparar(
           "UPDATE mensalistas SET nome = ?, cpf_cnpj = ?, telefone = ?, whatsapp = ?, email = ?, observacao = ?, "
           "valor = ?, dia_vencimento = ?, valido_ate = ?, ativo = ?, varios_veiculos = ?, limite_veiculos = ? "
           "WHERE id = ? AND empresa_id = ?")
        .Ligar(M.Nome, M.CpfCnpj, M.Telefone, M.Whatsapp, M.Email, M.Observacao, M.Valor, M.DiaVencimento, M.ValidoAte,
            M.Ativo, M.VariosVeiculos, M.LimiteVeiculos, M.Id, M.EmpresaId)
        .Executar();
    // Copies the contract's active flag onto all its vehicles in the same transaction, so plate
    // lookups stop or resume matching together with the contract.
    FDb.Preparar("UPDATE mensalista_veiculos SET contrato_ativo = ? WHERE mensalista_id = ?")
        .Ligar(M.Ativo, M.Id)
        .Executar();
    Tx.Confirmar();
}

int64_t TSqliteMensalistas::AdicionarVeiculo(const TVeiculoMensalista& V)
{
    auto Trava = FDb.Travar();
    // INSERT … SELECT copies the customer's current ativo into contrato_ativo. The customer id is
    // bound twice: once as a value and once for the lookup.
    FDb.Preparar("INSERT INTO mensalista_veiculos (empresa_id, mensalista_id, placa, modelo, cor, contrato_ativo) "
                 "SELECT ?, ?, ?, ?, ?, ativo FROM mensalistas WHERE id = ?")
        .Ligar(V.EmpresaId, V.MensalistaId, V.Placa, V.Modelo, V.Cor, V.MensalistaId)
        .Executar();
    return FDb.UltimoId();
}

bool TSqliteMensalistas::RemoverVeiculo(int64_t MensalistaId, int64_t VeiculoId)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("DELETE FROM mensalista_veiculos WHERE id = ? AND mensalista_id = ?")
        .Ligar(VeiculoId, MensalistaId)
        .Executar();
    // True only when the vehicle existed and belonged to that customer.
    return FDb.Alteradas() == 1;
}

std::optional<TMensalista> TSqliteMensalistas::AtivoDaPlaca(int64_t EmpresaId, const std::string& Placa)
{
    // EmpresaId is bound twice because the filter names it in both the outer and the inner query.
    // The plate must match exactly, on an active contract of an active customer. With no ORDER BY,
    // which of several matching customers comes first is not fixed.
    auto L = Consultar("WHERE m.empresa_id = ? AND m.ativo = 1 AND m.id IN (SELECT mensalista_id FROM "
                       "mensalista_veiculos WHERE empresa_id = ? AND placa = ? AND contrato_ativo = 1)",
        EmpresaId, EmpresaId, Placa);
    if (L.empty())
        return std::nullopt;
    return L.front();
}

std::vector<TTicket> TSqliteMensalistas::NoPatio(int64_t EmpresaId, int64_t MensalistaId)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT id, numero, placa, entrada FROM tickets WHERE empresa_id = ? AND mensalista_id = ? "
                            "AND status = 'aberto' ORDER BY entrada, id");
    Cmd.Ligar(EmpresaId, MensalistaId);
    std::vector<TTicket> Lista;
    while (Cmd.Passo()) {
        // Only id, number, plate and entry time are read. The other fields keep TTicket's
        // defaults, apart from the company and the monthly flag set here.
        TTicket T;
        T.Id = Cmd.Inteiro(0);
        T.EmpresaId = EmpresaId;
        T.Numero = Cmd.Inteiro(1);
        T.Placa = Cmd.Texto(2);
        T.Entrada = Cmd.Inteiro(3);
        T.Mensalista = true;
        Lista.push_back(T);
    }
    return Lista;
}

void TSqliteMensalistas::MarcarTicket(int64_t TicketId, int64_t MensalistaId)
{
    auto Trava = FDb.Travar();
    // Links the ticket by its id alone.
    FDb.Preparar("UPDATE tickets SET mensalista_id = ? WHERE id = ?").Ligar(MensalistaId, TicketId).Executar();
}

int64_t TSqliteMensalistas::Receber(const TMensalidade& D)
{
    auto Trava = FDb.Travar();
    FDb.Preparar("INSERT INTO mensalidades (empresa_id, mensalista_id, competencia, valor, forma_pagamento_id, forma, "
                 "tipo, recebido_em, estacao, operador, caixa_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(D.EmpresaId, D.MensalistaId, D.Competencia, D.Valor, D.FormaId, D.Forma, D.Tipo, D.RecebidoEm, D.Estacao,
            D.Operador, D.CaixaId)
        .Executar();
    return FDb.UltimoId();
}

std::vector<TMensalidade> TSqliteMensalistas::Mensalidades(int64_t MensalistaId, int Limite)
{
    // Newest Competencia first, then newest receipt. Limite is bound as a parameter.
    return ConsultarMensalidades(
        "WHERE d.mensalista_id = ? ORDER BY d.competencia DESC, d.id DESC LIMIT ?", MensalistaId, Limite);
}

bool TSqliteMensalistas::CompetenciaRecebida(int64_t MensalistaId, const std::string& Competencia)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT 1 FROM mensalidades WHERE mensalista_id = ? AND competencia = ?");
    Cmd.Ligar(MensalistaId, Competencia);
    // True when at least one receipt exists for this customer and Competencia.
    return Cmd.Passo();
}

std::vector<TMensalidade> TSqliteMensalistas::DoCaixa(int64_t CaixaId)
{
    // Listed in receipt order, with id breaking ties.
    return ConsultarMensalidades("WHERE d.caixa_id = ? ORDER BY d.recebido_em, d.id", CaixaId);
}
