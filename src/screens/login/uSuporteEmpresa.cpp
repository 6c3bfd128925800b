/*
 * Company picker for a support session. On first show Carregar fetches the companies and the
 * current company id. The filter, list and button stay disabled until a successful answer.
 * PreencherLista rebuilds the list from FEmpresas on each filter change, storing each company id
 * in its item. EntrarNaEmpresa asks the service to switch to the selected id and accepts on
 * success, while an expired session during loading ends the dialog with mrAbortar.
 */
#include "uSuporteEmpresa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Format.h"

namespace {

// Row text: the name, the formatted document, the city if any, a bracketed status unless it is
// 'ativa', and a marker on the current company.
QString LinhaDaEmpresa(const TEmpresaSuporte& e, int atual)
{
    QString linha = e.Nome + QStringLiteral("  -  ") + FormatarDocumento(e.Cnpj);
    if (!e.Cidade.isEmpty())
        linha += QStringLiteral("  -  ") + e.Cidade;
    if (e.Status != QStringLiteral("ativa"))
        linha += QStringLiteral("  [") + e.Status + QStringLiteral("]");
    if (e.Id == atual)
        linha += QStringLiteral("  (atual)");
    return linha;
}

} // namespace

TfrmSuporteEmpresa::TfrmSuporteEmpresa(QWidget* dono)
    : TTela(dono, QStringLiteral("Tarvola - Trocar empresa"))
{
    setFixedSize(560, 436);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    auto* topo = CriarFaixaTopo(QStringLiteral("Trocar empresa"), QStringLiteral("Acesso de suporte Quelvo"));
    topo->setFixedHeight(60);
    raiz->addWidget(topo);

    edtFiltro = CriarCampo("edtFiltro");
    edtFiltro->setPlaceholderText(QStringLiteral("Filtrar por nome, CNPJ ou cidade"));
    lstEmpresas = new QListWidget(this);
    lstEmpresas->setObjectName(QStringLiteral("lstEmpresas"));
    CriarLinhaMensagem("#C02020");
    btnEntrar = CriarBotao("btnEntrar", QStringLiteral("Entrar na empresa"));
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Cancelar"), TPapelBotao::Cancelar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(16, 8, 16, 0);
    corpo->addWidget(CriarRotulo("lblFiltro", QStringLiteral("Empresa")));
    corpo->addWidget(edtFiltro);
    corpo->addWidget(lstEmpresas, 1);
    corpo->addWidget(LinhaMensagem());
    corpo->addLayout(LinhaDeBotoes({btnEntrar, btnCancelar}));
    raiz->addLayout(corpo, 1);

    // Inputs start disabled; Carregar enables them only after a good load, and EntrarNaEmpresa
    // checks the list's enabled state.
    edtFiltro->setEnabled(false);
    lstEmpresas->setEnabled(false);
    btnEntrar->setEnabled(false);

    connect(edtFiltro, &QLineEdit::textChanged, this, &TfrmSuporteEmpresa::PreencherLista);
    connect(lstEmpresas, &QListWidget::itemDoubleClicked, this, &TfrmSuporteEmpresa::EntrarNaEmpresa);
    connect(btnEntrar, &QPushButton::clicked, this, &TfrmSuporteEmpresa::EntrarNaEmpresa);
}

void TfrmSuporteEmpresa::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (!FCarregou) {
        FCarregou = true;
        Carregar();
    }
}

void TfrmSuporteEmpresa::Carregar()
{
    MostrarMensagem(QStringLiteral("Carregando empresas..."));
    // The busy state reuses the button's own caption as its waiting text.
    EntrarOcupado(btnEntrar, btnEntrar->text());
    Executar([] { return TAuthService::SuporteEmpresas(); },
        [this](const TResultadoSuporteEmpresas& r) {
            SairOcupado();
            // The button follows the list, which is still disabled at this point unless an earlier
            // load succeeded.
            btnEntrar->setEnabled(lstEmpresas->isEnabled());
            if (r.SessaoExpirada) {
                // An expired session closes with mrAbortar instead of showing an error.
                done(mrAbortar);
                return;
            }
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            FEmpresas = r.Empresas;
            FAtual = r.Atual;
            for (QWidget* controle : {static_cast<QWidget*>(edtFiltro), static_cast<QWidget*>(lstEmpresas),
                     static_cast<QWidget*>(btnEntrar)})
                controle->setEnabled(true);
            TornarPadrao(btnEntrar);
            PreencherLista();
            LimparMensagem();
            edtFiltro->setFocus();
        });
}

void TfrmSuporteEmpresa::PreencherLista()
{
    // The filter is trimmed and lowercased and matched as a substring of the lowercased row plus
    // the unformatted document, so typing the document as stored also matches.
    const QString filtro = edtFiltro->text().trimmed().toLower();
    lstEmpresas->clear();
    for (const TEmpresaSuporte& e : FEmpresas) {
        const QString linha = LinhaDaEmpresa(e, FAtual);
        const QString pesquisa = linha.toLower() + QLatin1Char(' ') + e.Cnpj;
        if (!filtro.isEmpty() && !pesquisa.contains(filtro))
            continue;
        auto* item = new QListWidgetItem(linha, lstEmpresas);
        item->setData(Qt::UserRole, e.Id);
    }
    // The first visible row is selected, so Entrar works without a click; an empty result leaves
    // no current item.
    if (lstEmpresas->count() > 0)
        lstEmpresas->setCurrentRow(0);
}

void TfrmSuporteEmpresa::EntrarNaEmpresa()
{
    // Also reached by double-click, so the enabled check blocks it before a successful load.
    if (Ocupado() || !lstEmpresas->isEnabled())
        return;
    QListWidgetItem* item = lstEmpresas->currentItem();
    if (!item) {
        MostrarMensagem(QStringLiteral("Escolha a empresa na lista."));
        return;
    }
    const int id = item->data(Qt::UserRole).toInt();
    // Switching to the company already in use is refused without calling the server.
    if (id == FAtual) {
        MostrarMensagem(QStringLiteral("Você já está nesta empresa."));
        return;
    }
    LimparMensagem();
    EntrarOcupado(btnEntrar, QStringLiteral("Entrando..."));
    ProtegerFechamento(true); // the session is being replaced
    Executar([id] { return TAuthService::SuporteTrocar(id); },
        [this](const TResultadoLogin& r) {
            SairOcupado();
            // Closing protection is lifted whether or not the switch succeeded.
            ProtegerFechamento(false);
            if (r.Ok) {
                accept();
                return;
            }
            MostrarMensagem(r.Mensagem);
        });
}
