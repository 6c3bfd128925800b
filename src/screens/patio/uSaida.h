#pragma once
// Vehicle exit: finds the open ticket by plate or number (or takes it from the caller), shows
// the charge the server computes with its breakdown, checks the optional CPF/CNPJ for the
// receipt, takes the payment and closes the ticket under an idempotency key, then prints the
// exit receipt as the server's policy says.

#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Patio.h"
#include "Rvx.Tela.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TTabelaMemoria;

// Why the CPF/CNPJ typed for the receipt cannot be sent; empty when it can (a blank one can).
QString ErroDocumento(const QString& texto);

// What the operator reads once the exit is registered.
QString ResumoSaida(const TResultadoSaida& saida);

class TfrmSaida : public TTela {
    Q_OBJECT
public:
    // `idTicket` > 0 loads that open ticket at once; 0 starts with a search.
    explicit TfrmSaida(int32_t idTicket = 0, QWidget* dono = nullptr);

    // OK after a registered exit, cancel when the user gave up, abort when the session expired.
    static int Abrir(int32_t idTicket);

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QFrame* MontarPainelTicket();

    // Busy state of one server call; the action button's caption follows the mode afterwards.
    void Ocupar();
    void Desocupar();
    void AtualizarLegenda();

    void Confirmar();
    void VoltarABusca();
    void BuscaEditada(const QString& texto);
    void Buscar(const QString& termo);
    void MostrarBusca(const QString& termo, const TResultadoPatio& r);
    void EscolherCandidato();
    void CarregarTicket(int32_t id);
    void MostrarTicket(const TTicketDetalhe& ticket);
    void MostrarTarifa();
    void MostrarTrechos();

    bool ConferirDocumento();
    void Receber();
    void Pagar(const TResultadoFormas& r);
    void Fechar(const std::vector<TPagamentoSaida>& pagamentos);
    void ConcluirFechamento(const TResultadoSaida& r);
    void ImprimirComprovante(const QString& politica, const QString& resumo, bool comTroco);

    void Itens();
    void AlterarValor();
    // Openers of the screens reached from here.
    int AbrirItens();
    int AbrirAjusteValor();

    int32_t FPreset = 0;
    TTicketDetalhe FTicket;
    bool FCarregado = false;
    QString FTermoCarregado;
    QString FTrechosTexto;
    QString FChave;
    TTabelaMemoria* FMem = nullptr;

    QLineEdit* edtBusca = nullptr;
    QTableView* dbgOpcoes = nullptr;
    QFrame* pnlTicket = nullptr;
    QLabel* lblTicket = nullptr;
    QLabel* lblVeiculo = nullptr;
    QLabel* lblEntrada = nullptr;
    QLabel* lblTarifa = nullptr;
    QLabel* lblTipo = nullptr;
    QLabel* lblEstac = nullptr;
    QLabel* lblProd = nullptr;
    QLabel* lblServ = nullptr;
    QLabel* lblDesc = nullptr;
    QLabel* lblTotal = nullptr;
    QLineEdit* edtCpf = nullptr;
    QPushButton* btnItens = nullptr;
    QPushButton* btnValor = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
};
