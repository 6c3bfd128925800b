#include "Rvx.CampoValor.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

class TSelecaoAoFocar : public QObject {
public:
    explicit TSelecaoAoFocar(QLineEdit* campo)
        : QObject(campo)
        , FCampo(campo)
    {
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto != FCampo)
            return false;
        if (evento->type() == QEvent::FocusIn) {
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            // The press of a click that gives the focus places the cursor afterwards: the
            // release selects. A context menu closing leaves the selection its Paste expects.
            if (motivo == Qt::MouseFocusReason)
                FCliqueDeuFoco = true;
            else if (motivo != Qt::PopupFocusReason)
                FCampo->selectAll();
        } else if (evento->type() == QEvent::MouseButtonRelease && FCliqueDeuFoco) {
            FCliqueDeuFoco = false;
            FCampo->selectAll();
        } else if (evento->type() == QEvent::FocusOut) {
            FCliqueDeuFoco = false;
        }
        return false;
    }

private:
    QLineEdit* FCampo;
    bool FCliqueDeuFoco = false;
};

} // namespace

void SelecionarTudoAoFocar(QLineEdit* campo)
{
    campo->installEventFilter(new TSelecaoAoFocar(campo));
}
