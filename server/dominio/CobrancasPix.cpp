#include "CobrancasPix.h"

#include <sodium.h>

#include <algorithm>
#include <map>
#include <optional>

#include "ContaBancaria.h"
#include "Patio.h"

namespace {
// A charge that expired this long ago is still checked each round: a payment made at the last moment
// may be confirmed late. After that, the daily sweep of what the bank received covers it.
const int64_t ToleranciaExpirada = 3600;
// Charges checked per round, and how far back the daily sweep looks.
const int LoteConferencia = 50;
const int64_t JanelaVarredura = 2 * 86400;
const int64_t PeriodoPadrao = 60, PeriodoMinimo = 5;

TRecusa SemCobranca()
{
    return NaoEncontrado("Este ticket não tem cobrança Pix.", "sem_cobranca_pix");
}

std::string NovoTxid()
{
    // 32 characters of 62: the standard allows 26 to 35 alphanumerics.
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string txid(32, ' ');
    for (char& c : txid)
        c = alfabeto[randombytes_uniform(sizeof alfabeto - 1)];
    return txid;
}

TEstadoPix Estado(const TCobrancaTicket& c, int64_t agora)
{
    return {c, c.Status == "ativa" && c.ExpiraEm <= agora ? "expirada" : c.Status};
}

TRecusa FalhaDoBanco(const std::string& erro)
{
    return FalhaExterna("banco_recusou", erro);
}

// The company's bank, ready to be asked about charges; refused, saying why, when it is not.
TResultado<TAcessoPix> BancoPronto(TAmbiente& a, int64_t empresaId)
{
    return AcessoPix(a, ContaBancaria(a, empresaId).Valor());
}

// The ticket closed by the charge's payment, as the exit would have closed it when the charge was
// asked; nullopt when it no longer can be (closed another way, items changed, no Pix method).
std::optional<TFechamento> FechamentoPago(TAmbiente& a, const TCobrancaTicket& c, int64_t pagoEm)
{
    const auto t = a.Banco.Tickets().PorId(c.EmpresaId, c.TicketId);
    if (!t || t->Status != "aberto")
        return std::nullopt;
    const TCalculo calculo = Calcular(a, *t, c.CriadaEm);
    if (calculo.Total != c.Valor)
        return std::nullopt;
    const auto formas = a.Banco.FormasPagamento().Listar(c.EmpresaId, false);
    const auto pix
        = std::find_if(formas.begin(), formas.end(), [](const TFormaPagamento& f) { return f.Tipo == "pix"; });
    if (pix == formas.end())
        return std::nullopt;
    TFechamento f;
    f.EmpresaId = c.EmpresaId;
    f.TicketId = c.TicketId;
    f.Saida = pagoEm;
    f.Operador = "Pix";
    f.Documento = t->Documento;
    f.ValorEstacionamento = calculo.Cobranca.Valor;
    f.Desconto = calculo.Desconto;
    f.ValorTotal = c.Valor;
    f.ValorProdutos = t->ValorProdutos;
    f.ValorServicos = t->ValorServicos;
    // Into the drawer that was open where the charge was asked, while it still is.
    const auto caixa = c.Estacao.empty() ? std::nullopt : a.Banco.Caixas().Aberto(c.EmpresaId, c.Estacao);
    if (caixa && c.CaixaId == caixa->Id)
        f.Estacao = c.Estacao;
    TPagamento pg;
    pg.FormaId = pix->Id;
    pg.Forma = pix->Nome;
    pg.Tipo = pix->Tipo;
    pg.Valor = pg.Recebido = c.Valor;
    pg.PixIntegrado = true;
    f.Pagamentos.push_back(pg);
    return f;
}

// Books the charge when the bank says it was paid in full: the charge marked paid by that bank
// payment and the ticket closed, in one transaction. A payment for a ticket closed another way
// is kept on the charge for the administrator. True when this call booked it.
bool Baixar(TAmbiente& a, const TCobrancaTicket& c, const TCobrancaPix& noBanco)
{
    if (noBanco.Status == "REMOVIDA_PELO_USUARIO_RECEBEDOR" || noBanco.Status == "REMOVIDA_PELO_PSP") {
        a.Banco.CobrancasPix().Encerrar(c.Id, "removida");
        return false;
    }
    if (noBanco.Status != "CONCLUIDA" || noBanco.Txid != c.Txid || noBanco.Valor != c.Valor || noBanco.Pix.empty())
        return false;
    int64_t recebido = 0;
    for (const auto& pix : noBanco.Pix)
        recebido += pix.Valor;
    const TPixRecebido& pagamento = noBanco.Pix.front();
    if (recebido != c.Valor || pagamento.EndToEndId.empty())
        return false;
    const int64_t pagoEm = pagamento.Horario > 0 ? pagamento.Horario : a.Relogio.Agora();
    bool baixou = false;
    a.Banco.EmUmaTransacao([&] {
        if (!a.Banco.CobrancasPix().MarcarPaga(c.Id, pagamento.EndToEndId, pagoEm))
            return;
        baixou = true;
        const auto fechamento = FechamentoPago(a, c, pagoEm);
        if (!fechamento || a.Banco.Tickets().Fechar(*fechamento) != TDesfecho::Feito)
            a.Banco.CobrancasPix().MarcarSemBaixa(c.Id);
    });
    return baixou;
}

// Asks the bank about the charge and books it if paid; an unreachable bank leaves it for the next round.
bool Conferir(TAmbiente& a, const TAcessoPix& acesso, const TCobrancaTicket& c)
{
    const auto r = a.BancoPix.ConsultarCobranca(acesso, c.Txid);
    return r.Ok() && Baixar(a, c, r.Valor);
}

// Ends the ticket's live charge at the bank (an expired one only here); refused when the bank would not.
TResultado<TEstadoPix> Encerrar(TAmbiente& a, const TAcessoPix& acesso, const TCobrancaTicket& c)
{
    const int64_t agora = a.Relogio.Agora();
    if (c.ExpiraEm <= agora) {
        a.Banco.CobrancasPix().Encerrar(c.Id, "expirada");
        return Estado(*a.Banco.CobrancasPix().PorTxid(c.EmpresaId, c.Txid), agora);
    }
    const auto r = a.BancoPix.RemoverCobranca(acesso, c.Txid);
    if (!r.Ok()) {
        // Refused most likely because it was paid meanwhile: then it is booked now.
        Conferir(a, acesso, c);
        const auto guardada = a.Banco.CobrancasPix().PorTxid(c.EmpresaId, c.Txid);
        if (guardada && guardada->Status == "paga")
            return Estado(*guardada, agora);
        return FalhaDoBanco("O banco não removeu a cobrança: " + r.Erro);
    }
    a.Banco.CobrancasPix().Encerrar(c.Id, "removida");
    return Estado(*a.Banco.CobrancasPix().PorTxid(c.EmpresaId, c.Txid), agora);
}
} // namespace

