/*
 * Builds the main window's actions from one table of descriptions, and gives the window small
 * openers for the screens it reaches from yard rows. TAcoes creates a QAction for each
 * description. It keeps them in table order for Colocar and by name for Acao and Ligar, and
 * connects each screen action to AbrirTela. AbrirTela applies the administrator gate and runs the
 * opener modally over the window. It then either ends the session through the window's Encerrar or
 * asks it to refresh what the description names. Actions without an opener are connected only
 * through Ligar or through the QAction that Acao returns.
 */
#include "uAcoes.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QWidget>
#include <stdexcept>
#include <utility>

#include "Rvx.Dialogs.h"
#include "Rvx.Session.h"
#include "Rvx.Tela.h"
#include "uAjusteValor.h"
#include "uCaixa.h"
#include "uCancelarTicket.h"
#include "uCelular.h"
#include "uConfigBanco.h"
#include "uConfigEmail.h"
#include "uConfigEmpresa.h"
#include "uConfigEstacao.h"
#include "uConfigImpressao.h"
#include "uDocumentoCupom.h"
#include "uEntrada.h"
#include "uFormasPagamento.h"
#include "uItensTicket.h"
#include "uMensalistas.h"
#include "uProdutos.h"
#include "uRelatorios.h"
#include "uTarifas.h"
#include "uTicketsFechados.h"
#include "uTrocaForma.h"
#include "uTrocarSenha.h"
#include "uUsuarios.h"

namespace {

// Used here as the "no icon" value. The constructor skips setIcon for it, so a description without
// ComIcone shows no icon.
constexpr QStyle::StandardPixmap SemIcone = QStyle::SP_CustomBase;

// One action as the user sees it, written as one line of the table below:
//   Tela("mniTarifas", "Tarifas", MenuConfig, AbrirModal<TfrmTarifas>).SoAdmin("Somente o administrador ...")
// An action without an opener is one of the window's own operations (TAcoes::Ligar).
struct TDescricao {
    TDescricao(const char* nome, const char* legenda, TLugarAcao lugar, TAbrirTela abrir = {})
        : Nome(nome)
        , Legenda(legenda)
        , Lugar(lugar)
        , Abrir(std::move(abrir))
    {
    }
    // Each modifier can be called only on a temporary, which suits the chained table lines. It
    // moves the description on to the result.
    TDescricao SoAdmin(const char* recusa) &&
    {
        RecusaSemAdmin = recusa;
        return std::move(*this);
    }
    TDescricao Depois(TRecarga recarga) &&
    {
        Recarga = recarga;
        return std::move(*this);
    }
    TDescricao ComAtalho(const QKeySequence& atalho) &&
    {
        Atalho = atalho;
        return std::move(*this);
    }
    TDescricao ComIcone(QStyle::StandardPixmap icone) &&
    {
        Icone = icone;
        return std::move(*this);
    }
    TDescricao Separar() &&
    {
        SeparadorDepois = true;
        return std::move(*this);
    }

