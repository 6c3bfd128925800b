#pragma once
// Closes a dialog as soon as it has painted once, as if the user had left it there: lets a
// start-up be timed up to the first screen actually drawn.
#include <QDialog>
#include <QEvent>
#include <QObject>

class TFecharAoPintar : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint) {
            alvo->removeEventFilter(this);
            QMetaObject::invokeMethod(static_cast<QDialog*>(alvo), &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};
