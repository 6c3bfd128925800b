#include "Comprovantes.h"

#include "Cobranca.h"
#include "Tempo.h"

namespace {
std::string Endereco(const TConfigEmpresa& Cfg)
{
    std::string Texto = Cfg.Logradouro;
    if (!Cfg.Numero.empty())
        Texto += ", " + Cfg.Numero;
    if (!Cfg.Bairro.empty())
        Texto += " - " + Cfg.Bairro;
    if (!Cfg.Cidade.empty())
        Texto += " - " + Cfg.Cidade + (Cfg.Estado.empty() ? "" : "/" + Cfg.Estado);
    return Texto;
}

TCabecalhoComprovante Cabecalho(TAmbiente& A, int64_t EmpresaId, const std::optional<TEstacao>& Estacao)
{
    const TConfigEmpresa Cfg = A.Banco.Empresas().PorId(EmpresaId)->Cfg;
    const TEstacao E = Estacao.value_or(TEstacao{});
    TCabecalhoComprovante C;
    C.Papel = E.Papel;
    C.Impressora = E.Impressora;
    C.EmitidoEm = A.Relogio.Agora();
    C.Nome = Cfg.NomeFantasia;
    C.Endereco = Endereco(Cfg);
    C.Telefone = Cfg.Telefone;
    C.Documento = Cfg.CpfCnpj;
    C.Logo = Cfg.LogoCupom;
    if (C.Logo)
        if (const auto Logo = A.Banco.Logos().Ler(EmpresaId))
            C.LogoBase64 = Logo->Base64;
    C.CodigoBarras = Cfg.CodBarras;
    C.QrCode = Cfg.QrCode;
    return C;
}
} // namespace

TResultado<TComprovanteTicket> ComprovanteDoTicket(
    TAmbiente& A, int64_t EmpresaId, int64_t TicketId, const std::string& Tipo, const std::optional<TEstacao>& Estacao)
{
    if (Tipo != "entrada" && Tipo != "saida")
        return Invalido("Tipo de comprovante desconhecido.", "tipo_invalido");
    const auto T = A.Banco.Tickets().PorId(EmpresaId, TicketId);
    if (!T)
        return NaoEncontrado("Ticket não encontrado.");
    TComprovanteTicket C;
    C.Saida = Tipo == "saida";
    if (C.Saida && T->Status != "finalizado")
        return Conflito("ticket_aberto", "O comprovante de saída só existe para tickets fechados.");
    C.Cabecalho = Cabecalho(A, EmpresaId, Estacao);
    C.Detalhe = Detalhar(A, *T);
    const auto Semana = A.Banco.Tarifas().Semana(T->EmpresaId);
    C.Mensagem = Semana[static_cast<size_t>(DiaDaSemana(ParaLocal(T->Entrada)))].Mensagem;
    C.Operador = C.Saida ? T->OperadorSaida : T->OperadorEntrada;
    if (C.Saida) {
        C.Pagamentos = A.Banco.Tickets().Pagamentos(T->EmpresaId, T->Id);
        C.Itens = A.Banco.ItensTicket().Listar(T->EmpresaId, T->Id);
        for (const auto& Pg : C.Pagamentos)
            C.Troco += Pg.Recebido - Pg.Valor;
    }
    return C;
}

TResultado<TComprovanteCaixa> ComprovanteDoCaixa(
    TAmbiente& A, int64_t EmpresaId, int64_t CaixaId, bool Detalhado, const std::optional<TEstacao>& Estacao)
{
    const auto X = A.Banco.Caixas().PorId(EmpresaId, CaixaId);
    if (!X)
        return NaoEncontrado("Caixa não encontrado.");
    TComprovanteCaixa C;
    C.Cabecalho = Cabecalho(A, EmpresaId, Estacao);
    C.Caixa = *X;
    C.Resumo = Resumir(A, *X);
    C.Esperado = X->Calculado.value_or(C.Resumo.EsperadoDinheiro);
    C.Movimentos = A.Banco.Caixas().Movimentos(X->Id);
    C.Detalhado = Detalhado;
    if (Detalhado)
        C.Tickets = A.Banco.Caixas().Tickets(X->Id);
    return C;
}

std::optional<TTicketCalculado> TicketDoLink(TAmbiente& A, const std::string& Link)
{
    const auto T = A.Banco.Tickets().PorLink(Link);
    if (!T)
        return std::nullopt;
    return Detalhar(A, *T);
}
