/*
 * Lists the company's users and runs the actions on the selected one. Carregar fetches the list,
 * and Preencher stores it in FLista and rebuilds the grid, keeping the previously selected Id
 * selected. The grid's Id column ties each row back to its FLista entry for Selecionado and
 * CorDaLinha. Novo, Editar, AlternarAtivo and RedefinirSenha each mark the screen busy, call the
 * service and end in Concluir, which reloads the list on success. A click on any of these actions
 * while the screen is busy is ignored.
 */
#include "uUsuarios.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "Rvx.Dialogs.h"
#include "Rvx.Tabela.h"
#include "uCaixaGrade.h"
#include "uUsuarioCad.h"

namespace {

const QString CampoId = QStringLiteral("Id");
// Row colours: grey for inactive users and blue for active administrators; other rows keep the
// grid's default.
const QColor CorInativo(0x80, 0x80, 0x80);
const QColor CorAdministrador(0x1A, 0x5A, 0xB0);

// Login and name widths match the 50 and 120 caps of the user editor; the untitled Id column
// carries the key that Selecionado and CorDaLinha look up.
QList<TCampo> CamposUsuarios()
{
    return {{QStringLiteral("Login"), TTipoCampo::Texto, 50, QStringLiteral("Login"), 14},
        {QStringLiteral("Nome"), TTipoCampo::Texto, 120, QStringLiteral("Nome"), 24},
        {QStringLiteral("Perfil"), TTipoCampo::Texto, 13, QStringLiteral("Perfil"), 13},
        {QStringLiteral("Situacao"), TTipoCampo::Texto, 24, QStringLiteral("Situação"), 20},
        {QStringLiteral("Ultimo"), TTipoCampo::Texto, 16, QStringLiteral("Último acesso"), 16},
        {CampoId, TTipoCampo::Inteiro, 0, QString(), 0, false}};
}

bool EhAdministrador(const TUsuario& u)
{
    return u.Perfil == QLatin1String(PerfilAdmin);
}

QString Situacao(const TUsuario& u)
{
    if (!u.Ativo)
        return QStringLiteral("Inativo");
    // Example: an active user with DeveTrocarSenha shows "Ativo (senha provisória)", while an
    // inactive user shows "Inativo" whatever that flag holds.
    return u.DeveTrocarSenha ? QStringLiteral("Ativo (senha provisória)") : QStringLiteral("Ativo");
}

TTabelaMemoria::TLinha LinhaDoUsuario(const TUsuario& u)
{
    // Values follow the column order of CamposUsuarios; a user with an invalid UltimoAcesso, never
    // signed in, shows "nunca".
    return {u.Login, u.Nome, EhAdministrador(u) ? QStringLiteral("Administrador") : QStringLiteral("Operador"),
        Situacao(u),
        u.UltimoAcesso.isValid() ? u.UltimoAcesso.toString(QStringLiteral("dd/MM/yy HH:mm")) : QStringLiteral("nunca"),
        u.Id};
}

QString EntreAspas(const QString& texto)
{
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

} // namespace

TfrmUsuarios::TfrmUsuarios(QWidget* dono)
    : TTela(dono)
{
    resize(780, 520);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(
        QStringLiteral("Usuários"), QStringLiteral("Quem pode usar o programa nesta empresa"), "lblNome", "lblSub"));

    FTabela = new TTabelaMemoria(CamposUsuarios(), this);
    dbgUsuarios = CriarGrade(this, "dbgUsuarios", FTabela);
    dbgUsuarios->setItemDelegate(new TDelegadoCores([this](int linha) { return CorDaLinha(linha); }, {}, dbgUsuarios));
    connect(dbgUsuarios->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmUsuarios::LinhaMudou);
    connect(dbgUsuarios, &QTableView::doubleClicked, this, &TfrmUsuarios::Editar);
    auto* grade = new QVBoxLayout;
    grade->setContentsMargins(8, 6, 8, 0);
    grade->addWidget(dbgUsuarios);
    raiz->addLayout(grade, 1);

