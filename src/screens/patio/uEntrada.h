#pragma once
// Vehicle entry: the plate is typed and looked up (open ticket, monthly customer,
// known model and colour shown in a coloured notice), model and colour are
// completed, and the entry is posted under an idempotency key; the entry receipt
// is printed as the server's policy says. Also the car-wash entry (SoServico),
// a ticket charged only for the services put on it.

#include <QString>
#include <cstdint>

#include "Rvx.Svc.Patio.h"
#include "Rvx.Tela.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// A plate is seven characters: three capitals A-Z, a digit, a digit or a capital, two digits
// (ABC1234 and ABC1D23). A prefix is acceptable when each of its characters fits its position.
bool PrefixoDePlacaAceitavel(const QString& texto);
bool PlacaValida(const QString& texto);

class TfrmEntrada : public TTela {
    Q_OBJECT
public:
    explicit TfrmEntrada(QWidget* dono = nullptr);

    // In: set before showing for a car-wash (service-only) ticket.
    bool SoServico = false;
    // Out, after closing with OK: the registered ticket.
    int32_t TicketId = 0;
    QString TicketNumero;
    QString TicketPlaca;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Montar();
    void AplicarModo();
    void CarregarSugestoes();
    void PlacaMudou(const QString& texto);
    void Confirmar();
    void Consultar(const QString& placa);
    void MostrarConsulta(const QString& placa, const TConsultaPlaca& c);
    void Registrar(const QString& placa);
    void Registrado(const QString& placa, const TResultadoEntrada& r);
    void Imprimir(const QString& resumo);
    // The busy state of this screen: plate, model, colour and the action button.
    void Ocupar(const QString& legenda);
    void Liberar();

    QString FPlacaBuscada;
    bool FBloqueada = false;
    QString FChave;
    bool FMostrada = false;

    QLabel* lblNome = nullptr;
    QLabel* lblSub = nullptr;
    QLineEdit* edtPlaca = nullptr;
    QFrame* pnlAviso = nullptr;
    QLabel* lblAviso = nullptr;
    QComboBox* cmbModelo = nullptr;
    QComboBox* cmbCor = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
};
