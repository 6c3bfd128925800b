#pragma once
// The drawer's rules: opening, withdrawals and supplies, what it should hold and its closing.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ambiente.h"
#include "Resultado.h"

struct TResumoCaixa {
    int64_t Entradas = 0, Suprimentos = 0, Sangrias = 0, Saidas = 0, EsperadoDinheiro = 0;
    std::vector<std::pair<std::string, int64_t>> PorForma; // in the order the methods were first paid with
    int64_t Produtos = 0, Servicos = 0; // sold on the tickets paid into the drawer (inside Entradas)
};
// Expected cash = float + net cash payments + supplies - withdrawals - other outflows.
TResumoCaixa Resumir(TAmbiente& a, const TCaixa& x);
// The drawer's own movements and the money received for each ticket as an "entrada", in time order.
std::vector<TMovimento> MovimentosDoCaixa(TAmbiente& a, const TCaixa& x);

struct TSituacaoCaixa {
    TCaixa Caixa;
    TResumoCaixa Resumo;
    std::vector<TMovimento> Movimentos;
};
TSituacaoCaixa Situacao(TAmbiente& a, const TCaixa& x);

// The workstation's open drawer, if any.
std::optional<TSituacaoCaixa> CaixaAtual(TAmbiente& a, int64_t empresaId, const std::string& estacao);
TResultado<TSituacaoCaixa> CaixaPorId(TAmbiente& a, int64_t empresaId, int64_t caixaId);
// Drawers opened from day De to day Ate ("yyyy-mm-dd", both included); a day left out or
// unreadable leaves that end open: the last 30 days without either. At most 366 days, as reports.
TResultado<std::vector<TSituacaoCaixa>> CaixasNoPeriodo(
    TAmbiente& a, int64_t empresaId, const std::string& de, const std::string& ate);

// Abertura is the float as read, empty when missing or unreadable.
TResultado<TSituacaoCaixa> AbrirCaixa(TAmbiente& a, int64_t empresaId, const std::string& estacao,
    const TUsuario& operador, std::optional<int64_t> abertura);
// Tipo is "sangria" or "suprimento"; Valor is the amount as read, empty when missing or unreadable.
TResultado<TSituacaoCaixa> Movimentar(TAmbiente& a, int64_t empresaId, int64_t caixaId, const std::string& tipo,
    std::optional<int64_t> valor, const std::string& descricao);

struct TContagem {
    int64_t Informado = 0; // cash counted in the drawer
    std::string Observacao;
};
struct TCaixaFechado {
    TSituacaoCaixa Situacao;
    std::string Imprimir; // the company's print policy for the closing
};
// An administrator prints any drawer of the company; an operator only the closing of a drawer
// they closed themselves (to print it again when the printer failed).
bool PodeImprimirCaixa(const TCaixa& x, const TUsuario& quem);

// Contagem is the body as read; a refusal there is reported once the drawer is known to be open.
TResultado<TCaixaFechado> FecharCaixa(
    TAmbiente& a, int64_t empresaId, int64_t caixaId, const TUsuario& operador, const TResultado<TContagem>& contagem);