    btnNovo = CriarBotao("btnNovo", QStringLiteral("Novo"));
    btnEditar = CriarBotao("btnEditar", QStringLiteral("Editar"));
    btnAtivar = CriarBotao("btnAtivar", QStringLiteral("Desativar"));
    btnSenha = CriarBotao("btnSenha", QStringLiteral("Redefinir senha"));
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar (Esc)"), TPapelBotao::Cancelar);
    connect(btnNovo, &QPushButton::clicked, this, &TfrmUsuarios::Novo);
    connect(btnEditar, &QPushButton::clicked, this, &TfrmUsuarios::Editar);
    connect(btnAtivar, &QPushButton::clicked, this, &TfrmUsuarios::AlternarAtivo);
    connect(btnSenha, &QPushButton::clicked, this, &TfrmUsuarios::RedefinirSenha);
    auto* botoes = LinhaDeBotoes({btnNovo, btnEditar, btnAtivar, btnSenha, btnFechar});
    botoes->setContentsMargins(8, 6, 8, 0);
    raiz->addLayout(botoes);
    auto* mensagem = new QHBoxLayout;
    mensagem->setContentsMargins(8, 0, 8, 0);
    mensagem->addWidget(CriarLinhaMensagem());
    raiz->addLayout(mensagem);
    // The first load starts from showEvent, so this text stays until the list arrives.
    MostrarSucesso(QStringLiteral("Carregando..."));
}

// A dialog hides itself only once this part of it is gone, and hiding makes the grid measure its
// rows, which asks this screen for their colours: hidden here, the colours come from a live screen.
TfrmUsuarios::~TfrmUsuarios()
{
    hide();
}

void TfrmUsuarios::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (FCarregou)
        return;
    // The flag is set before Carregar, so showing the screen again after a hide doesn't reload it.
    FCarregou = true;
    Carregar();
}

void TfrmUsuarios::Ocupar()
{
    // btnFechar is left out of the list, so the screen can still be closed while a call runs.
    EntrarOcupado(nullptr, QString(), {btnNovo, btnEditar, btnAtivar, btnSenha});
}

void TfrmUsuarios::Carregar()
{
    // The selected Id is taken before the reload because the pointer into FLista stops being valid
    // once Preencher replaces the list; 0 means there is nothing to keep.
    const TUsuario* atual = Selecionado();
    const int32_t manterId = atual ? atual->Id : 0;
    Ocupar();
    Executar([] { return TUsuariosService::Listar(); },
        [this, manterId](const TResultadoUsuarios& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            // On failure the grid and FLista keep the previous list.
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            Preencher(r.Lista, manterId);
            const int quantidade = static_cast<int>(FLista.size());
            // Example: 1 gives "1 usuário", while 0 or 3 give "0 usuários" and "3 usuários".
            MostrarSucesso(
                quantidade == 1 ? QStringLiteral("1 usuário") : QStringLiteral("%1 usuários").arg(quantidade));
        });
}

void TfrmUsuarios::Preencher(const std::vector<TUsuario>& lista, int32_t manterId)
{
    FLista = lista;
    QList<TTabelaMemoria::TLinha> linhas;
    for (const TUsuario& u : FLista)
        linhas.append(LinhaDoUsuario(u));
    FTabela->Preencher(std::move(linhas));
    // Example: if manterId 7 is found at row 3, the cursor goes to row 3; if user 7 is gone,
    // Localizar gives -1 and the cursor goes to row 0. With an empty list no row is set.
    const int linha = manterId != 0 ? FTabela->Localizar(CampoId, qint64{manterId}) : -1;
    if (FTabela->Linhas() > 0)
        dbgUsuarios->setCurrentIndex(FTabela->index(linha >= 0 ? linha : 0, 0));
    // Called directly so the Desativar/Reativar caption follows the new list even when the current
    // row number didn't change.
    LinhaMudou();
}

bool TfrmUsuarios::Concluir(const TResultadoUsuario& r, const QString& texto)
{
    SairOcupado();
    if (TratarSessaoExpirada(r.SessaoExpirada))
        return false;
    if (!r.Ok) {
        MostrarMensagem(r.Mensagem);
        return false;
    }
    // The reload marks the screen busy again. A false return tells the caller to skip its
    // follow-up alert.
    Carregar();
    if (!texto.isEmpty())
        MostrarSucesso(texto);
    return true;
}

const TUsuario* TfrmUsuarios::Selecionado() const
{
    const int linha = dbgUsuarios->currentIndex().row();
    if (linha < 0)
        return nullptr;
    // Matches by Id rather than by row position; the returned pointer points into FLista and lasts
    // only until the next Preencher.
    const int32_t id = FTabela->Valor(linha, CampoId).toInt();
    for (const TUsuario& u : FLista)
        if (u.Id == id)
            return &u;
    return nullptr;
}

