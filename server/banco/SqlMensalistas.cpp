/*
 * Reads and writes monthly customers, their vehicles and their fee receipts on one shared
 * connection, each public method under the connection's lock. Customer listings go through
 * Consultar, which runs the caller's WHERE filter once for the customers and again inside an IN
 * subquery to fetch all their vehicles in a second query. Receipt listings go through
 * ConsultarMensalidades, which joins the customer's name. Salvar copies a customer's Ativo flag to
 * its vehicles, and AtivoDaPlaca relies on that copy.
 */
#include "SqlMensalistas.h"

#include <map>

namespace {
// Ends in the FROM clause with alias m, so a filter can be appended directly; the column order
// must match the indices read in LerMensalista.
const char* const ColunasMensalista
    = "m.id, m.empresa_id, m.nome, m.cpf_cnpj, m.telefone, m.whatsapp, m.email, m.observacao, m.valor, "
      "m.dia_vencimento, m.valido_ate, m.ativo, m.varios_veiculos, m.limite_veiculos FROM mensalistas m ";

// Flags are stored as integers and read as true for any nonzero value.
TMensalista LerMensalista(const TComando& c)
{
    TMensalista m;
    m.Id = c.Inteiro(0);
    m.EmpresaId = c.Inteiro(1);
    m.Nome = c.Texto(2);
    m.CpfCnpj = c.Texto(3);
    m.Telefone = c.Texto(4);
    m.Whatsapp = c.Texto(5);
    m.Email = c.Texto(6);
    m.Observacao = c.Texto(7);
    m.Valor = c.Inteiro(8);
    m.DiaVencimento = c.Inteiro(9);
    m.ValidoAte = c.Texto(10);
    m.Ativo = c.Inteiro(11) != 0;
    m.VariosVeiculos = c.Inteiro(12) != 0;
    m.LimiteVeiculos = c.Inteiro(13);
    return m;
}

// Ends after the join, so a filter may use both d and m; the order must match LerMensalidade.
const char* const ColunasMensalidade
    = "d.id, d.empresa_id, d.mensalista_id, d.competencia, d.valor, d.forma_pagamento_id, d.forma, d.tipo, "
      "d.recebido_em, d.estacao, d.operador, d.caixa_id, m.nome FROM mensalidades d "
      "JOIN mensalistas m ON m.id = d.mensalista_id ";

TMensalidade LerMensalidade(const TComando& c)
{
    TMensalidade d;
    d.Id = c.Inteiro(0);
    d.EmpresaId = c.Inteiro(1);
    d.MensalistaId = c.Inteiro(2);
    d.Competencia = c.Texto(3);
    d.Valor = c.Inteiro(4);
    d.FormaId = c.Inteiro(5);
    d.Forma = c.Texto(6);
    d.Tipo = c.Texto(7);
    d.RecebidoEm = c.Inteiro(8);
    d.Estacao = c.Texto(9);
    d.Operador = c.Texto(10);
    // The drawer column may be NULL, so it is read as an optional.
    d.CaixaId = c.InteiroOpcional(11);
    d.NomeMensalista = c.Texto(12);
    return d;
}
} // namespace

template <typename... TValores>
std::vector<TMensalista> TSqlMensalistas::Consultar(const std::string& filtro, const TValores&... valores)
{
    auto trava = FDb.Travar();
    std::vector<TMensalista> lista;
    // Maps each customer id to its index in lista, so each vehicle finds its owner without a scan.
    std::map<int64_t, size_t> posicao;
    {
        // The braces end this command before the vehicle query is prepared.
        auto cmd = FDb.Preparar(std::string("SELECT ") + ColunasMensalista + filtro);
        cmd.Ligar(valores...);
        while (cmd.Passo()) {
            lista.push_back(LerMensalista(cmd));
            posicao[lista.back().Id] = lista.size() - 1;
        }
    }
    // With no customers the vehicle query is skipped.
    if (lista.empty())
        return lista;
    // One query for the vehicles of every customer listed, whatever their number.
    auto cmd = FDb.Preparar("SELECT v.id, v.empresa_id, v.mensalista_id, v.placa, v.modelo, v.cor FROM "
                            "mensalista_veiculos v WHERE v.mensalista_id IN (SELECT m.id FROM mensalistas m "
        + filtro + ") ORDER BY v.id");
    // The same values are bound again because the filter repeats inside the subquery, with its
    // parameters in the same order.
    cmd.Ligar(valores...);
    while (cmd.Passo()) {
        TVeiculoMensalista v{cmd.Inteiro(0), cmd.Inteiro(1), cmd.Inteiro(2), cmd.Texto(3), cmd.Texto(4), cmd.Texto(5)};
        // A vehicle whose owner is not in lista is dropped.
        if (const auto it = posicao.find(v.MensalistaId); it != posicao.end())
            lista[it->second].Veiculos.push_back(v);
    }
    return lista;
}

