#pragma once
// The modal progress screen through which an update runs: it downloads, checks
// and swaps the program (TAtualizador) on a pool thread, shows the progress, and
// cannot be closed until the work is done. It never shows the outcome itself.
//
//   TResultadoAtualizacao r = TfrmAtualizando::Executar(v);

#include "Rvx.Atualizador.h"
#include "Rvx.Conexao.h"
#include "Rvx.Tela.h"

class QLabel;
class QProgressBar;

class TfrmAtualizando : public TTela {
    Q_OBJECT
public:
    // Updates the running program with the workstation's configured key.
    explicit TfrmAtualizando(QWidget* dono = nullptr);
    TfrmAtualizando(QWidget* dono, TAtualizador atualizador);

    static TResultadoAtualizacao Executar(const TValidacao& v);

    // Shows the screen modally for `v` and returns once the update has finished.
    TResultadoAtualizacao Atualizar(const TValidacao& v);

    QLabel* lblTitulo = nullptr;
    QLabel* lblDetalhe = nullptr;
    QProgressBar* pbarra = nullptr;
    QLabel* lblPercentual = nullptr;
    QLabel* lblAviso = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void Montar();
    void Iniciar();
    void MostrarProgresso(qint64 total, qint64 recebido);
    void Concluir(const TResultadoAtualizacao& resultado);

    TAtualizador FAtualizador;
    TValidacao FValidacao;
    TResultadoAtualizacao FResultado;
    bool FIniciado = false;
    bool FTerminado = false;
};