void TfrmUsuarios::LinhaMudou()
{
    const TUsuario* u = Selecionado();
    // With no selection the caption stays at Desativar.
    btnAtivar->setText(u && !u->Ativo ? QStringLiteral("Reativar") : QStringLiteral("Desativar"));
}

QColor TfrmUsuarios::CorDaLinha(int linha) const
{
    const int32_t id = FTabela->Valor(linha, CampoId).toInt();
    for (const TUsuario& u : FLista)
        if (u.Id == id)
            return !u.Ativo ? CorInativo : EhAdministrador(u) ? CorAdministrador : QColor();
    return {};
}

void TfrmUsuarios::Novo()
{
    if (Ocupado())
        return;
    TUsuario novo;
    // The editor starts empty. Only login, name and profile go to the server, since a new user is
    // always active.
    if (!TfrmUsuarioCad::Editar(true, TUsuario{}, novo, this))
        return;
    Ocupar();
    Executar([novo] { return TUsuariosService::Criar(novo.Login, novo.Nome, novo.Perfil); },
        [this](const TResultadoUsuario& r) {
            if (!Concluir(r))
                return;
            // SenhaProvisoria comes from the server's reply and is shown only in this alert.
            AlertaInfo(QStringLiteral("Usuário ") + EntreAspas(r.Usuario.Login) + QStringLiteral(" criado.\r\n\r\n")
                + QStringLiteral("Senha inicial: ") + r.SenhaProvisoria
                + QStringLiteral("\r\nNo primeiro acesso ele será obrigado a trocar."));
        });
}

void TfrmUsuarios::Editar()
{
    const TUsuario* atual = Selecionado();
    if (Ocupado() || !atual)
        return;
    // The Id is kept by value so the service call doesn't depend on the FLista entry after the
    // modal editor returns.
    const int32_t id = atual->Id;
    TUsuario editado;
    if (!TfrmUsuarioCad::Editar(false, *atual, editado, this))
        return;
    Ocupar();
    Executar([id, editado] { return TUsuariosService::Atualizar(id, editado.Nome, editado.Perfil, editado.Ativo); },
        [this](const TResultadoUsuario& r) { Concluir(r, QStringLiteral("Usuário salvo.")); });
}

void TfrmUsuarios::AlternarAtivo()
{
    const TUsuario* atual = Selecionado();
    if (Ocupado() || !atual)
        return;
    // A copy, because the lambdas run later and FLista may have been replaced by then.
    const TUsuario u = *atual;
    QString pergunta
        = QStringLiteral("Deseja %1 o usuário ").arg(u.Ativo ? QStringLiteral("desativar") : QStringLiteral("reativar"))
        + EntreAspas(u.Login) + QLatin1Char('?');
    if (u.Ativo)
        pergunta += QStringLiteral("\r\nAs sessões abertas dele serão derrubadas.");
    if (!Confirmar(pergunta))
        return;
    Ocupar();
    // Sends the current name and profile unchanged, with the active flag inverted.
    Executar([u] { return TUsuariosService::Atualizar(u.Id, u.Nome, u.Perfil, !u.Ativo); },
        [this](const TResultadoUsuario& r) { Concluir(r, QStringLiteral("Usuário atualizado.")); });
}

void TfrmUsuarios::RedefinirSenha()
{
    const TUsuario* atual = Selecionado();
    if (Ocupado() || !atual)
        return;
    const int32_t id = atual->Id;
    // The login is captured by value for the final alert, which runs after Concluir has already
    // started a reload.
    const QString login = atual->Login;
    if (!Confirmar(QStringLiteral("Redefinir a senha de ") + EntreAspas(login)
            + QStringLiteral("?\r\nEla volta para uma senha provisória, as sessões abertas caem e ele precisa "
                             "trocar no próximo acesso.")))
        return;
    Ocupar();
    Executar([id] { return TUsuariosService::RedefinirSenha(id); },
        [this, login](const TResultadoUsuario& r) {
            if (!Concluir(r))
                return;
            AlertaInfo(QStringLiteral("Senha de ") + EntreAspas(login) + QStringLiteral(" redefinida para ")
                + r.SenhaProvisoria + QStringLiteral(".\r\nEle precisa trocá-la no próximo acesso."));
        });
}
