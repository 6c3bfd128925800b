#include "Patio.h"

#include <algorithm>
#include <cctype>

#include "Mensalistas.h"
#include "Operador.h"
#include "Tempo.h"

namespace {
std::string Politica(const TConfigEmpresa& Cfg, const TTicket& T, bool Saida)
{
    if (Saida)
        return T.Mensalista ? Cfg.ImpMensalistaSaida : Cfg.ImpAvulsoSaida;
    return T.Mensalista ? Cfg.ImpMensalistaEntrada : Cfg.ImpAvulsoEntrada;
}

TRecusa JaFechado()
{
    return Conflito("ticket_fechado", "Este ticket já foi fechado.");
}

// Spreads the change over the payments that allow it, last first; false when they cannot hold it.
bool DescontarTroco(std::vector<TPagamento>& Pagamentos, const std::vector<bool>& PermiteTroco, int64_t Troco)
{
    for (size_t I = Pagamentos.size(); I-- > 0 && Troco > 0;) {
        if (!PermiteTroco[I])
            continue;
        const int64_t Parte = std::min(Troco, Pagamentos[I].Valor);
        Pagamentos[I].Valor -= Parte;
        Troco -= Parte;
    }
    return Troco == 0;
}
} // namespace

std::string NormalizarPlaca(const std::string& Texto)
{
    std::string Placa;
    for (unsigned char C : Texto)
        if (std::isalnum(C))
            Placa += static_cast<char>(std::toupper(C));
    return Placa;
}

std::string Aparado(std::string Texto, size_t Maximo)
{
    const auto Inicio = Texto.find_first_not_of(" \t\r\n");
    if (Inicio == std::string::npos)
        return {};
    Texto = Texto.substr(Inicio, Texto.find_last_not_of(" \t\r\n") - Inicio + 1);
    return Texto.substr(0, Maximo);
}

TCalculo Calcular(TAmbiente& A, const TTicket& T, int64_t Ate)
{
    TCalculo C;
    const auto Modalidade = T.Tipo == "servico" ? TModalidade::Servico
        : T.Cortesia                            ? TModalidade::Cortesia
        : T.Mensalista                          ? TModalidade::Mensalista
                                                : TModalidade::Avulso;
    const int64_t Fim = T.Saida.value_or(Ate);
    C.Cobranca = Cobrar(A.Banco.Tarifas().Semana(T.EmpresaId), ParaLocal(T.Entrada), ParaLocal(Fim), Modalidade);
    if (T.Status != "aberto") {
        C.Desconto = T.Desconto;
        C.Total = T.ValorTotal;
        return C;
    }
    C.Desconto = T.Desconto + (T.EstadiaFixada ? C.Cobranca.Valor - *T.EstadiaFixada : 0);
    C.Total = C.Cobranca.Valor - C.Desconto + T.ValorProdutos + T.ValorServicos;
    return C;
}

TTicketCalculado Detalhar(TAmbiente& A, const TTicket& T)
{
    return {T, Calcular(A, T, A.Relogio.Agora())};
}

std::string NovoLinkPublico()
{
    // The secret part of the public page's address: 144 random bits.
    return TokenAleatorio(18);
}

std::string EnderecoPublico(IAjustes& Ajustes)
{
    std::string Endereco = Ajustes.Ler("url_publica").value_or("");
    while (!Endereco.empty() && Endereco.back() == '/')
        Endereco.pop_back();
    return Endereco;
}

std::string LinkPublico(const std::string& Endereco, const TTicket& T)
{
    return Endereco.empty() ? std::string() : Endereco + "/t/" + T.Link;
}

TResultado<TEntradaFeita> Entrar(TAmbiente& A, const TNovaEntrada& Nova)
{
    TTicket T;
    T.EmpresaId = Nova.EmpresaId;
    T.Placa = NormalizarPlaca(Nova.Placa);
    if (T.Placa.size() < 5 || T.Placa.size() > 10)
        return Invalido("Placa inválida.");
    if (Nova.Tipo && *Nova.Tipo != "servico" && *Nova.Tipo != "avulso")
        return Invalido("Tipo de ticket desconhecido.");
    T.Marca = Aparado(Nova.Marca, 60);
    T.Modelo = Aparado(Nova.Modelo, 60);
    T.Cor = Aparado(Nova.Cor, 40);
    T.Tipo = Nova.Tipo.value_or("avulso");
    T.Entrada = A.Relogio.Agora();
    T.Estacao = Nova.Estacao;
    T.OperadorEntrada = NomeDoOperador(Nova.Operador);
    T.Link = NovoLinkPublico();
    if (RegistrarEntrada(A, T) == TDesfecho::Conflito)
        return Conflito("ja_no_patio", "Este veículo já está no pátio.");
    const auto Empresa = A.Banco.Empresas().PorId(T.EmpresaId);
    return TEntradaFeita{T, Politica(Empresa->Cfg, T, false)};
}

