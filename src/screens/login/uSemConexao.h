#pragma once
// Shown while the server cannot be used: retries on its own every 10 seconds and
// closes with OK as soon as a check finds the server online.

#include "Rvx.Conexao.h"
#include "Rvx.Tela.h"

class QLabel;
class QPushButton;
class QTimer;

class TfrmSemConexao : public TTela {
    Q_OBJECT
public:
    explicit TfrmSemConexao(QWidget* dono = nullptr);

    // Replaces the explanation when `motivo` is not empty.
    void Exibir(const QString& motivo);
    // The record of the check that found the server online (after the OK result).
    const TValidacao& Validacao() const { return FValidacao; }

private:
    void Verificar();
    void Concluir(const TValidacao& v);

    QLabel* lblMensagem = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnTentar = nullptr;
    QPushButton* btnSair = nullptr;
    QTimer* tmrReconectar = nullptr;
    bool FVerificando = false;
    TValidacao FValidacao;
};
