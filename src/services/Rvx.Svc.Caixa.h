#pragma once
// The shift's cash drawer on the server: the open drawer, opening, withdrawals and
// supplies, closing against the counted cash, history, one drawer and its closing
// receipt data. Every operation is one blocking exchange (run it through
// TAsync::Run) mapped into a plain record; failures are records, never exceptions.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Patio.h" // TResultadoImpressao, shared with the ticket receipts
#include "Rvx.Svc.Resultado.h"

// Movement kinds the client writes; the server may record others.
inline constexpr char MovimentoSangria[] = "sangria";
inline constexpr char MovimentoSuprimento[] = "suprimento";

struct TCaixaMov {
    int32_t Id = 0;
    QString Tipo; // "entrada", "sangria", "suprimento" or another outflow
    QString Descricao;
    double Valor = 0;
    QDateTime Quando; // invalid when the server sent none
};

// Money received by one payment method.
struct TCaixaForma {
    QString Forma;
    double Total = 0;
};

struct TCaixaInfo {
    bool Existe = false; // false: the reply carried no drawer (for Atual: none is open)
    int32_t Id = 0;
    QString Status;
    QString AbertoPor;
    QDateTime AbertoEm;
    double Abertura = 0;
    double Entradas = 0;
    double Suprimentos = 0;
    double Sangrias = 0;
    double Saidas = 0;
    double EsperadoDinheiro = 0;
    std::vector<TCaixaForma> PorForma;
    std::vector<TCaixaMov> Movimentos;
    double Informado = 0;
    double Calculado = 0;
    double Diferenca = 0; // counted minus expected; positive is a surplus
    QString FechadoPor;
    QDateTime FechadoEm;
    QString Observacao;
};

struct TResultadoCaixa : TResultadoBase {
    TCaixaInfo Caixa;
    QString Imprimir; // closing print policy; empty when the reply has none
};

struct TResultadoHistorico : TResultadoBase {
    std::vector<TCaixaInfo> Lista;
};

// The money writes (Abrir, Movimentar, Fechar) take the caller's idempotency key, sent as
// "Idempotency-Key" so that a write retried after a lost reply is booked once; an empty
// key sends none.
class TCaixaService {
public:
    static TResultadoCaixa Atual();
    static TResultadoCaixa Abrir(double valor, const QString& chave = {});
    // Tipo: MovimentoSangria or MovimentoSuprimento.
    static TResultadoCaixa Movimentar(
        int32_t id, const QString& tipo, double valor, const QString& descricao, const QString& chave = {});
    static TResultadoCaixa Fechar(int32_t id, double informado, const QString& observacao, const QString& chave = {});
    // Dates "yyyy-mm-dd"; the period is sent only when both are given.
    static TResultadoHistorico Historico(const QString& deIso, const QString& ateIso);
    static TResultadoCaixa Detalhe(int32_t id);
    static TResultadoImpressao Impressao(int32_t id, bool reimpressao, bool detalhado);
};
