#pragma once
// The cash drawer of the shift: opening with the float, the summary and movements of the
// open drawer, withdrawals and supplies, closing against the counted cash with its
// printout, and the way to the drawer history.

#include <functional>

#include "Rvx.Svc.Caixa.h"
#include "Rvx.Tela.h"
#include "uCaixaChave.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TTabelaMemoria;
struct TPedidoValor;

class TfrmCaixa : public TTela {
    Q_OBJECT
public:
    explicit TfrmCaixa(QWidget* dono = nullptr);
    // Hides the screen while it still exists: its grid colours rows by asking it.
    ~TfrmCaixa() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    using TTrabalho = std::function<TResultadoCaixa()>;
    using TAoConcluir = std::function<void(const TResultadoCaixa&)>;

    void MontarFechado();
    void MontarAberto();
    void MontarBotoes();
    void HabilitarAcoesDoCaixa(bool aberto);

    // One drawer request at a time; `aoConcluir` sees only successes. A money write
    // (`escrita`) settles the idempotency key with its reply.
    void Rodar(TTrabalho trabalho, TAoConcluir aoConcluir, bool escrita = false);
    void Recarregar();
    void Mostrar(const TCaixaInfo& caixa);
    void PreencherMovimentos(const TCaixaInfo& caixa);

    void Abrir();
    void Movimentar(const char* tipo, const TPedidoValor& pedido);
    void FecharCaixa();
    void Fechado(int32_t id, const TResultadoCaixa& r);
    void ImprimirComprovante(int32_t id, const QString& politica);
    void ReimprimirFechamento();
    void Historico();

    QLabel* lblStatus = nullptr;
    QFrame* pnlFechado = nullptr;
    QLineEdit* edtAbertura = nullptr;
    QPushButton* btnAbrir = nullptr;
    QPushButton* btnReimprimirFechamento = nullptr;
    QFrame* pnlAberto = nullptr;
    QLabel* lblResumo = nullptr;
    QTableView* dbgMov = nullptr;
    QPushButton* btnSangria = nullptr;
    QPushButton* btnSuprimento = nullptr;
    QPushButton* btnFecharCaixa = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QPushButton* btnHistorico = nullptr;
    QPushButton* btnFechar = nullptr;
    TTabelaMemoria* FMov = nullptr;
    TCaixaInfo FCaixa;
    TChaveRepeticao FChave;
    bool FCarregou = false;
    struct {
        int32_t CaixaId = 0;
        bool Detalhado = false;
    } FFechamento; // the last drawer closed here and how its receipt was printed
};
