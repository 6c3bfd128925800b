/*
 * Loads this workstation's preferences through the configuration service each time the screen is
 * shown by the program, and fills the nickname, the printer list and the paper width from them.
 * Salvar turns the widgets back into a TEstacaoCfg: combo item 0 becomes an empty printer name,
 * and paper index 1 becomes "58", anything else "80". Only after the server accepts the save does
 * it copy the nickname into the session and close the dialog with accept.
 */
#include "uConfigEstacao.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Rvx.Dialogs.h"
#include "Rvx.Impressora.h"
#include "Rvx.Session.h"
#include "Rvx.Svc.Config.h"

namespace {
// Index of "58 mm" in cmbPapel; index 0 is 80 mm, which every other stored value, empty included,
// selects.
constexpr int ItemPapel58 = 1;

// The default printer first, then the others in the system's order.
QStringList ImpressorasDestaMaquina()
{
    // removeAll returns how many entries it dropped, so the default moves to the front only when
    // it is installed; for example installed [A, B, C] with default B gives [B, A, C], and an
    // empty or uninstalled default leaves the list as it was.
    QStringList nomes = ImpressorasAtuais().Instaladas();
    const QString padrao = ImpressorasAtuais().Padrao();
    if (nomes.removeAll(padrao) > 0)
        nomes.prepend(padrao);
    return nomes;
}
} // namespace

TfrmConfigEstacao::TfrmConfigEstacao(QWidget* dono)
    : TTela(dono)
{
    resize(440, 360);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Esta estação"),
        QStringLiteral("Preferências deste computador, guardadas no servidor"), "lblNome", "lblSub"));

    edtApelido = CriarCampo("edtApelido");
    edtApelido->setMaxLength(60);
    cmbImpressora = new QComboBox(this);
    cmbImpressora->setObjectName(QStringLiteral("cmbImpressora"));
    // Item 0 stands for "no printer chosen", so real printers start at index 1;
    // SelecionarImpressora and Salvar both rely on that offset.
    cmbImpressora->addItem(QStringLiteral("(impressora padrão do sistema)"));
    cmbImpressora->addItems(ImpressorasDestaMaquina());
    cmbPapel = new QComboBox(this);
    cmbPapel->setObjectName(QStringLiteral("cmbPapel"));
    cmbPapel->addItems({QStringLiteral("80 mm (padrão)"), QStringLiteral("58 mm")});
    auto* lblDica = CriarRotulo(
        "lblDica", QStringLiteral("Sem impressora escolhida, o comprovante sai na impressora padrão do sistema."));
    lblDica->setWordWrap(true);
    lblDica->setStyleSheet(QStringLiteral("color: grey;"));
    CriarLinhaMensagem();
    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar (Esc)"), TPapelBotao::Cancelar);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmConfigEstacao::Salvar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 10, 20, 0);
    corpo->addWidget(CriarRotulo("lblApelido", QStringLiteral("Nome da estação")));
    corpo->addWidget(edtApelido);
    corpo->addWidget(CriarRotulo("lblImpressora", QStringLiteral("Impressora do comprovante")));
    corpo->addWidget(cmbImpressora);
    corpo->addWidget(CriarRotulo("lblPapel", QStringLiteral("Largura da bobina")));
    corpo->addWidget(cmbPapel);
    corpo->addWidget(lblDica);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnSalvar, btnCancelar}));
    raiz->addLayout(corpo, 1);
}

void TfrmConfigEstacao::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    // Spontaneous show events come from the window system, for example when the window is
    // restored, and reloading then would overwrite what the user typed, so only shows made by the
    // program reload.
    if (!evento->spontaneous())
        Carregar();
}

void TfrmConfigEstacao::Carregar()
{
    // A show that arrives during a load or save starts no second request.
    if (Ocupado())
        return;
    EntrarOcupado(btnSalvar, QStringLiteral("Aguarde..."), {edtApelido, cmbImpressora, cmbPapel});
    Executar([] { return TConfigService::Estacao(); },
        [this](const TResultadoEstacao& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            edtApelido->setText(r.Estacao.Apelido);
            SelecionarImpressora(r.Estacao.Impressora);
            cmbPapel->setCurrentIndex(r.Estacao.Papel == QStringLiteral("58") ? ItemPapel58 : 0);
        });
}

// A printer this computer does not have stays selectable, so saving keeps it.
void TfrmConfigEstacao::SelecionarImpressora(const QString& nome)
{
    if (nome.isEmpty()) {
        cmbImpressora->setCurrentIndex(0);
        return;
    }
    // MatchFixedString compares the whole text and ignores case. The check is <= 0 rather than < 0
    // so that a stored name matching the placeholder text is added as a real entry and not read
    // back as "system default". For example, a stored "HP-Old" that is not installed is appended
    // at the end and selected, and saving sends "HP-Old" again.
    int indice = cmbImpressora->findText(nome, Qt::MatchFixedString);
    if (indice <= 0) {
        cmbImpressora->addItem(nome);
        indice = cmbImpressora->count() - 1;
    }
    cmbImpressora->setCurrentIndex(indice);
}

void TfrmConfigEstacao::Salvar()
{
    if (Ocupado())
        return;
    TEstacaoCfg e;
    e.Apelido = edtApelido->text().trimmed();
    // Index 0, or -1 when nothing is selected, is sent as an empty name, which means the system's
    // default printer.
    e.Impressora = cmbImpressora->currentIndex() > 0 ? cmbImpressora->currentText() : QString();
    e.Papel = cmbPapel->currentIndex() == ItemPapel58 ? QStringLiteral("58") : QStringLiteral("80");
    LimparMensagem();
    EntrarOcupado(btnSalvar, QStringLiteral("Salvando..."), {edtApelido, cmbImpressora, cmbPapel});
    // Both lambdas capture their own copy of e, so the callback uses exactly the values that were
    // sent.
    Executar([e] { return TConfigService::SalvarEstacao(e); },
        [this, e](const TResultadoBase& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // The session nickname changes only after the server confirms; on failure the old one
            // stays.
            Sessao().EstacaoApelido = e.Apelido.toStdString(); // the status bar shows it
            AlertaInfo(QStringLiteral("Preferências da estação salvas."));
            accept();
        });
}
