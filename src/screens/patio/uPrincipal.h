#pragma once
// The window that stays open for the whole working session: the live yard list
// (refreshed every 20 seconds) or a search by plate or ticket number, the action
// bar from which every operation starts, the cash-drawer and server panels, and
// the update banner with its version check (TFaixaAtualizacao). Closing it signs
// the user out.
//
// Its actions, and the screens they open, are registered by name in TAcoes (uAcoes);
// the window places them and binds its own operations to them.

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

#include "Rvx.Async.h"
#include "Rvx.Conexao.h"
#include "Rvx.Svc.Patio.h"
#include "uAcoes.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QToolBar;
class QWidget;
class TFaixaAtualizacao;
class TTabelaMemoria;

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* dono = nullptr);
    ~TfrmPrincipal() override;

    // Loads the yard (or the active search); dropped while a load runs or the window closes.
    void Carregar();
    // Loads and then selects the ticket with this number (after an entry).
    void CarregarSelecionando(const QString& numero);
    // Refreshes the cash-drawer panel of the status bar; a failure changes nothing.
    void AtualizarCaixa();
    // Asks the server for a newer build now (see TFaixaAtualizacao).
    void ConsultarVersao(bool manual);
    // Closes at once, without asking (the session ended).
    void Encerrar();

    // Sorts by a column as a click on its title does.
    void ClicarTitulo(int coluna);

    // Operations on the selected row, as the actions and the pop-up menu run them.
    void Reimprimir();
    void LancarItens();
    void CorrigirValor();
    void CancelarTicket();
    void TrocarFormaPagamento();
    void CorrigirDocumento();
    void AbrirLinha(int linha); // double-click
    // The closed-ticket chooser for the current row, and the correction chosen.
    void CorrigirFechado(const QString& numero, const QString& placa);

    const TTabelaMemoria& Patio() const { return *FPatio; }
    bool Carregando() const { return FCarregando; }
    bool Encerrando() const { return FEncerrando; }

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Building.
    void MontarTela();
    QToolBar* MontarAcoes();
    QWidget* MontarFiltro();
    void MontarMenus();
    void MontarRodape();
    void AtualizarTitulo();
    void AtualizarRodapeSessao();
    // The window is ending: no more yard loads or version checks start.
    void PararCargas();

    // Yard.
    void Preencher(const TResultadoPatio& r, const QString& termo);
    void TratarFalhaCarga(const TResultadoPatio& r);
    void Ordenar();
    void Selecionar(const QString& numero);
    int LinhaAtual() const;
    QString ValorAtual(const char* campo) const;
    bool GradeVazia() const;

    // Search box.
    void Buscar();
    void BuscaMudou(const QString& texto);
    void LimparBusca();

    // The window's own operations behind its actions, and their follow-ups.
    void Entrada();
    void Lavagem();
    void Saida();
    void MostrarConfig();
    void TrocarEmpresaSuporte();
    void AposSaida(int resultado);
    // A screen opened for its own sake: an abort ends the session.
    void Seguir(int resultado);
    void ImprimirComprovante(int id, const QString& tipo);
    void AjustarValor(int id, const QString& numero, bool fechado);
    // Runs the print job; the error text, empty when it printed.
    QString ImprimirTicket(int id, const QString& tipo);

    std::shared_ptr<IToken> FToken;
    TTabelaMemoria* FPatio = nullptr;
    QString FTermo;
    QString FSelecionar;
    QString FOrdemCampo;
    bool FOrdemDesc = false;
    bool FCarregando = false;
    bool FEncerrando = false;
    bool FMostrada = false;

    QLabel* lblTitulo = nullptr;
    QLabel* lblSub = nullptr;
    TAcoes* FAcoes = nullptr;
    QToolBar* tlbAcoes = nullptr;
    QLabel* lblResumo = nullptr;
    QLineEdit* edtBusca = nullptr;
    QPushButton* btnLimparBusca = nullptr;
    QPushButton* btnFechados = nullptr;
    QLabel* lblAtualizado = nullptr;
    QTableView* dbgPatio = nullptr;
    TFaixaAtualizacao* FFaixaAtualizacao = nullptr;
    QMenu* pmConfig = nullptr;
    QMenu* pmTicket = nullptr;
    std::array<QLabel*, 5> FPaineis{};
    QTimer* tmrPatio = nullptr;
};