TResultado<TEstadoPix> CobrarPix(TAmbiente& a, const TPedidoPix& pedido)
{
    const auto t = a.Banco.Tickets().PorId(pedido.EmpresaId, pedido.TicketId);
    if (!t)
        return NaoEncontrado("Ticket não encontrado.");
    if (t->Status != "aberto")
        return Conflito("ticket_fechado", "Este ticket já foi fechado.");
    const auto visao = ContaBancaria(a, pedido.EmpresaId).Valor();
    if (!visao.Conta.Ativo)
        return Conflito("banco_desligado",
            "O recebimento por Pix integrado está desligado. Ligue-o na configuração "
            "do banco.");
    if (visao.CertificadoVencido)
        return Invalido(
            "O certificado do banco venceu. Envie um novo na configuração do banco.", "certificado_vencido");
    const auto acesso = AcessoPix(a, visao);
    if (!acesso.Ok())
        return acesso.Recusa();
    if (visao.Conta.ChavePix.empty())
        return Invalido("Informe a chave Pix recebedora na configuração do banco.");
    const int64_t agora = a.Relogio.Agora();
    const int64_t total = Calcular(a, *t, agora).Total;
    if (t->Mensalista || t->Cortesia || total <= 0)
        return Invalido("Nada a cobrar.", "nada_a_cobrar");

    if (const auto ultima = a.Banco.CobrancasPix().UltimaDoTicket(t->EmpresaId, t->Id);
        ultima && ultima->Status == "ativa") {
        if (ultima->ExpiraEm > agora && ultima->Valor == total)
            return Estado(*ultima, agora);
        const auto encerrada = Encerrar(a, acesso.Valor(), *ultima);
        if (!encerrada.Ok() || encerrada->Status == "paga")
            return encerrada;
    }

    TPedidoCobrancaPix pedidoBanco;
    pedidoBanco.Txid = NovoTxid();
    pedidoBanco.Chave = visao.Conta.ChavePix;
    pedidoBanco.Valor = total;
    pedidoBanco.Expiracao = visao.Conta.ExpiracaoPadrao;
    pedidoBanco.Solicitacao = "Ticket " + std::to_string(t->Numero) + " - " + t->Placa;
    const auto criada = a.BancoPix.CriarCobranca(acesso.Valor(), pedidoBanco);
    if (!criada.Ok())
        return FalhaDoBanco("O banco não criou a cobrança: " + criada.Erro);
    if (criada.Valor.Txid != pedidoBanco.Txid || criada.Valor.Valor != total || criada.Valor.CopiaECola.empty())
        return FalhaDoBanco("O banco respondeu uma cobrança diferente da pedida.");

    TCobrancaTicket c;
    c.EmpresaId = t->EmpresaId;
    c.TicketId = t->Id;
    c.Txid = pedidoBanco.Txid;
    c.CopiaECola = criada.Valor.CopiaECola;
    c.Valor = total;
    c.Estacao = pedido.Estacao;
    if (!pedido.Estacao.empty())
        if (const auto caixa = a.Banco.Caixas().Aberto(t->EmpresaId, pedido.Estacao))
            c.CaixaId = caixa->Id;
    c.CriadaEm = agora;
    c.ExpiraEm = agora + pedidoBanco.Expiracao;
    if (a.Banco.CobrancasPix().Criar(c) == TDesfecho::Conflito) {
        // Another request made the ticket's charge meanwhile: that one stands, this one goes.
        a.BancoPix.RemoverCobranca(acesso.Valor(), c.Txid);
        const auto viva = a.Banco.CobrancasPix().UltimaDoTicket(t->EmpresaId, t->Id);
        return Estado(*viva, agora);
    }
    return Estado(c, agora);
}