TResultado<TTicketFechado> Fechar(TAmbiente& A, const TPedidoFechamento& Pedido)
{
    const auto T = A.Banco.Tickets().PorId(Pedido.EmpresaId, Pedido.TicketId);
    if (!T)
        return NaoEncontrado("Ticket não encontrado.");
    if (T->Status != "aberto")
        return JaFechado();
    const auto Empresa = A.Banco.Empresas().PorId(T->EmpresaId);
    if (Empresa->Cfg.ExigirCaixaAberto && !A.Banco.Caixas().Aberto(T->EmpresaId, Pedido.Estacao))
        return Conflito("caixa_fechado", "Abra o caixa antes de registrar a saída.");
    if (!Pedido.Dados.Ok())
        return Pedido.Dados.Recusa();
    if (Pedido.Dados->Pagamentos.size() > MaxPagamentosPorFechamento)
        return Invalido(
            "Um fechamento aceita no máximo " + std::to_string(MaxPagamentosPorFechamento) + " pagamentos.");

    TFechamento F;
    F.EmpresaId = T->EmpresaId;
    F.TicketId = T->Id;
    F.Saida = A.Relogio.Agora();
    F.Estacao = Pedido.Estacao;
    F.Operador = NomeDoOperador(Pedido.Operador);
    const std::string Documento = Aparado(Pedido.Dados->Documento, 20);
    F.Documento = Documento.empty() ? T->Documento : Documento;
    const TCalculo Calculo = Calcular(A, *T, F.Saida);
    F.ValorEstacionamento = Calculo.Cobranca.Valor;
    F.Desconto = Calculo.Desconto;
    F.ValorTotal = Calculo.Total;
    F.ValorProdutos = T->ValorProdutos;
    F.ValorServicos = T->ValorServicos;

    std::vector<bool> PermiteTroco;
    int64_t Pago = 0;
    for (const auto& Informado : Pedido.Dados->Pagamentos) {
        if (Informado.FormaId <= 0 || Informado.Valor <= 0)
            return Invalido("Pagamento inválido.");
        const auto Forma = A.Banco.FormasPagamento().PorId(T->EmpresaId, Informado.FormaId);
        if (!Forma || !Forma->Ativo)
            return Invalido("Forma de pagamento não encontrada.", "forma_invalida");
        TPagamento Pg;
        Pg.FormaId = Forma->Id;
        Pg.Forma = Forma->Nome;
        Pg.Tipo = Forma->Tipo;
        Pg.Valor = Pg.Recebido = Informado.Valor;
        F.Pagamentos.push_back(Pg);
        PermiteTroco.push_back(Forma->PermiteTroco);
        Pago += Informado.Valor;
    }
    if (Pago < F.ValorTotal)
        return Invalido("Os pagamentos não cobrem o total de " + Moeda(F.ValorTotal) + ".", "pagamento_insuficiente");
    const int64_t Troco = Pago - F.ValorTotal;
    if (!DescontarTroco(F.Pagamentos, PermiteTroco, Troco))
        return Invalido("Troco só pode ser dado em forma de pagamento que permite troco.", "troco_invalido");
    if (A.Banco.Tickets().Fechar(F) == TDesfecho::Conflito) {
        // Still open: an item came in after the charge was read, and these payments do not include it.
        const auto Agora = A.Banco.Tickets().PorId(T->EmpresaId, T->Id);
        if (Agora && Agora->Status == "aberto")
            return Conflito(
                "itens_alterados", "Os itens do ticket mudaram durante a saída. Confira o valor e confirme de novo.");
        return JaFechado();
    }
    const auto Fechado = A.Banco.Tickets().PorId(T->EmpresaId, T->Id);
    return TTicketFechado{Detalhar(A, *Fechado), Troco, Politica(Empresa->Cfg, *Fechado, true)};
}

std::vector<TTicket> BuscarNoPatio(TAmbiente& A, int64_t EmpresaId, const std::string& Termo)
{
    const std::string Texto = Aparado(Termo, 20);
    if (Texto.empty())
        return {};
    const std::string Placa = NormalizarPlaca(Texto);
    return A.Banco.Tickets().Buscar(EmpresaId, Placa.empty() ? Texto : Placa, 200);
}

TResultado<std::vector<TTicket>> FechadosNoPeriodo(
    TAmbiente& A, int64_t EmpresaId, const std::string& De, const std::string& Ate)
{
    const auto Inicio = InicioDoDia(De);
    const auto Fim = InicioDoDia(Ate);
    if (!Inicio || !Fim || *Fim < *Inicio)
        return Invalido("Informe um período válido.", "periodo_invalido");
    if (*Fim - *Inicio > 366 * 86400)
        return Invalido("O período pode ter no máximo um ano.", "periodo_invalido");
    return A.Banco.Tickets().Fechados(EmpresaId, *Inicio, *Fim + 86400);
}
