#pragma once
// The monthly customer's record: checks and fills a TMensalista; the list saves it.

#include <QDate>
#include <QList>
#include <QPair>
#include <functional>

#include "Rvx.Svc.Mensalistas.h"
#include "Rvx.Tela.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmMensalistaCad : public TTela {
    Q_OBJECT
public:
    using THoje = std::function<QDate()>;
    // `hoje` gives the date a new contract's default end (the month's last day) comes from.
    explicit TfrmMensalistaCad(QWidget* dono = nullptr, THoje hoje = &QDate::currentDate);

    // Modal; true when the user saved, with the edited copy of `atual` in `resultado`.
    static bool Editar(bool novo, const TMensalista& atual, TMensalista& resultado, QWidget* dono = nullptr);

    void Preparar(bool novo, const TMensalista& atual);
    const TMensalista& Resultado() const { return FResultado; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QLineEdit* Campo(const char* nome, const QString& rotulo, int tamanho);
    void VariosMudou();
    void Salvar();
    // The message and the focus on the field at fault.
    void Recusar(const QString& mensagem, QWidget* campo);

    QLineEdit* edtNome = nullptr;
    QLineEdit* edtDoc = nullptr;
    QLineEdit* edtFone = nullptr;
    QLineEdit* edtZap = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtDia = nullptr;
    QLineEdit* edtValidade = nullptr;
    QLineEdit* edtObs = nullptr;
    QCheckBox* chkAtivo = nullptr;
    QCheckBox* chkVarios = nullptr;
    QLabel* lblLimite = nullptr;
    QLineEdit* edtLimite = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;
    QList<QPair<QLabel*, QLineEdit*>> FCampos;
    THoje FHoje;
    TMensalista FResultado;
};
