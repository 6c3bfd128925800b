#pragma once
// The company's weekly tariff table: one tab per weekday (" *" while it has unsaved edits),
// opening hours, tolerance, the half-hour price, six contiguous hour bands with their
// running totals, the daily cap, the overnight charge and the entry-ticket message; saving
// the edited days, copying one day to others and a stay priced by the server.

#include <QString>
#include <array>
#include <optional>

#include "Rvx.Svc.Config.h"
#include "Rvx.Tela.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabBar;

// Minutes of a typed stay such as "2h13", "45", "1h30" or "1:30"; empty when unreadable.
std::optional<int> InterpretarDuracao(const QString& texto);

class TfrmConfigTarifas : public TTela {
    Q_OBJECT
public:
    explicit TfrmConfigTarifas(QWidget* dono = nullptr);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QWidget* MontarDia();
    void MontarRodape(class QVBoxLayout* raiz);
    void AtualizarHabilitacao();
    void Carregar();
    void MostrarDia();
    void RecalcularTotais();
    void HoraClicada(int faixa);
    void CampoAlterado();
    bool LerDia();
    bool HoraValida(QLineEdit* campo, const QString& nome);
    bool ValorValido(QLineEdit* campo, const QString& nome, double& valor);
    void TrocarDia(int novo);
    void Salvar();
    void Copiar();
    void Simular();
    void Sair();
    bool AlgumaAlterada() const;

    QTabBar* tabDias = nullptr;
    QScrollArea* scrDia = nullptr;
    QCheckBox* chk24h = nullptr;
    QLineEdit* edtAbre = nullptr;
    QLineEdit* edtFecha = nullptr;
    QLabel* lblAbre = nullptr;
    QLabel* lblFecha = nullptr;
    QCheckBox* chkTol = nullptr;
    QLineEdit* edtTol = nullptr;
    QLineEdit* edtTolH = nullptr;
    QCheckBox* chk30 = nullptr;
    QLineEdit* edtV30 = nullptr;
    std::array<QCheckBox*, FaixasHora> chkH{};
    std::array<QLineEdit*, FaixasHora> edtV{};
    std::array<QLabel*, FaixasHora> lblAc{};
    QCheckBox* chkDiaria = nullptr;
    QLineEdit* edtDiaria = nullptr;
    QCheckBox* chkNot = nullptr;
    QLineEdit* edtNot = nullptr;
    QLineEdit* edtFim = nullptr;
    QPlainTextEdit* memMsg = nullptr;
    QLineEdit* edtSimHora = nullptr;
    QLineEdit* edtSim = nullptr;
    QPushButton* btnSimular = nullptr;
    QLabel* lblSim = nullptr;
    QPlainTextEdit* memTrechos = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCopiar = nullptr;
    QPushButton* btnFechar = nullptr;

    std::array<TTarifa, 7> FTarifas{};
    std::array<bool, 7> FDirty{};
    int FDia = 0;
    bool FCarregado = false;
    bool FCarregando = false;
    bool FSaindo = false;
    bool FMostrado = false;
};
