#pragma once
// The companion app: every user sees how to download it; administrators also see the
// company's phone key (with its QR code) and the phones that asked to join, and accept,
// refuse or block them. The phone list refreshes itself every 5 s while its tabs show.

#include <QString>
#include <vector>

#include "Rvx.Svc.Celular.h"
#include "Rvx.Tela.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;

// Where the app is downloaded until the server names another page.
inline constexpr char EnderecoApkPadrao[] = "https://tarvola.com.br/android";

// "ABCD-EFGH-IJ": a hyphen before the 5th, 9th, ... character.
QString ChaveEmGrupos(const QString& chave);

class TfrmCelular : public TTela {
    Q_OBJECT
public:
    explicit TfrmCelular(QWidget* dono = nullptr);
    ~TfrmCelular() override;

    // One tick of the refresh timer.
    void AtualizarEmSilencio();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QWidget* MontarAbaBaixar(bool admin);
    QWidget* MontarAbaAtivar();
    QWidget* MontarAbaCelulares();

    void Carregar();
    void AplicarPainel(const TResultadoCelular& r);
    void PreencherLista(const std::vector<TCelular>& lista);
    void AtualizarBotoes();
    void MostrarMsg(const QString& texto);
    const TCelular* Selecionado() const;
    void CopiarChave();
    void GerarNovaChave();
    void Decidir(QPushButton* botao);
    // Runs a user action that changes data: a refresh started before it is discarded.
    template <class Trabalho, class Concluido> void Agir(const QString& aviso, Trabalho trabalho, Concluido concluido);

    QTabWidget* pcAbas = nullptr;
    QWidget* tsBaixar = nullptr;
    QWidget* tsAtivar = nullptr;
    QWidget* tsCelulares = nullptr;
    QLabel* imgApk = nullptr;
    QLabel* lblApkUrl = nullptr;
    QLabel* imgChave = nullptr;
    QLabel* lblChave = nullptr;
    QLabel* lblAtivarMsg = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* btnCopiar = nullptr;
    QPushButton* btnNovaChave = nullptr;
    QTreeWidget* lvCel = nullptr;
    QPushButton* btnAceitar = nullptr;
    QPushButton* btnRecusar = nullptr;
    QPushButton* btnBloquear = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QPushButton* btnFechar = nullptr;
    QTimer* tmrAtualizar = nullptr;

    bool FAdmin = false;
    bool FMostrou = false;
    bool FAtualizando = false;
    int FGeracao = 0;
    bool FCarregou = false;
    QString FChave;
    std::vector<TCelular> FLista;
};
