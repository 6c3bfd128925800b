/*
 * Edits five company-wide receipt policies in combo boxes, each item carrying its stored policy
 * string as item data. On a program-driven show it fetches the whole company record, keeps it in
 * FEmpresa and selects the matching items. Salvar copies that record, overwrites only the five
 * policy fields and sends the whole record back. The save button is enabled only by a user's
 * choice. The busy state wraps EntrarOcupado/SairOcupado and sets an application-wide wait cursor,
 * which the destructor restores if the screen closes while busy.
 */
#include "uConfigImpressao.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Used for both width and height, so the window is a fixed square that the constructor then
// centers on the primary screen.
constexpr int Lado = 470;

// Fills the list with (text, value) items.
void Preencher(QComboBox* lista, std::initializer_list<std::pair<const char*, const char*>> itens)
{
    // Labels are decoded as UTF-8 because they contain accents, such as "Não imprime"; values are
    // read as Latin-1.
    for (const auto& [texto, valor] : itens)
        lista->addItem(QString::fromUtf8(texto), QString::fromLatin1(valor));
}

// The item whose value is the stored policy (any case, blanks ignored); the first otherwise.
void Selecionar(QComboBox* lista, const QString& politica)
{
    // A stored value that differs only in case or surrounding blanks still matches. An empty or
    // unknown value selects item 0, which is "Imprime sempre" for tickets and "Resumido" for the
    // cash closing, so the item order set in the constructor decides these fallbacks.
    const QString procurada = politica.trimmed();
    for (int i = 0; i < lista->count(); ++i)
        if (lista->itemData(i).toString().compare(procurada, Qt::CaseInsensitive) == 0) {
            lista->setCurrentIndex(i);
            return;
        }
    lista->setCurrentIndex(0);
}

QString Valor(const QComboBox* lista, const char* semEscolha)
{
    // currentIndex is -1 only when the list has no selection, for example when it is empty; then
    // the caller's default is stored instead of an empty string.
    return lista->currentIndex() >= 0 ? lista->currentData().toString() : QString::fromLatin1(semEscolha);
}
} // namespace

TfrmConfigImpressao::TfrmConfigImpressao(QWidget* dono)
    : TTela(dono, QStringLiteral("Tarvola - Impressão"))
{
    setFixedSize(Lado, Lado);
    setFont(QFont(QStringLiteral("Segoe UI")));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Impressão do comprovante"),
        QStringLiteral("Vale para todos os computadores desta empresa"), "lblNome", "lblSub"));

    auto* grade = new QGridLayout;
    int linha = 0;
    // linha is captured by reference and both helpers advance it, so rows stack in call order; a
    // section title spans both grid columns.
    const auto secao = [this, grade, &linha](const QString& texto) {
        auto* rotulo = new QLabel(texto, this);
        rotulo->setStyleSheet(QStringLiteral("font-weight: bold; color: #1F2D3D; margin-top: 6px;"));
        grade->addWidget(rotulo, linha++, 0, 1, 2);
    };
    const auto lista = [this, grade, &linha](const char* nome, const QString& rotulo) {
        auto* cmb = new QComboBox(this);
        cmb->setObjectName(QString::fromLatin1(nome));
        grade->addWidget(new QLabel(rotulo, this), linha, 0);
        grade->addWidget(cmb, linha++, 1);
        return cmb;
    };
    secao(QStringLiteral("Avulso"));
    cmbAvEnt = lista("cmbAvEnt", QStringLiteral("Entrada"));
    cmbAvSai = lista("cmbAvSai", QStringLiteral("Saída"));
    secao(QStringLiteral("Mensalista"));
    cmbMeEnt = lista("cmbMeEnt", QStringLiteral("Entrada"));
    cmbMeSai = lista("cmbMeSai", QStringLiteral("Saída"));
    secao(QStringLiteral("Fechamento de caixa"));
    cmbCaixa = lista("cmbCaixa", QStringLiteral("Ao fechar o caixa"));
    for (QComboBox* ticket : {cmbAvEnt, cmbAvSai, cmbMeEnt, cmbMeSai})
        Preencher(ticket,
            {{"Imprime sempre", PoliticaSempre}, {"Pergunta antes", PoliticaPerguntar},
                {"Não imprime", PoliticaNunca}});
    Preencher(cmbCaixa,
        {{"Resumido", FechamentoResumido}, {"Detalhado (com os carros)", FechamentoDetalhado},
            {"Pergunta antes", PoliticaPerguntar}});

    auto* lblNota = CriarRotulo("lblNota",
        QStringLiteral("Reimprimir (Ctrl+P) na tela principal sempre imprime: ali quem pediu o papel foi o operador."));
    lblNota->setWordWrap(true);
    lblNota->setStyleSheet(QStringLiteral("color: grey;"));
    CriarLinhaMensagem();
    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar"), TPapelBotao::Cancelar);
    btnSalvar->setEnabled(false);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmConfigImpressao::Salvar);
    // currentIndexChanged also fires when Carregar selects items from code; Alterado ignores
    // changes only while the screen is busy.
    for (QComboBox* cmb : {cmbAvEnt, cmbAvSai, cmbMeEnt, cmbMeSai, cmbCaixa})
        connect(cmb, &QComboBox::currentIndexChanged, this, &TfrmConfigImpressao::Alterado);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(20, 10, 20, 0);
    corpo->addLayout(grade);
    corpo->addWidget(lblNota);
    corpo->addWidget(LinhaMensagem());
    corpo->addStretch();
    corpo->addLayout(LinhaDeBotoes({btnSalvar, btnFechar}));
    raiz->addLayout(corpo, 1);

    // When there is no primary screen, the window is left where Qt places it.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// Closed while busy (an expired session, say): the hourglass goes with the screen.
