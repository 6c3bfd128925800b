#pragma once
// The reason a ticket is corrected or cancelled: the list the administrator chooses from, with the
// code the server knows each by, and the note that goes with it.
#include <QComboBox>
#include <QString>

#include <span>

struct TMotivo {
    const char* Texto;
    const char* Codigo;
};

inline constexpr int TamanhoObservacao = 255;

// The combo box "cmbMotivo" with the reasons, none chosen yet.
inline QComboBox* CriarEscolhaDeMotivo(QWidget* dono, std::span<const TMotivo> motivos)
{
    auto* escolha = new QComboBox(dono);
    escolha->setObjectName(QStringLiteral("cmbMotivo"));
    for (const TMotivo& motivo : motivos)
        escolha->addItem(QString::fromUtf8(motivo.Texto), QString::fromLatin1(motivo.Codigo));
    escolha->setCurrentIndex(-1);
    return escolha;
}
