#pragma once
// The actions of the main window by name, and the screens they open.
//
// Every action is registered once in uAcoes.cpp with its caption, shortcut, icon and
// place (tool bar, settings menu, ticket menu); the window asks for them by name and puts
// each place's actions where it shows them. A screen action also names the screen's opener,
// the administrator gate in front of it and what the window refreshes once it closes, so a
// new screen is one line of that table. The window's own operations (entry, exit, reprint,
// the settings pop-up...) are bound by name with Ligar.
//
// A screen that is not in this build yet is registered with TelaIndisponivel, which says so
// instead of pretending.

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "uTicketFechado.h"

class QAction;
class QMenu;
class QToolBar;
class QWidget;

inline constexpr char MsgIndisponivel[] = "Esta função ainda não está disponível nesta versão.";

// Opens a screen modally over `dono` and returns its modal result (mrOk, mrCancelar, mrAbortar).
using TAbrirTela = std::function<int(QWidget* dono)>;

template <class TTelaModal> int AbrirModal(QWidget* dono)
{
    TTelaModal tela(dono);
    return tela.exec();
}

// The opener of a screen not in this build: says so; mrCancelar.
int TelaIndisponivel(QWidget* dono);

// True for an administrator; anyone else gets `recusa` and false.
bool SoAdministrador(const QString& recusa);

// Where the window shows an action.
enum class TLugarAcao { Nenhum, Barra, MenuConfig, MenuTicket };

// What the window refreshes once a screen closes without aborting.
enum class TRecarga { Nada, Rodape, Caixa, PatioECaixa };

// What the actions need of the window that shows them.
struct TJanelaDasAcoes {
    QWidget* Janela = nullptr; // owns the actions; screens open over it
    std::function<void()> Encerrar; // a screen aborted: the session is over
    std::function<void(TRecarga)> Recarregar;
};

// Screens opened from a row of the yard or from the other screens, with what they need to know.
struct TEntradaFeita {
    int Resultado = 0;
    int TicketId = 0;
    QString Numero;
    QString Placa;
};
TEntradaFeita AbrirEntrada(QWidget* dono, bool soServico);
int AbrirItens(QWidget* dono, int id, const QString& numero, const QString& placa);
int AbrirAjusteValor(QWidget* dono, int id, const QString& numero, double total, bool fechado);
int AbrirTrocaForma(QWidget* dono, int id, const QString& numero);
int AbrirCancelamento(QWidget* dono, int id, const QString& numero, const QString& placa);
// True when a new document was saved.
bool EditarDocumento(QWidget* dono, int id, const QString& numero);
// The chooser of a closed ticket: which correction the user picked (only an administrator picks).
TAcaoFechado EscolherAcaoFechado(QWidget* dono, const QString& numero, const QString& placa);

class TAcoes : public QObject {
    Q_OBJECT
public:
    // Registers every action of the main window (see uAcoes.cpp) as children of this object.
    explicit TAcoes(TJanelaDasAcoes janela);

    // Binds the window's own operation to a registered action without a screen.
    void Ligar(const char* nome, const std::function<void()>& executar);

    // The action registered under `nome`; an unknown name is a programming error (throws).
    QAction* Acao(const char* nome) const;

    // Adds the actions of `lugar` in their registered order, with their separators. A tool
    // button is named after its action: "actEntrada" gets "btnEntrada".
    void Colocar(QToolBar* barra, TLugarAcao lugar) const;
    void Colocar(QMenu* menu, TLugarAcao lugar) const;

private:
    struct TRegistro {
        QAction* Acao = nullptr;
        TLugarAcao Lugar = TLugarAcao::Nenhum;
        bool SeparadorDepois = false;
    };

    void AbrirTela(const char* recusaSemAdmin, const TAbrirTela& abrir, TRecarga depois) const;

    TJanelaDasAcoes FJanela;
    std::vector<TRegistro> FRegistros; // in the order they are shown
    std::map<std::string, QAction*> FPorNome;
};