TfrmConfigImpressao::~TfrmConfigImpressao()
{
    if (Ocupado())
        QApplication::restoreOverrideCursor();
}

void TfrmConfigImpressao::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (!evento->spontaneous())
        Carregar();
}

// Saving stays disabled on the way out of busy: only a new choice enables it.
void TfrmConfigImpressao::EntrarOcupadoTela(const QString& legenda)
{
    EntrarOcupado(btnSalvar, legenda, {cmbAvEnt, cmbAvSai, cmbMeEnt, cmbMeSai, cmbCaixa});
    // Qt stacks override cursors, so each set here is matched by exactly one restore, in
    // SairOcupadoTela or in the destructor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TfrmConfigImpressao::SairOcupadoTela()
{
    SairOcupado();
    btnSalvar->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

void TfrmConfigImpressao::Carregar()
{
    if (Ocupado())
        return;
    EntrarOcupadoTela(QStringLiteral("Aguarde..."));
    Executar([] { return TConfigService::Empresa(); },
        [this](const TResultadoEmpresa& r) {
            SairOcupadoTela();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            FEmpresa = r.Empresa;
            Selecionar(cmbAvEnt, FEmpresa.ImpAvulsoEntrada);
            Selecionar(cmbAvSai, FEmpresa.ImpAvulsoSaida);
            Selecionar(cmbMeEnt, FEmpresa.ImpMensalistaEntrada);
            Selecionar(cmbMeSai, FEmpresa.ImpMensalistaSaida);
            Selecionar(cmbCaixa, FEmpresa.ImpFechamentoCaixa);
            // Carregar has already left busy, so the Selecionar calls above fired Alterado and
            // enabled saving; this turns it off again because nothing has been changed yet.
            btnSalvar->setEnabled(false);
            LimparMensagem();
        });
}

void TfrmConfigImpressao::Alterado()
{
    if (!Ocupado())
        btnSalvar->setEnabled(true);
}

void TfrmConfigImpressao::Salvar()
{
    if (Ocupado())
        return;
    // Starting from the loaded record sends every field the screen does not show back unchanged.
    TEmpresaCfg copia = FEmpresa;
    copia.ImpAvulsoEntrada = Valor(cmbAvEnt, PoliticaSempre);
    copia.ImpAvulsoSaida = Valor(cmbAvSai, PoliticaSempre);
    copia.ImpMensalistaEntrada = Valor(cmbMeEnt, PoliticaSempre);
    copia.ImpMensalistaSaida = Valor(cmbMeSai, PoliticaSempre);
    copia.ImpFechamentoCaixa = Valor(cmbCaixa, FechamentoResumido);
    copia.SmtpSenha.clear(); // the stored password stays as it is
    LimparMensagem();
    EntrarOcupadoTela(QStringLiteral("Salvando..."));
    Executar([copia] { return TConfigService::SalvarEmpresa(copia); },
        [this, copia](const TResultadoBase& r) {
            SairOcupadoTela();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                // SairOcupadoTela disabled saving, so it is enabled again here to let the user
                // retry without making a new choice.
                btnSalvar->setEnabled(true);
                return;
            }
            // FEmpresa now holds the copy whose SmtpSenha was cleared, so later saves from this
            // screen also send an empty password.
            FEmpresa = copia;
            MostrarSucesso(QStringLiteral("Salvo. Vale já na próxima entrada ou saída, em qualquer computador."));
        });
}