    const char* Nome;
    const char* Legenda;
    TLugarAcao Lugar;
    TAbrirTela Abrir;
    const char* RecusaSemAdmin = nullptr; // set: only the administrator opens the screen
    // Nada means the window refreshes nothing after the screen closes.
    TRecarga Recarga = TRecarga::Nada;
    QKeySequence Atalho;
    QStyle::StandardPixmap Icone = SemIcone;
    bool SeparadorDepois = false;
};

// A window operation with no opener. The constructor connects nothing to it, so it does nothing
// until the window binds it by name.
TDescricao Comando(const char* nome, const char* legenda, TLugarAcao lugar)
{
    return {nome, legenda, lugar};
}

TDescricao Tela(const char* nome, const char* legenda, TLugarAcao lugar, TAbrirTela abrir)
{
    return {nome, legenda, lugar, std::move(abrir)};
}

int TrocarSenha(QWidget* dono)
{
    // The notice appears only when the dialog closed with OK. Any result, including mrAbortar, is
    // returned for AbrirTela to act on.
    const int resultado = AbrirModal<TfrmTrocarSenha>(dono);
    if (resultado == mrOk)
        AlertaInfo(QStringLiteral("Senha alterada.\r\n\r\nSe você estava conectado em outro computador, ele "
                                  "precisará entrar de novo."));
    return resultado;
}

// The main window's actions, each place in the order it shows them.
std::vector<TDescricao> AcoesDaJanela()
{
    using enum TLugarAcao;
    // Names must differ: FPorNome keeps only the first action under a name. Produtos appears
    // twice, as actProdutos on the tool bar and as mniProdutos in the menu, each with its own
    // action and the same refusal text.
    return {
        // Tool bar.
        Comando("actEntrada", "Entrada (F2)", Barra).ComAtalho(Qt::Key_F2).ComIcone(QStyle::SP_ArrowRight),
        Comando("actLavagem", "Lavagem (F7)", Barra).ComAtalho(Qt::Key_F7).ComIcone(QStyle::SP_DriveCDIcon),
        Comando("actSaida", "Saída (F3)", Barra).ComAtalho(Qt::Key_F3).ComIcone(QStyle::SP_ArrowLeft),
        Tela("actCaixa", "Caixa (F4)", Barra, AbrirModal<TfrmCaixa>)
            .ComAtalho(Qt::Key_F4)
            .ComIcone(QStyle::SP_DriveHDIcon)
            .Depois(TRecarga::Caixa),
        Comando("actReimprimir", "Reimprimir (Ctrl+P)", Barra)
            .ComAtalho(Qt::CTRL | Qt::Key_P)
            .ComIcone(QStyle::SP_FileIcon),
        Comando("actItens", "Itens (F5)", Barra)
            .ComAtalho(Qt::Key_F5)
            .ComIcone(QStyle::SP_FileDialogListView)
            .Separar(),
        Tela("actMensalistas", "Mensalistas", Barra, AbrirModal<TfrmMensalistas>)
            .ComIcone(QStyle::SP_DirHomeIcon)
            .Depois(TRecarga::PatioECaixa),
        Tela("actProdutos", "Produtos", Barra, AbrirModal<TfrmProdutos>)
            .ComIcone(QStyle::SP_FileDialogContentsView)
            .SoAdmin("Somente o administrador cadastra produtos e serviços."),
        Tela("actRelatorios", "Relatórios", Barra, AbrirModal<TfrmRelatorios>)
            .ComIcone(QStyle::SP_FileDialogDetailedView)
            .SoAdmin("Somente o administrador vê os relatórios."),
        Comando("actConfig", "Configurações", Barra).ComIcone(QStyle::SP_ComputerIcon),
        Tela("actCelular", "APK Celular", Barra, AbrirModal<TfrmCelular>).ComIcone(QStyle::SP_DriveNetIcon).Separar(),
        Comando("actSair", "Sair", Barra).ComIcone(QStyle::SP_DialogCloseButton),

        // Settings menu.
        Tela("mniTarifas", "Tarifas", MenuConfig, AbrirModal<TfrmConfigTarifas>)
            .SoAdmin("Somente o administrador altera as tarifas."),
        Tela("mniEmpresa", "Empresa", MenuConfig, AbrirModal<TfrmConfigEmpresa>)
            .SoAdmin("Somente o administrador altera os dados da empresa."),
        Tela("mniImpressao", "Impressão do comprovante", MenuConfig, AbrirModal<TfrmConfigImpressao>)
            .SoAdmin("Somente o administrador altera a impressão do comprovante."),
        Tela("mniProdutos", "Produtos e serviços", MenuConfig, AbrirModal<TfrmProdutos>)
            .SoAdmin("Somente o administrador cadastra produtos e serviços."),
        Tela("mniFormasPagamento", "Formas de pagamento", MenuConfig, AbrirModal<TfrmFormasPagamento>)
            .SoAdmin("Somente o administrador altera as formas de pagamento."),
        Tela("mniEmail", "Contabilidade e e-mail", MenuConfig, AbrirModal<TfrmConfigEmail>)
            .SoAdmin("Somente o administrador altera a contabilidade e o e-mail."),
        Tela("mniUsuarios", "Usuários", MenuConfig, AbrirModal<TfrmUsuarios>)
            .SoAdmin("Somente o administrador gerencia os usuários."),
        Tela("mniSenha", "Trocar minha senha", MenuConfig, TrocarSenha),
        Tela("mniEstacao", "Esta estação", MenuConfig, AbrirModal<TfrmConfigEstacao>).Depois(TRecarga::Rodape),
        Tela("mniBanco", "Banco", MenuConfig, AbrirModal<TfrmConfigBanco>)
            .SoAdmin("Somente o administrador configura o banco.")
            .Separar(),
        Comando("mniAtualizacao", "Verificar atualização", MenuConfig),

        // Pop-up menu of a yard row.
        Comando("mniValor", "Alterar valor (admin)", MenuTicket),
        Comando("mniCancelarTicket", "Cancelar ticket (admin)", MenuTicket),
        Comando("mniReimprimirTicket", "Reimprimir (Ctrl+P)", MenuTicket),

        // Opened by the window's own buttons.
        Tela("actFechados", "Tickets fechados", Nenhum, AbrirModal<TfrmTicketsFechados>),
    };
}

} // namespace

// The parent is ignored. Returning mrCancelar means AbrirTela treats it like any other close, so a
// Depois reload would still run.
int TelaIndisponivel(QWidget*)
{
    AlertaInfo(QString::fromUtf8(MsgIndisponivel));
    return mrCancelar;
}

bool SoAdministrador(const QString& recusa)
{
    // The refusal is shown only to a non-administrator; the administrator passes with no message.
    if (Sessao().EhAdmin())
        return true;
    AlertaInfo(recusa);
    return false;
}

