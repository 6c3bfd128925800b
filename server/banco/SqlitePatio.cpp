/*
 * Stores weekday tariffs and parking tickets. Tariffs are one JSON document per company and
 * weekday, and Semana always returns all seven days. Tickets are read through Consultar, which
 * binds the integer parameters before the text ones. Opening (Entrar) and closing (Fechar) are
 * guarded by status checks inside a transaction, and closing records the payments against the
 * station's open drawer. Corrections to a ticket change it and log a row through Registrar in the
 * same transaction.
 */
#include <nlohmann/json.hpp>

#include "Cripto.h"
#include "SqliteAreas.h"

std::array<TTarifa, 7> TSqliteTarifas::Semana(int64_t EmpresaId)
{
    // Each day starts with only Dia set, from 0 to 6. A day with no stored row keeps these
    // defaults.
    std::array<TTarifa, 7> Dias;
    for (int D = 0; D < 7; ++D)
        Dias[static_cast<size_t>(D)].Dia = D;
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT dia_semana, dados FROM tarifas WHERE empresa_id = ?");
    Cmd.Ligar(1, EmpresaId);
    while (Cmd.Passo()) {
        // dia_semana is used directly as the array index.
        TTarifa& T = Dias[static_cast<size_t>(Cmd.Inteiro(0))];
        // Parsing has exceptions turned off, so malformed JSON yields a discarded value instead of
        // throwing.
        AplicarTarifa(nlohmann::json::parse(Cmd.Texto(1), nullptr, false), T);
    }
    return Dias;
}

void TSqliteTarifas::Salvar(int64_t EmpresaId, const std::vector<TTarifa>& Dias)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // Upserts one row per given day. Days not in Dias keep their stored tariff.
    for (const auto& T : Dias)
        FDb.Preparar("INSERT INTO tarifas (empresa_id, dia_semana, dados) VALUES (?, ?, ?) "
                     "ON CONFLICT (empresa_id, dia_semana) DO UPDATE SET dados = excluded.dados")
            .Ligar(1, EmpresaId)
            .Ligar(2, int64_t{T.Dia})
            .Ligar(3, TarifaJson(T).dump())
            .Executar();
    Tx.Confirmar();
}

namespace {
// The last column joins the ticket's distinct payment method names with ", ", and is null when the
// ticket has no payments.
const char* const ColunasTicket
    = "t.id, t.empresa_id, t.numero, t.placa, t.marca, t.modelo, t.cor, t.tipo_ticket, t.is_mensalista, t.is_cortesia, "
      "t.status, t.entrada, t.saida, t.cpf_cliente, t.estacao, t.operador_entrada, t.operador_saida, "
      "t.valor_estacionamento, t.desconto, t.valor_produtos, t.valor_servicos, t.valor_total, t.link, "
      "(SELECT group_concat(forma, ', ') FROM (SELECT DISTINCT forma FROM pagamentos WHERE ticket_id = t.id))";

TTicket LerTicket(const TComando& C)
{
    TTicket T;
    T.Id = C.Inteiro(0);
    T.EmpresaId = C.Inteiro(1);
    T.Numero = C.Inteiro(2);
    T.Placa = C.Texto(3);
    T.Marca = C.Texto(4);
    T.Modelo = C.Texto(5);
    T.Cor = C.Texto(6);
    T.Tipo = C.Texto(7);
    T.Mensalista = C.Inteiro(8) != 0;
    T.Cortesia = C.Inteiro(9) != 0;
    T.Status = C.Texto(10);
    T.Entrada = C.Inteiro(11);
    T.Saida = C.InteiroOpcional(12);
    T.Documento = C.Texto(13);
    T.Estacao = C.Texto(14);
    T.OperadorEntrada = C.Texto(15);
    T.OperadorSaida = C.Texto(16);
    T.ValorEstacionamento = C.Inteiro(17);
    T.Desconto = C.Inteiro(18);
    T.ValorProdutos = C.Inteiro(19);
    T.ValorServicos = C.Inteiro(20);
    T.ValorTotal = C.Inteiro(21);
    T.Link = C.Texto(22);
    // A ticket with no payments has null in the last column, which is read as an empty string.
    T.Formas = C.Nulo(23) ? "" : C.Texto(23);
    return T;
}

// The last column is 1 when the payment's drawer is closed, and 0 when that drawer is open or the
// payment has no drawer.
const char* const ColunasPagamento
    = "p.id, p.ticket_id, p.forma_pagamento_id, p.forma, p.tipo, p.valor, p.recebido, p.pix_integrado, p.caixa_id, "
      "COALESCE((SELECT status = 'fechado' FROM caixas WHERE id = p.caixa_id), 0)";

TPagamento LerPagamento(const TComando& C)
{
    return TPagamento{C.Inteiro(0), C.Inteiro(1), C.Inteiro(2), C.Texto(3), C.Texto(4), C.Inteiro(5), C.Inteiro(6),
        C.Inteiro(7) != 0, C.InteiroOpcional(8), C.Inteiro(9) != 0};
}
} // namespace

