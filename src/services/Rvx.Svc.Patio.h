#pragma once
// The yard endpoints: open tickets, search, detail with the current charge,
// plate lookup, entry, closing with payments, closed tickets, payments of a
// ticket and their corrections, payment methods, model/colour suggestions and
// receipt data. Every operation is one blocking exchange (run it through
// TAsync::Run) mapped into a plain record; failures come back as records with
// Ok false and a message, never as exceptions.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "Rvx.Json.h"
#include "Rvx.Svc.Resultado.h"

class TApiResposta;

// Ticket statuses and the kind of a car-wash ticket, as the server writes them.
inline constexpr char SituacaoAberto[] = "aberto";
inline constexpr char SituacaoFinalizado[] = "finalizado";
inline constexpr char SituacaoCancelado[] = "cancelado";
inline constexpr char TipoTicketServico[] = "servico";

// One vehicle of the yard list or of a search.
struct TTicketResumo {
    int32_t Id = 0;
    QString Numero;
    QString Placa;
    QString Modelo;
    QString Cor;
    QString Situacao;
    bool Mensalista = false;
    bool SoServico = false; // a car-wash / service-only ticket
    QDateTime Entrada; // invalid when the server sent none
};

struct TResultadoPatio : TResultadoBase {
    std::vector<TTicketResumo> Itens;
    int64_t Ms = 0; // duration of the request, also on failure
};

// One ticket with the charge the server computes now.
struct TTicketDetalhe : TResultadoBase {
    int32_t Id = 0;
    QString Numero;
    QString Placa;
    QString Modelo;
    QString Cor;
    QString Situacao;
    QString Documento; // CPF or CNPJ for the receipt
    bool Mensalista = false;
    bool Cortesia = false;
    QDateTime Entrada;
    QString PermanenciaTexto;
    QString TarifaDia;
    QStringList Trechos; // display lines of the charge segments
    double ValorEstadia = 0;
    double Desconto = 0;
    double Produtos = 0;
    double Servicos = 0;
    double Total = 0;
};

struct TConsultaPlaca : TResultadoBase {
    QString Origem; // "cadastro", "consulta" or anything else for an unknown plate
    QString Marca;
    QString Modelo;
    QString Cor;
    bool JaNoPatio = false;
    QString TicketAberto;
    bool Mensalista = false;
    QString MensalistaNome;
    bool MensalistaEmDia = false;
    QString MensalistaDataFim;
    QString MensalistaOutroTicket;
    QString MensalistaOutroPlaca;
    int32_t MensalistaDentro = 0;
    int32_t MensalistaLimite = 0;
};

// Suggestions for the entry screen; a list that could not be loaded is empty.
struct TCatalogoVeiculo {
    QStringList Modelos;
    QStringList Cores;
};

struct TResultadoEntrada : TResultadoBase {
    int32_t Id = 0;
    QString Numero;
    bool Repetido = false; // the server had this entry already under the same key
    QString Imprimir; // print policy of the entry receipt
};

// One payment handed to Fechar.
struct TPagamentoSaida {
    int32_t FormaId = 0;
    QString Forma; // for display only
    double Valor = 0;
};

struct TResultadoSaida : TResultadoBase {
    int32_t Id = 0;
    QString Numero;
    double Total = 0;
    double Troco = 0;
    bool Repetido = false;
    QString Imprimir;
};

struct TFormaPagamento {
    int32_t Id = 0;
    QString Nome;
    QString Tipo;
    bool PermiteTroco = false;
};

struct TResultadoFormas : TResultadoBase {
    std::vector<TFormaPagamento> Formas;
};

// A payment already recorded on a ticket.
struct TPagamentoTicket {
    int32_t Id = 0;
    int32_t FormaId = 0;
    QString Forma;
    double Valor = 0;
    bool PixIntegrado = false;
    int32_t CaixaId = 0;
    bool CaixaFechado = false;
};

struct TResultadoPagamentos : TResultadoBase {
    std::vector<TPagamentoTicket> Pagamentos;
};

struct TResultadoAjuste : TResultadoBase {
    double Total = 0;
};

struct TResultadoDocumento : TResultadoBase {
    QString Documento;
};

struct TTicketFechado {
    int32_t Id = 0;
    QString Numero;
    QString Placa;
    QString Modelo;
    QString Cor;
    bool Mensalista = false;
    bool Cortesia = false;
    QDateTime Entrada;
    QDateTime Saida;
    double Total = 0;
    QString Formas; // payment methods used, as one display text
};

struct TResultadoFechados : TResultadoBase {
    std::vector<TTicketFechado> Itens;
};

struct TResultadoImpressao : TResultadoBase {
    TJson Dados; // the reply's data object, parsed once for the composition
    QString DadosJson; // the same object as compact pure-ASCII JSON
};

class TPatioService {
public:
    static TResultadoPatio Listar();
    static TResultadoPatio Buscar(const QString& termo);
    static TTicketDetalhe Detalhe(int32_t id);
    static TConsultaPlaca ConsultarPlaca(const QString& placa);
    static TCatalogoVeiculo CatalogoVeiculo();
    // Chave: the idempotency key, kept by the caller for a retry of the same entry.
    static TResultadoEntrada Entrar(const QString& placa, const QString& marca, const QString& modelo,
        const QString& cor, const QString& chave, bool soServico);
    static TResultadoFormas FormasPagamento();
    // Amounts are sent rounded to centavos; an empty Cpf sends no document.
    static TResultadoSaida Fechar(
        int32_t id, const std::vector<TPagamentoSaida>& pagamentos, const QString& cpf, const QString& chave);
    // Tipo: "entrada" or "saida".
    static TResultadoImpressao Impressao(int32_t id, const QString& tipo, bool reimpressao);
    static TResultadoFechados Fechados(const QDate& de, const QDate& ate);
    static TResultadoPagamentos PagamentosTicket(int32_t id);
    static TResultadoPagamentos TrocarForma(
        int32_t id, int32_t pagamentoId, int32_t formaId, const QString& observacao);
    // FormaId <= 0 leaves the payment method unchanged.
    static TResultadoAjuste AjustarValor(
        int32_t id, double valor, const QString& motivo, const QString& observacao, int32_t formaId);
    // An empty Documento removes the document.
    static TResultadoDocumento AlterarDocumento(int32_t id, const QString& documento);
    // Motivo is "digitacao", "nao_entrou", "duplicado" or "outro" (then Observacao says why).
    static TResultadoBase Cancelar(int32_t id, const QString& motivo, const QString& observacao);

    // The yard list out of a reply of Listar or Buscar as received (not yet interpreted).
    static TResultadoPatio LerPatio(TApiResposta resposta);

    // One line of the charge breakdown: description padded to 44, a blank, the
    // amount as money right-aligned in 10. Neither part is cut.
    static QString LinhaTrecho(const QString& descricao, double valor);
};