TEntradaFeita AbrirEntrada(QWidget* dono, bool soServico)
{
    TfrmEntrada tela(dono);
    tela.SoServico = soServico;
    // Ticket id, number and plate are copied after exec returns, together with its result, before
    // the dialog on the stack is destroyed.
    const int resultado = tela.exec();
    return {resultado, tela.TicketId, tela.TicketNumero, tela.TicketPlaca};
}

int AbrirItens(QWidget* dono, int id, const QString& numero, const QString& placa)
{
    return TfrmItensTicket::Abrir(dono, id, numero, placa);
}

int AbrirAjusteValor(QWidget* dono, int id, const QString& numero, double total, bool fechado)
{
    TfrmAjusteValor tela(dono, id, numero, total, fechado);
    return tela.exec();
}

int AbrirTrocaForma(QWidget* dono, int id, const QString& numero)
{
    TfrmTrocaForma tela(dono, id, numero);
    return tela.exec();
}

int AbrirCancelamento(QWidget* dono, int id, const QString& numero, const QString& placa)
{
    TfrmCancelarTicket tela(dono, id, numero, placa);
    return tela.exec();
}

bool EditarDocumento(QWidget* dono, int id, const QString& numero)
{
    return TfrmDocumentoCupom::Editar(dono, id, numero);
}

TAcaoFechado EscolherAcaoFechado(QWidget* dono, const QString& numero, const QString& placa)
{
    // The administrator flag is read from the session at each call and passed to the chooser.
    return TfrmTicketFechado::Escolher(numero, placa, Sessao().EhAdmin(), dono);
}

// The window becomes the QObject parent, so this object and the actions created as its children
// live as long as the window.
TAcoes::TAcoes(TJanelaDasAcoes janela)
    : QObject(janela.Janela)
    , FJanela(std::move(janela))
{
    // The table is a temporary that lives through the loop, so each opener can be moved out of its
    // description into the connection.
    for (TDescricao& d : AcoesDaJanela()) {
        auto* acao = new QAction(QString::fromUtf8(d.Legenda), this);
        acao->setObjectName(QString::fromLatin1(d.Nome));
        acao->setShortcut(d.Atalho);
        if (d.Icone != SemIcone)
            acao->setIcon(FJanela.Janela->style()->standardIcon(d.Icone));
        if (d.Abrir)
            connect(acao, &QAction::triggered, this,
                [this, recusa = d.RecusaSemAdmin, abrir = std::move(d.Abrir), depois = d.Recarga] {
                    AbrirTela(recusa, abrir, depois);
                });
        FRegistros.push_back({acao, d.Lugar, d.SeparadorDepois});
        // emplace leaves an existing entry in place. A repeated name would still be placed by
        // Colocar, but Acao would return the first action.
        FPorNome.emplace(d.Nome, acao);
    }
}

void TAcoes::Ligar(const char* nome, const std::function<void()>& executar)
{
    // The connection's context is this object, so it ends with it. Calling Ligar twice for one
    // name runs both functions on each trigger.
    connect(Acao(nome), &QAction::triggered, this, executar);
}

QAction* TAcoes::Acao(const char* nome) const
{
    const auto achada = FPorNome.find(nome);
    if (achada == FPorNome.end())
        throw std::logic_error(std::string("ação não registrada: ") + nome);
    return achada->second;
}

void TAcoes::Colocar(QToolBar* barra, TLugarAcao lugar) const
{
    for (const TRegistro& r : FRegistros) {
        if (r.Lugar != lugar)
            continue;
        barra->addAction(r.Acao);
        // The tool button exists only after addAction, hence this order. mid(3) drops the first
        // three characters of the action's name, so "actCaixa" names its button "btnCaixa".
        barra->widgetForAction(r.Acao)->setObjectName(QStringLiteral("btn") + r.Acao->objectName().mid(3));
        if (r.SeparadorDepois)
            barra->addSeparator();
    }
}

void TAcoes::Colocar(QMenu* menu, TLugarAcao lugar) const
{
    for (const TRegistro& r : FRegistros) {
        if (r.Lugar != lugar)
            continue;
        // Same order and separators as the tool bar, but menu entries get no widget names.
        menu->addAction(r.Acao);
        if (r.SeparadorDepois)
            menu->addSeparator();
    }
}

void TAcoes::AbrirTela(const char* recusaSemAdmin, const TAbrirTela& abrir, TRecarga depois) const
{
    // A null refusal means there is no gate. With one, a non-administrator is told why and no
    // screen opens.
    if (recusaSemAdmin && !SoAdministrador(QString::fromUtf8(recusaSemAdmin)))
        return;
    // Trace: Caixa closes with mrCancelar, which is not mrAbortar, so the window reloads
    // TRecarga::Caixa. A screen returning mrAbortar ends the session and skips the reload.
    const int resultado = abrir(FJanela.Janela);
    if (resultado == mrAbortar)
        FJanela.Encerrar();
    else if (depois != TRecarga::Nada)
        FJanela.Recarregar(depois);
}