// Placeholders are numbered across both lists with every integer before any text, so the filter
// must put its integer '?'s first. For example, "empresa_id = ? AND placa = ?" takes Numeros
// {EmpresaId} and then Textos {Placa}.
std::vector<TTicket> TSqliteTickets::Consultar(
    const std::string& Filtro, const std::vector<std::string>& Textos, const std::vector<int64_t>& Numeros)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasTicket + " FROM tickets t " + Filtro);
    int I = 1;
    for (const auto N : Numeros)
        Cmd.Ligar(I++, N);
    for (const auto& T : Textos)
        Cmd.Ligar(I++, T);
    std::vector<TTicket> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerTicket(Cmd));
    return Lista;
}

TDesfecho TSqliteTickets::Entrar(TTicket& T)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    {
        // A plate that already has an open ticket in this company cannot enter again.
        auto Aberto = FDb.Preparar("SELECT 1 FROM tickets WHERE empresa_id = ? AND placa = ? AND status = 'aberto'");
        Aberto.Ligar(1, T.EmpresaId).Ligar(2, T.Placa);
        if (Aberto.Passo())
            return TDesfecho::Conflito;
    }
    // Numbers run per company: when the highest is 41 the next is 42, and the first ticket gets 1.
    // The read and the insert share one lock and transaction.
    auto Proximo = FDb.Preparar("SELECT COALESCE(MAX(numero), 0) + 1 FROM tickets WHERE empresa_id = ?");
    Proximo.Ligar(1, T.EmpresaId);
    Proximo.Passo();
    T.Numero = Proximo.Inteiro(0);
    T.Link = TokenAleatorio(18);
    FDb.Preparar(
           "INSERT INTO tickets (empresa_id, numero, placa, marca, modelo, cor, tipo_ticket, is_mensalista, "
           "is_cortesia, entrada, estacao, operador_entrada, link) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(1, T.EmpresaId)
        .Ligar(2, T.Numero)
        .Ligar(3, T.Placa)
        .Ligar(4, T.Marca)
        .Ligar(5, T.Modelo)
        .Ligar(6, T.Cor)
        .Ligar(7, T.Tipo)
        .Ligar(8, int64_t{T.Mensalista})
        .Ligar(9, int64_t{T.Cortesia})
        .Ligar(10, T.Entrada)
        .Ligar(11, T.Estacao)
        .Ligar(12, T.OperadorEntrada)
        .Ligar(13, T.Link)
        .Executar();
    // T is taken by reference, so the caller gets back the assigned number, link and id.
    T.Id = FDb.UltimoId();
    Tx.Confirmar();
    return TDesfecho::Feito;
}

std::optional<TTicket> TSqliteTickets::PorId(int64_t EmpresaId, int64_t Id)
{
    auto L = Consultar("WHERE t.empresa_id = ? AND t.id = ?", {}, {EmpresaId, Id});
    if (L.empty())
        return std::nullopt;
    return L.front();
}

std::optional<TTicket> TSqliteTickets::PorLink(const std::string& Link)
{
    auto L = Consultar("WHERE t.link = ?", {Link}, {});
    if (L.empty())
        return std::nullopt;
    return L.front();
}

std::vector<TTicket> TSqliteTickets::Abertos(int64_t EmpresaId)
{
    return Consultar("WHERE t.empresa_id = ? AND t.status = 'aberto' ORDER BY t.entrada, t.id", {}, {EmpresaId});
}

std::vector<TTicket> TSqliteTickets::Buscar(int64_t EmpresaId, const std::string& Termo, int Limite)
{
    // LIKE's own wildcards in the term are taken literally.
    std::string Padrao = "%";
    // For example, "AB_1" becomes "%AB\_1%", which matches only a literal underscore.
    for (char C : Termo) {
        if (C == '%' || C == '_' || C == '\\')
            Padrao += '\\';
        Padrao += C;
    }
    // The raw term is also bound for the number test. An all-zero term such as "000" trims to an
    // empty string and matches no number. Limite is written into the SQL text.
    Padrao += "%";
    // A number typed with leading zeros (a scanned barcode) is still that ticket's number.
    return Consultar(
        "WHERE t.empresa_id = ? AND (t.placa LIKE ? ESCAPE '\\' OR CAST(t.numero AS TEXT) = ltrim(?, '0')) "
        "ORDER BY t.id DESC LIMIT "
            + std::to_string(Limite),
        {Padrao, Termo}, {EmpresaId});
}