template <typename... TValores>
std::vector<TMensalidade> TSqlMensalistas::ConsultarMensalidades(const std::string& filtro, const TValores&... valores)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar(std::string("SELECT ") + ColunasMensalidade + filtro);
    cmd.Ligar(valores...);
    std::vector<TMensalidade> lista;
    while (cmd.Passo())
        lista.push_back(LerMensalidade(cmd));
    return lista;
}

std::vector<TMensalista> TSqlMensalistas::Listar(int64_t empresaId)
{
    // Orders by name through the connection's case-folding expression, with id breaking ties
    // between equal names.
    return Consultar("WHERE m.empresa_id = ? ORDER BY " + FDb.SemCaixa("m.nome") + ", m.id", empresaId);
}

std::optional<TMensalista> TSqlMensalistas::PorId(int64_t empresaId, int64_t id)
{
    auto l = Consultar("WHERE m.empresa_id = ? AND m.id = ?", empresaId, id);
    if (l.empty())
        return std::nullopt;
    return l.front();
}

int64_t TSqlMensalistas::Criar(const TMensalista& m)
{
    auto trava = FDb.Travar();
    return FDb
        .Preparar("INSERT INTO mensalistas (empresa_id, nome, cpf_cnpj, telefone, whatsapp, email, observacao, valor, "
                  "dia_vencimento, valido_ate, ativo, varios_veiculos, limite_veiculos) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
        .Ligar(m.EmpresaId, m.Nome, m.CpfCnpj, m.Telefone, m.Whatsapp, m.Email, m.Observacao, m.Valor, m.DiaVencimento,
            m.ValidoAte, m.Ativo, m.VariosVeiculos, m.LimiteVeiculos)
        .Id();
}

void TSqlMensalistas::Salvar(const TMensalista& m)
{
    auto trava = FDb.Travar();
    TTransacao tx(FDb);
    // Both updates share one transaction, so a customer and its vehicles never disagree on whether
    // the contract is active.
    FDb.Preparar(
           "UPDATE mensalistas SET nome = ?, cpf_cnpj = ?, telefone = ?, whatsapp = ?, email = ?, observacao = ?, "
           "valor = ?, dia_vencimento = ?, valido_ate = ?, ativo = ?, varios_veiculos = ?, limite_veiculos = ? "
           "WHERE id = ? AND empresa_id = ?")
        .Ligar(m.Nome, m.CpfCnpj, m.Telefone, m.Whatsapp, m.Email, m.Observacao, m.Valor, m.DiaVencimento, m.ValidoAte,
            m.Ativo, m.VariosVeiculos, m.LimiteVeiculos, m.Id, m.EmpresaId)
        .Executar();
    FDb.Preparar("UPDATE mensalista_veiculos SET contrato_ativo = ? WHERE mensalista_id = ?")
        .Ligar(m.Ativo, m.Id)
        .Executar();
    tx.Confirmar();
}

int64_t TSqlMensalistas::AdicionarVeiculo(const TVeiculoMensalista& v)
{
    auto trava = FDb.Travar();
    // The INSERT takes its row from a SELECT on the customer, so contrato_ativo starts as the
    // customer's current ativo; if no customer has that id, no row is inserted. The casts give the
    // bound ids an integer type in the select list.
    return FDb
        .Preparar(
            "INSERT INTO mensalista_veiculos (empresa_id, mensalista_id, placa, modelo, cor, contrato_ativo) "
            "SELECT CAST(? AS BIGINT), CAST(? AS BIGINT), ?, ?, ?, ativo FROM mensalistas WHERE id = ? RETURNING id")
        .Ligar(v.EmpresaId, v.MensalistaId, v.Placa, v.Modelo, v.Cor, v.MensalistaId)
        .Id();
}

bool TSqlMensalistas::RemoverVeiculo(int64_t mensalistaId, int64_t veiculoId)
{
    auto trava = FDb.Travar();
    FDb.Preparar("DELETE FROM mensalista_veiculos WHERE id = ? AND mensalista_id = ?")
        .Ligar(veiculoId, mensalistaId)
        .Executar();
    // True only when exactly one row was deleted; an id belonging to another customer deletes
    // nothing and returns false.
    return FDb.Alteradas() == 1;
}

std::optional<TMensalista> TSqlMensalistas::AtivoDaPlaca(int64_t empresaId, const std::string& placa)
{
    // Both the customer and the vehicle's copied contract flag must be active. empresaId is bound
    // twice because the filter names it twice.
    auto l = Consultar("WHERE m.empresa_id = ? AND m.ativo = 1 AND m.id IN (SELECT mensalista_id FROM "
                       "mensalista_veiculos WHERE empresa_id = ? AND placa = ? AND contrato_ativo = 1)",
        empresaId, empresaId, placa);
    if (l.empty())
        return std::nullopt;
    return l.front();
}

std::vector<TTicket> TSqlMensalistas::NoPatio(int64_t empresaId, int64_t mensalistaId)
{
    auto trava = FDb.Travar();
    // Only open tickets, oldest entry first with id breaking ties.
    auto cmd = FDb.Preparar("SELECT id, numero, placa, entrada FROM tickets WHERE empresa_id = ? AND mensalista_id = ? "
                            "AND status = 'aberto' ORDER BY entrada, id");
    cmd.Ligar(empresaId, mensalistaId);
    std::vector<TTicket> lista;
    while (cmd.Passo()) {
        TTicket t;
        t.Id = cmd.Inteiro(0);
        t.EmpresaId = empresaId;
        t.Numero = cmd.Inteiro(1);
        t.Placa = cmd.Texto(2);
        t.Entrada = cmd.Inteiro(3);
        t.Mensalista = true;
        lista.push_back(t);
    }
    return lista;
}

void TSqlMensalistas::MarcarTicket(int64_t ticketId, int64_t mensalistaId)
{
    auto trava = FDb.Travar();
    FDb.Preparar("UPDATE tickets SET mensalista_id = ? WHERE id = ?").Ligar(mensalistaId, ticketId).Executar();
}

int64_t TSqlMensalistas::Receber(const TMensalidade& d)
{
    auto trava = FDb.Travar();
    return FDb
        .Preparar(
            "INSERT INTO mensalidades (empresa_id, mensalista_id, competencia, valor, forma_pagamento_id, forma, "
            "tipo, recebido_em, estacao, operador, caixa_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
        .Ligar(d.EmpresaId, d.MensalistaId, d.Competencia, d.Valor, d.FormaId, d.Forma, d.Tipo, d.RecebidoEm, d.Estacao,
            d.Operador, d.CaixaId)
        .Id();
}

std::vector<TMensalidade> TSqlMensalistas::Mensalidades(int64_t mensalistaId, int limite)
{
    // Newest competence first; limite is bound to LIMIT.
    return ConsultarMensalidades(
        "WHERE d.mensalista_id = ? ORDER BY d.competencia DESC, d.id DESC LIMIT ?", mensalistaId, limite);
}

bool TSqlMensalistas::CompetenciaRecebida(int64_t mensalistaId, const std::string& competencia)
{
    auto trava = FDb.Travar();
    auto cmd = FDb.Preparar("SELECT 1 FROM mensalidades WHERE mensalista_id = ? AND competencia = ?");
    cmd.Ligar(mensalistaId, competencia);
    // True as soon as one receipt row exists for that competence.
    return cmd.Passo();
}

std::vector<TMensalidade> TSqlMensalistas::DoCaixa(int64_t caixaId)
{
    // Receipts of one drawer in the order they were received.
    return ConsultarMensalidades("WHERE d.caixa_id = ? ORDER BY d.recebido_em, d.id", caixaId);
}
