#pragma once
// The monthly customer's plates: the list, adding one (its model and colour looked up from the
// plate, with a warning when the plate is another customer's) and removing one.

#include "Rvx.Svc.Mensalistas.h"
#include "Rvx.Tela.h"

class QLineEdit;
class QPushButton;
class QTableView;
class TTabelaMemoria;

class TfrmVeiculosMensalista : public TTela {
    Q_OBJECT
public:
    explicit TfrmVeiculosMensalista(QWidget* dono = nullptr);

    // Modal; the caller reloads its list afterwards.
    static int Abrir(int32_t id, const QString& nome, QWidget* dono = nullptr);

    void Preparar(int32_t id, const QString& nome);

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void Carregar();
    void Concluir(const TResultadoMensalista& r, const QString& sucesso);
    void Preencher(const TMensalista& m);
    void ConsultarPlaca(bool seguirDepois);
    void EnterNaPlaca();
    void Seguir();
    void Adicionar();
    void Remover();
    QString PlacaDigitada() const;
    void Ocupar();

    QTableView* dbgVeiculos = nullptr;
    QPushButton* btnRemover = nullptr;
    QLineEdit* edtPlaca = nullptr;
    QLineEdit* edtModelo = nullptr;
    QLineEdit* edtCor = nullptr;
    QPushButton* btnAdicionar = nullptr;
    QPushButton* btnFechar = nullptr;
    TTabelaMemoria* FVeiculos = nullptr;
    int32_t FId = 0;
    QString FUltimaPlaca;
    bool FConsultando = false;
    bool FCarregou = false;
};