std::optional<TTicket> TSqliteTickets::UltimoDaPlaca(int64_t EmpresaId, const std::string& Placa)
{
    // The newest ticket by id wins.
    auto L = Consultar("WHERE t.empresa_id = ? AND t.placa = ? ORDER BY t.id DESC LIMIT 1", {Placa}, {EmpresaId});
    if (L.empty())
        return std::nullopt;
    return L.front();
}

std::vector<TTicket> TSqliteTickets::Fechados(int64_t EmpresaId, int64_t De, int64_t Ate)
{
    // The range is half-open: a ticket closed exactly at Ate falls in the next period.
    return Consultar("WHERE t.empresa_id = ? AND t.status = 'finalizado' AND t.saida >= ? AND t.saida < ? "
                     "ORDER BY t.saida DESC",
        {}, {EmpresaId, De, Ate});
}

TDesfecho TSqliteTickets::Fechar(const TFechamento& F)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // Only an open ticket of this company is closed, so a second close or an unknown id changes no
    // row.
    FDb.Preparar("UPDATE tickets SET status = 'finalizado', saida = ?, operador_saida = ?, cpf_cliente = ?, "
                 "valor_estacionamento = ?, valor_total = ? WHERE id = ? AND empresa_id = ? AND status = 'aberto'")
        .Ligar(1, F.Saida)
        .Ligar(2, F.Operador)
        .Ligar(3, F.Documento)
        .Ligar(4, F.ValorEstacionamento)
        .Ligar(5, F.ValorTotal)
        .Ligar(6, F.TicketId)
        .Ligar(7, F.EmpresaId)
        .Executar();
    // When the close did not apply, no payment is written.
    if (FDb.Alteradas() != 1)
        return TDesfecho::Conflito;
    std::optional<int64_t> Caixa;
    {
        // Finds the station's open drawer, if there is one. Without one, Caixa stays empty and the
        // payments are recorded with no drawer.
        auto Cmd = FDb.Preparar("SELECT id FROM caixas WHERE empresa_id = ? AND estacao = ? AND status = 'aberto'");
        Cmd.Ligar(1, F.EmpresaId).Ligar(2, F.Estacao);
        if (Cmd.Passo())
            Caixa = Cmd.Inteiro(0);
    }
    // Each payment keeps the method name and type it was given.
    for (const auto& P : F.Pagamentos)
        FDb.Preparar("INSERT INTO pagamentos (ticket_id, forma_pagamento_id, forma, tipo, valor, recebido, caixa_id) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .Ligar(1, F.TicketId)
            .Ligar(2, P.FormaId)
            .Ligar(3, P.Forma)
            .Ligar(4, P.Tipo)
            .Ligar(5, P.Valor)
            .Ligar(6, P.Recebido)
            .Ligar(7, Caixa)
            .Executar();
    Tx.Confirmar();
    return TDesfecho::Feito;
}

std::vector<TPagamento> TSqliteTickets::Pagamentos(int64_t EmpresaId, int64_t TicketId)
{
    auto Trava = FDb.Travar();
    // The join with tickets scopes the payments to the company.
    auto Cmd = FDb.Preparar(std::string("SELECT ") + ColunasPagamento
        + " FROM pagamentos p JOIN tickets t ON t.id = p.ticket_id "
          "WHERE t.empresa_id = ? AND p.ticket_id = ? ORDER BY p.id");
    Cmd.Ligar(1, EmpresaId).Ligar(2, TicketId);
    std::vector<TPagamento> Lista;
    while (Cmd.Passo())
        Lista.push_back(LerPagamento(Cmd));
    return Lista;
}

std::vector<std::string> TSqliteTickets::Sugestoes(int64_t EmpresaId, const std::string& Coluna)
{
    // The column name comes from the routes' fixed choice, never from the request.
    const std::string Nome = Coluna == "cor" ? "cor" : "modelo";
    auto Trava = FDb.Travar();
    // Gives the 200 most used non-empty values, most frequent first.
    auto Cmd = FDb.Preparar("SELECT " + Nome + " FROM tickets WHERE empresa_id = ? AND " + Nome + " <> '' GROUP BY "
        + Nome + " ORDER BY COUNT(*) DESC LIMIT 200");
    Cmd.Ligar(1, EmpresaId);
    std::vector<std::string> Lista;
    while (Cmd.Passo())
        Lista.push_back(Cmd.Texto(0));
    return Lista;
}