TResultado<TEstadoPix> ConsultarPix(TAmbiente& a, int64_t empresaId, int64_t ticketId)
{
    if (!a.Banco.Tickets().PorId(empresaId, ticketId))
        return NaoEncontrado("Ticket não encontrado.");
    const auto c = a.Banco.CobrancasPix().UltimaDoTicket(empresaId, ticketId);
    if (!c)
        return SemCobranca();
    return Estado(*c, a.Relogio.Agora());
}

TResultado<TEstadoPix> RemoverPix(TAmbiente& a, int64_t empresaId, int64_t ticketId)
{
    if (!a.Banco.Tickets().PorId(empresaId, ticketId))
        return NaoEncontrado("Ticket não encontrado.");
    const auto c = a.Banco.CobrancasPix().UltimaDoTicket(empresaId, ticketId);
    if (!c)
        return SemCobranca();
    if (c->Status != "ativa")
        return Estado(*c, a.Relogio.Agora());
    const auto acesso = BancoPronto(a, empresaId);
    if (!acesso.Ok())
        return acesso.Recusa();
    return Encerrar(a, acesso.Valor(), *c);
}

TResultado<int> ReceberAvisoPix(TAmbiente& a, const std::string& token, const std::vector<std::string>& txids)
{
    const auto conta = a.Banco.ContasBancarias().PorTokenAviso(token);
    if (!conta)
        return NaoEncontrado("Aviso desconhecido.");
    const auto acesso = BancoPronto(a, conta->EmpresaId);
    if (!acesso.Ok())
        return acesso.Recusa();
    int baixados = 0;
    for (const auto& txid : txids)
        if (const auto c = a.Banco.CobrancasPix().PorTxid(conta->EmpresaId, txid); c && c->Status != "paga")
            baixados += Conferir(a, acesso.Valor(), *c) ? 1 : 0;
    return baixados;
}

int64_t PeriodoConciliacaoPix(IAjustes& ajustes)
{
    try {
        return std::max<int64_t>(PeriodoMinimo, std::stoll(ajustes.Ler("pix_conciliacao_segundos").value_or("")));
    } catch (const std::exception&) {
        return PeriodoPadrao;
    }
}

int TConciliadorPix::Rodada()
{
    TAmbiente& a = FAmbiente;
    auto& cobrancas = a.Banco.CobrancasPix();
    const int64_t agora = a.Relogio.Agora();
    const int64_t periodo = PeriodoConciliacaoPix(a.Banco.Ajustes());
    std::map<int64_t, TResultado<TAcessoPix>> bancos;
    const auto banco = [&](int64_t empresaId) -> const TResultado<TAcessoPix>& {
        auto it = bancos.find(empresaId);
        if (it == bancos.end())
            it = bancos.emplace(empresaId, BancoPronto(a, empresaId)).first;
        return it->second;
    };
    int baixados = 0;
    // Held for a whole period: the next check of a charge is the next round after this one's.
    for (const auto& c : cobrancas.Reservar(LoteConferencia, agora, agora + periodo, agora - ToleranciaExpirada))
        if (const auto& acesso = banco(c.EmpresaId); acesso.Ok())
            baixados += Conferir(a, acesso.Valor(), c) ? 1 : 0;
    for (const int64_t empresaId : cobrancas.ReservarVarreduras(agora, agora + 86400)) {
        const auto& acesso = banco(empresaId);
        if (!acesso.Ok())
            continue;
        const auto recebidos = a.BancoPix.Recebidos(acesso.Valor(), agora - JanelaVarredura, agora);
        for (const auto& pix : recebidos.Valor)
            if (const auto c = cobrancas.PorTxid(empresaId, pix.Txid); c && c->Status != "paga")
                baixados += Conferir(a, acesso.Valor(), *c) ? 1 : 0;
    }
    return baixados;
}