// Takes no lock or transaction. TrocarForma, AjustarValor and AlterarDocumento call it inside
// theirs, so the log row is written together with the change it describes.
void TSqliteTickets::Registrar(const TCorrecao& C)
{
    FDb.Preparar("INSERT INTO correcoes (empresa_id, ticket_id, usuario_id, campo, antes, depois, motivo, observacao, "
                 "criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Ligar(1, C.EmpresaId)
        .Ligar(2, C.TicketId)
        .Ligar(3, C.UsuarioId)
        .Ligar(4, C.Campo)
        .Ligar(5, C.Antes)
        .Ligar(6, C.Depois)
        .Ligar(7, C.Motivo)
        .Ligar(8, C.Observacao)
        .Ligar(9, C.Quando)
        .Executar();
}

void TSqliteTickets::TrocarForma(int64_t PagamentoId, const TFormaPagamento& Forma, const TCorrecao& C)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // Matching ticket_id as well means a payment of another ticket is not touched.
    FDb.Preparar("UPDATE pagamentos SET forma_pagamento_id = ?, forma = ?, tipo = ? WHERE id = ? AND ticket_id = ?")
        .Ligar(1, Forma.Id)
        .Ligar(2, Forma.Nome)
        .Ligar(3, Forma.Tipo)
        .Ligar(4, PagamentoId)
        .Ligar(5, C.TicketId)
        .Executar();
    Registrar(C);
    Tx.Confirmar();
}

void TSqliteTickets::AjustarValor(int64_t ValorTotal, std::optional<int64_t> FormaId, const TCorrecao& C)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    // The right-hand values are the row's old ones, so the change lands in desconto. For example,
    // a total of 5000 with desconto 0, set to 3000, gives desconto 2000; raising a total lowers
    // desconto.
    FDb.Preparar(
           "UPDATE tickets SET desconto = desconto + valor_total - ?, valor_total = ? WHERE id = ? AND empresa_id = ?")
        .Ligar(1, ValorTotal)
        .Ligar(2, ValorTotal)
        .Ligar(3, C.TicketId)
        .Ligar(4, C.EmpresaId)
        .Executar();
    // The money recorded follows the new value: all of it on one method (the
    // chosen one, else the first payment's), so the drawer adds up.
    auto Cmd = FDb.Preparar("SELECT id, forma_pagamento_id FROM pagamentos WHERE ticket_id = ? ORDER BY id");
    Cmd.Ligar(1, C.TicketId);
    std::vector<std::pair<int64_t, int64_t>> Pagos;
    while (Cmd.Passo())
        Pagos.push_back({Cmd.Inteiro(0), Cmd.Inteiro(1)});
    // Only the first payment keeps any money: payments of 2000 and 3000 with a new total of 4000
    // become 4000 and 0.
    for (size_t I = 0; I < Pagos.size(); ++I)
        FDb.Preparar("UPDATE pagamentos SET valor = ?, recebido = ? WHERE id = ?")
            .Ligar(1, I == 0 ? ValorTotal : int64_t{0})
            .Ligar(2, I == 0 ? ValorTotal : int64_t{0})
            .Ligar(3, Pagos[I].first)
            .Executar();
    // Moves the first payment onto the chosen method, copying its id, name and type. An id with no
    // matching method matches no row and changes nothing.
    if (FormaId && !Pagos.empty())
        FDb.Preparar("UPDATE pagamentos SET forma_pagamento_id = f.id, forma = f.nome, tipo = f.tipo "
                     "FROM formas_pagamento f WHERE f.id = ? AND pagamentos.id = ?")
            .Ligar(1, *FormaId)
            .Ligar(2, Pagos.front().first)
            .Executar();
    Registrar(C);
    Tx.Confirmar();
}

void TSqliteTickets::AlterarDocumento(const std::string& Documento, const TCorrecao& C)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    FDb.Preparar("UPDATE tickets SET cpf_cliente = ? WHERE id = ? AND empresa_id = ?")
        .Ligar(1, Documento)
        .Ligar(2, C.TicketId)
        .Ligar(3, C.EmpresaId)
        .Executar();
    Registrar(C);
    Tx.Confirmar();
}

std::vector<TCorrecao> TSqliteTickets::Correcoes(int64_t EmpresaId, int64_t TicketId)
{
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT usuario_id, campo, antes, depois, motivo, observacao, criado_em FROM correcoes "
                            "WHERE empresa_id = ? AND ticket_id = ? ORDER BY id");
    Cmd.Ligar(1, EmpresaId).Ligar(2, TicketId);
    std::vector<TCorrecao> Lista;
    // Company and ticket come from the arguments; the rest is read from the row by position.
    while (Cmd.Passo())
        Lista.push_back(TCorrecao{EmpresaId, TicketId, Cmd.Inteiro(0), Cmd.Texto(1), Cmd.Texto(2), Cmd.Texto(3),
            Cmd.Texto(4), Cmd.Texto(5), Cmd.Inteiro(6)});
    return Lista;
}
