/*
 * Edits the company record printed on the receipt: identity, address, operation switches and the
 * logo. The record is fetched on each program-initiated show and kept in FEmpresa; Salvar
 * validates the e-mail and the number of spaces, sends a copy with the typed values and closes on
 * success. Leaving the CEP or document field can start a lookup whose reply fills the address. The
 * logo is uploaded or removed by separate calls, after which only the logo fields are fetched
 * again. The preview image downloads in the background, and a counter discards replies overtaken
 * by a newer request.
 */
#include "uConfigEmpresa.h"

#include <QBuffer>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"

namespace {
// Lookups start only at exactly these digit counts, so an 11-digit CPF never queries the CNPJ
// service.
constexpr int DigitosCep = 8;
constexpr int DigitosCnpj = 14;
// Frame size of the logo preview; BaixarPrevia scales the image to fit 214 by 84, six pixels less
// each way, inside the box border.
constexpr QSize TamanhoPrevia(220, 90);

// Carries the call result and the downloaded bytes together from the background work to its
// completion.
struct TPrevia {
    TResultadoBase Base;
    QByteArray Bytes;
};

// "@" after the first character and a "." somewhere after the "@".
bool EmailAceitavel(const QString& email)
{
    const qsizetype arroba = email.indexOf('@');
    return arroba >= 1 && email.indexOf('.', arroba + 1) > arroba;
}

QLabel* Secao(QWidget* dono, const QString& texto)
{
    auto* rotulo = new QLabel(texto, dono);
    rotulo->setStyleSheet(QStringLiteral("font-weight: bold; color: #1F2D3D; margin-top: 6px;"));
    return rotulo;
}

QString LinhaPlaca(bool ligada)
{
    return ligada ? QStringLiteral("Consulta de placa online: ligada.")
                  : QStringLiteral("Consulta de placa online: desligada (ligada só pelo suporte).");
}

// Returns an empty string when the dialog is cancelled, which EnviarLogo treats as doing nothing.
QString EscolherImagemPadrao(QWidget* dono)
{
    return QFileDialog::getOpenFileName(
        dono, QStringLiteral("Escolha a imagem da logo"), QString(), QStringLiteral("Imagem (*.png *.jpg *.jpeg)"));
}
} // namespace

// EnviarLogo calls the chooser through EscolherImagem rather than opening the dialog itself.
TfrmConfigEmpresa::TfrmConfigEmpresa(QWidget* dono)
    : TTela(dono)
    , EscolherImagem(EscolherImagemPadrao)
{
    resize(640, 720);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Empresa"),
        QStringLiteral("Dados do estabelecimento. Saem no comprovante impresso."), "lblNome", "lblSub"));
    CriarCampos();

    CriarLinhaMensagem();
    MostrarSucesso(QStringLiteral("Carregando..."));
    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnCancelar = CriarBotao("btnCancelar", QStringLiteral("Fechar"), TPapelBotao::Cancelar);
    btnSalvar->setEnabled(false);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmConfigEmpresa::Salvar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(16, 8, 16, 0);
    corpo->addWidget(pnlCampos, 1);
    corpo->addWidget(LinhaMensagem());
    corpo->addLayout(LinhaDeBotoes({btnSalvar, btnCancelar}));
    raiz->addLayout(corpo, 1);

    // The 720-pixel height is cut to the primary screen's available height when the screen is
    // smaller.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        if (height() > tela->availableGeometry().height())
            resize(width(), tela->availableGeometry().height());
    // Sets the logo buttons and text from FEmpresa before any data arrives.
    AtualizarLogo();
}

// Places every field in a four-column grid inside pnlCampos. The campo helper puts its label on
// row linha and its box on linha + 1 across largura columns, and the caller advances linha by 2
// after each row of boxes: Nome fantasia takes columns 0 and 1, the document columns 2 and 3. The
// marca helper advances linha itself by one per checkbox.
void TfrmConfigEmpresa::CriarCampos()
{
    pnlCampos = new QWidget(this);
    pnlCampos->setObjectName(QStringLiteral("pnlCampos"));
    auto* grade = new QGridLayout(pnlCampos);
    grade->setContentsMargins(0, 0, 0, 0);
    int linha = 0;
    const auto campo
        = [this, grade, &linha](const char* nome, const QString& rotulo, int limite, int coluna = 0, int largura = 4) {
              QLineEdit* edt = CriarCampo(nome);
              // Parenting into pnlCampos matters: busy mode disables that panel, and with it every
              // box.
              edt->setParent(pnlCampos);
              edt->setMaxLength(limite);
              grade->addWidget(new QLabel(rotulo, pnlCampos), linha, coluna, 1, largura);
              grade->addWidget(edt, linha + 1, coluna, 1, largura);
              connect(edt, &QLineEdit::textChanged, this, &TfrmConfigEmpresa::CampoAlterado);
              return edt;
          };
    edtRazao = campo("edtRazao", QStringLiteral("Razão social"), 160);
    linha += 2;
    edtFantasia = campo("edtFantasia", QStringLiteral("Nome fantasia"), 120, 0, 2);
    edtDoc = campo("edtDoc", QStringLiteral("CNPJ ou CPF (só números)"), 18, 2, 2);
    linha += 2;
    edtFone = campo("edtFone", QStringLiteral("Telefone"), 20, 0, 1);
    edtZap = campo("edtZap", QStringLiteral("WhatsApp"), 20, 1, 1);
    edtEmail = campo("edtEmail", QStringLiteral("E-mail *"), 120, 2, 2);
    edtEmail->setToolTip(QStringLiteral("Obrigatório: é para onde vai o código quando alguém esquece a senha."));
    edtEmail->setPlaceholderText(QStringLiteral("obrigatório (recuperação de senha)"));
    linha += 2;
    edtRua = campo("edtRua", QStringLiteral("Endereço (rua)"), 160, 0, 2);
    edtNum = campo("edtNum", QStringLiteral("Número"), 20, 2, 1);
    edtCompl = campo("edtCompl", QStringLiteral("Compl."), 80, 3, 1);
    linha += 2;
    edtBairro = campo("edtBairro", QStringLiteral("Bairro"), 80, 0, 1);
    edtCidade = campo("edtCidade", QStringLiteral("Cidade"), 80, 1, 1);
    edtUf = campo("edtUf", QStringLiteral("UF"), 2, 2, 1);
    edtCep = campo("edtCep", QStringLiteral("CEP"), 9, 3, 1);
    linha += 2;
    grade->addWidget(Secao(pnlCampos, QStringLiteral("OPERAÇÃO E COMPROVANTE")), linha++, 0, 1, 4);
    edtVagas = campo("edtVagas", QStringLiteral("Vagas do estacionamento"), 6, 0, 1);
    linha += 2;
    const auto marca = [this, grade, &linha](const char* nome, const QString& texto) {
        auto* chk = new QCheckBox(texto, pnlCampos);
        chk->setObjectName(QString::fromLatin1(nome));
        grade->addWidget(chk, linha++, 0, 1, 4);
        connect(chk, &QCheckBox::toggled, this, &TfrmConfigEmpresa::CampoAlterado);
        return chk;
    };
    chkCaixa = marca("chkCaixa", QStringLiteral("Exigir caixa aberto para fechar tickets"));
    chkRodape = marca("chkRodape", QStringLiteral("Imprimir a mensagem de rodapé no comprovante"));
    chkQr = marca("chkQr", QStringLiteral("QR Code no comprovante"));
    chkBarras = marca("chkBarras", QStringLiteral("Código de barras no comprovante"));
    lblPlaca = CriarRotulo("lblPlaca", LinhaPlaca(false));
    lblPlaca->setParent(pnlCampos);
    lblPlaca->setStyleSheet(QStringLiteral("color: grey;"));
    grade->addWidget(lblPlaca, linha++, 0, 1, 4);

    grade->addWidget(Secao(pnlCampos, QStringLiteral("LOGO DA EMPRESA")), linha++, 0, 1, 4);
    imgLogo = CriarRotulo("imgLogo", QString());
    imgLogo->setParent(pnlCampos);
    imgLogo->setFixedSize(TamanhoPrevia);
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setFrameShape(QFrame::Box);
    lblLogoInfo = CriarRotulo("lblLogoInfo", QString());
    lblLogoInfo->setParent(pnlCampos);
    lblLogoInfo->setWordWrap(true);
    chkLogoCupom = new QCheckBox(QStringLiteral("Imprimir a logo no topo do comprovante"), pnlCampos);
    chkLogoCupom->setObjectName(QStringLiteral("chkLogoCupom"));
    connect(chkLogoCupom, &QCheckBox::toggled, this, &TfrmConfigEmpresa::CampoAlterado);
    btnLogoEnviar = CriarBotao("btnLogoEnviar", QStringLiteral("Enviar imagem..."));
    btnLogoRemover = CriarBotao("btnLogoRemover", QStringLiteral("Remover"));
    connect(btnLogoEnviar, &QPushButton::clicked, this, &TfrmConfigEmpresa::EnviarLogo);
    connect(btnLogoRemover, &QPushButton::clicked, this, &TfrmConfigEmpresa::RemoverLogo);
    auto* botoesLogo = new QHBoxLayout;
    botoesLogo->addWidget(btnLogoEnviar);
    botoesLogo->addWidget(btnLogoRemover);
    botoesLogo->addStretch();
    auto* ladoLogo = new QVBoxLayout;
    ladoLogo->addWidget(lblLogoInfo);
    ladoLogo->addWidget(chkLogoCupom);
    ladoLogo->addLayout(botoesLogo);
    ladoLogo->addStretch();
    grade->addWidget(imgLogo, linha, 0, 1, 2);
    grade->addLayout(ladoLogo, linha, 2, 1, 2);

    edtCep->installEventFilter(this);
    edtDoc->installEventFilter(this);
}

void TfrmConfigEmpresa::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (!evento->spontaneous())
        Carregar();
}

// Reacts only to focus-out and passes every event on to the base unchanged, so normal focus
// handling still happens.
bool TfrmConfigEmpresa::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusOut) {
        if (objeto == edtCep)
            ConsultarCep();
        else if (objeto == edtDoc)
            ConsultarCnpj();
    }
    return TTela::eventFilter(objeto, evento);
}

// Besides the base's busy state: the logo's own buttons follow the logo, not what they were.
void TfrmConfigEmpresa::EntrarOcupadoTela(const QString& legenda)
{
    // Disabling pnlCampos takes every field, checkbox and logo control with it.
    EntrarOcupado(btnSalvar, legenda, {pnlCampos});
}

void TfrmConfigEmpresa::SairOcupadoTela()
{
    SairOcupado();
    AtualizarLogo();
}

// AtualizarLogo runs after entering busy so the logo controls are disabled during the fetch. On
// success Save is disabled again because the fill itself is not an edit.
void TfrmConfigEmpresa::Carregar()
{
    if (Ocupado())
        return;
    EntrarOcupadoTela(QStringLiteral("Aguarde..."));
    AtualizarLogo();
    Executar([] { return TConfigService::Empresa(); },
        [this](const TResultadoEmpresa& r) {
            SairOcupadoTela();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            Preencher(r.Empresa);
            LimparMensagem();
            btnSalvar->setEnabled(false);
        });
}

// FCarregando stays raised while the widgets are filled, so their change signals do not enable
// Save. The last CEP and document are remembered as digits: a loaded 01310-100 becomes 01310100,
// so leaving the field without changing it does not query again.
void TfrmConfigEmpresa::Preencher(const TEmpresaCfg& empresa)
{
    FCarregando = true;
    FEmpresa = empresa;
    edtRazao->setText(empresa.RazaoSocial);
    edtFantasia->setText(empresa.NomeFantasia);
    edtDoc->setText(empresa.CpfCnpj);
    edtFone->setText(empresa.Telefone);
    edtZap->setText(empresa.Whatsapp);
    edtEmail->setText(empresa.Email);
    edtRua->setText(empresa.Logradouro);
    edtNum->setText(empresa.Numero);
    edtCompl->setText(empresa.Complemento);
    edtBairro->setText(empresa.Bairro);
    edtCidade->setText(empresa.Cidade);
    edtUf->setText(empresa.Estado);
    edtCep->setText(empresa.Cep);
    FUltimoCep = SomenteDigitos(empresa.Cep);
    FUltimoDoc = SomenteDigitos(empresa.CpfCnpj);
    edtVagas->setText(QString::number(empresa.Vagas));
    chkCaixa->setChecked(empresa.ExigirCaixaAberto);
    chkRodape->setChecked(empresa.MsgRodape);
    chkQr->setChecked(empresa.QrCode);
    chkBarras->setChecked(empresa.CodBarras);
    chkLogoCupom->setChecked(empresa.LogoCupom);
    lblPlaca->setText(LinhaPlaca(empresa.ConsultaPlaca));
    FCarregando = false;
    AtualizarLogo();
}

// There is no separate changed flag: the enabled state of Save is the record of pending edits,
// which RecarregarLogo saves and restores.
void TfrmConfigEmpresa::CampoAlterado()
{
    if (FCarregando || Ocupado())
        return;
    btnSalvar->setEnabled(true);
    LimparMensagem();
}

// Remove and the receipt-logo checkbox need a stored logo and an idle screen. With no logo the
// counter is bumped so a preview download still in flight is dropped. Otherwise the preview is
// fetched again only when the info text changes; LogoBytes of 153600 shows as 150 KB, and anything
// under 1024 shows 0 KB.
void TfrmConfigEmpresa::AtualizarLogo()
{
    const bool comLogo = FEmpresa.TemLogo && !Ocupado();
    btnLogoRemover->setEnabled(comLogo);
    chkLogoCupom->setEnabled(comLogo);
    btnLogoEnviar->setEnabled(!Ocupado());
    if (!FEmpresa.TemLogo) {
        ++FPreviaAtual;
        FPreviaPedida.clear();
        imgLogo->clear();
        lblLogoInfo->setText(QStringLiteral("Nenhuma logo enviada. Use PNG ou JPG, até 2 MB."));
        return;
    }
    const QString info = QStringLiteral("%1  -  %2 KB").arg(FEmpresa.LogoTamanho).arg(FEmpresa.LogoBytes / 1024);
    lblLogoInfo->setText(info);
    if (info != FPreviaPedida) {
        FPreviaPedida = info;
        BaixarPrevia();
    }
}

// In the background like every other call: a slow server must not freeze the window.
void TfrmConfigEmpresa::BaixarPrevia()
{
    // Each request takes a new number; the completion drops its result when FPreviaAtual has moved
    // on, when the call failed, or when the bytes are empty or not a readable image, leaving the
    // box blank.
    const int previa = ++FPreviaAtual;
    imgLogo->clear();
    Executar(
        [] {
            TPrevia p;
            // The service writes the image through a QBuffer straight into p.Bytes.
            QBuffer destino(&p.Bytes);
            destino.open(QIODevice::WriteOnly);
            p.Base = TConfigService::BaixarLogo(destino);
            return p;
        },
        [this, previa](const TPrevia& p) {
            if (previa != FPreviaAtual || !p.Base.Ok || p.Bytes.isEmpty())
                return;
            const QImage imagem = QImage::fromData(p.Bytes);
            if (imagem.isNull())
                return;
            imgLogo->setPixmap(QPixmap::fromImage(
                imagem.scaled(TamanhoPrevia - QSize(6, 6), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        });
}

// Cancelling the chooser returns before anything changes. The upload runs busy, and AposLogo
// finishes it.
void TfrmConfigEmpresa::EnviarLogo()
{
    if (Ocupado())
        return;
    const QString arquivo = EscolherImagem(this);
    if (arquivo.isEmpty())
        return;
    MostrarSucesso(QStringLiteral("Enviando a imagem..."));
    EntrarOcupadoTela(QStringLiteral("Aguarde..."));
    AtualizarLogo();
    Executar([arquivo] { return TConfigService::EnviarLogo(arquivo); },
        [this](const TResultadoBase& r) { AposLogo(r, QStringLiteral("Logo enviada.")); });
}

void TfrmConfigEmpresa::RemoverLogo()
{
    // Does nothing without a stored logo, and asks before sending the removal.
    if (Ocupado() || !FEmpresa.TemLogo)
        return;
    if (!Confirmar(QStringLiteral("Remover a logo da empresa?")))
        return;
    EntrarOcupadoTela(QStringLiteral("Aguarde..."));
    AtualizarLogo();
    Executar([] { return TConfigService::RemoverLogo(); },
        [this](const TResultadoBase& r) { AposLogo(r, QStringLiteral("Logo removida.")); });
}

// On success the logo fields are fetched again so the preview and info match what the server now
// holds.
void TfrmConfigEmpresa::AposLogo(const TResultadoBase& r, const QString& mensagem)
{
    SairOcupadoTela();
    if (TratarSessaoExpirada(r.SessaoExpirada))
        return;
    if (!r.Ok) {
        MostrarMensagem(r.Mensagem);
        return;
    }
    MostrarSucesso(mensagem);
    RecarregarLogo();
}

// Only the logo's fields come from the server: the boxes keep what was typed and not saved.
void TfrmConfigEmpresa::RecarregarLogo()
{
    // Save's enabled state is captured before busy and put back afterwards, so typed but unsaved
    // edits keep Save available.
    const bool salvarHabilitado = btnSalvar->isEnabled();
    EntrarOcupadoTela(QStringLiteral("Aguarde..."));
    AtualizarLogo();
    Executar([] { return TConfigService::Empresa(); },
        [this, salvarHabilitado](const TResultadoEmpresa& r) {
            SairOcupadoTela();
            btnSalvar->setEnabled(salvarHabilitado);
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            FEmpresa.TemLogo = r.Empresa.TemLogo;
            FEmpresa.LogoBytes = r.Empresa.LogoBytes;
            FEmpresa.LogoTamanho = r.Empresa.LogoTamanho;
            FEmpresa.LogoMime = r.Empresa.LogoMime;
            FPreviaPedida.clear(); // a new image may have the old one's size
            AtualizarLogo();
        });
}

// Skips the lookup while busy, while another lookup runs, unless the text holds exactly 8 digits,
// and when those digits were the last ones queried. FUltimoCep is set before the call so a failed
// lookup is not repeated on the next focus-out. The fields stay editable meanwhile, since
// FConsultando is separate from busy mode.
void TfrmConfigEmpresa::ConsultarCep()
{
    const QString digitos = SomenteDigitos(edtCep->text());
    if (Ocupado() || FConsultando || digitos.size() != DigitosCep || digitos == FUltimoCep)
        return;
    FUltimoCep = digitos;
    MostrarSucesso(QStringLiteral("Consultando CEP..."));
    FConsultando = true;
    Executar([digitos] { return TConfigService::ConsultarCep(digitos); },
        [this](const TResultadoConsulta& r) { AplicarConsulta(r, false); });
}

// Same guards as ConsultarCep with 14 digits; only digits count, so punctuation typed in the
// document does not change the length.
void TfrmConfigEmpresa::ConsultarCnpj()
{
    const QString digitos = SomenteDigitos(edtDoc->text());
    if (Ocupado() || FConsultando || digitos.size() != DigitosCnpj || digitos == FUltimoDoc)
        return;
    FUltimoDoc = digitos;
    MostrarSucesso(QStringLiteral("Consultando CNPJ..."));
    FConsultando = true;
    Executar([digitos] { return TConfigService::ConsultarCnpj(digitos); },
        [this](const TResultadoConsulta& r) { AplicarConsulta(r, true); });
}

// Address fields are overwritten whenever the reply has a value for them, and a CEP lookup ends by
// moving focus to the number. A CNPJ lookup also overwrites the company name, number and
// complement, fills trade name, phone and e-mail only when blank, and records the returned CEP in
// FUltimoCep so leaving that field does not start a second lookup. With no busy mode or
// FCarregando involved, every filled box counts as an edit and enables Save.
void TfrmConfigEmpresa::AplicarConsulta(const TResultadoConsulta& r, bool porCnpj)
{
    FConsultando = false;
    if (TratarSessaoExpirada(r.SessaoExpirada))
        return;
    if (!r.Ok) {
        MostrarMensagem(r.Mensagem);
        return;
    }
    LimparMensagem();
    const TConsultaCadastro& d = r.Dados;
    const auto sobrescrever = [](QLineEdit* campo, const QString& valor) {
        if (!valor.isEmpty())
            campo->setText(valor);
    };
    const auto preencherVazio = [](QLineEdit* campo, const QString& valor) {
        if (!valor.isEmpty() && campo->text().trimmed().isEmpty())
            campo->setText(valor);
    };
    sobrescrever(edtRua, d.Logradouro);
    sobrescrever(edtBairro, d.Bairro);
    sobrescrever(edtCidade, d.Cidade);
    sobrescrever(edtUf, d.Estado);
    if (!porCnpj) {
        edtNum->setFocus();
        return;
    }
    sobrescrever(edtRazao, d.Razao);
    preencherVazio(edtFantasia, d.Fantasia);
    if (!d.Cep.isEmpty()) {
        edtCep->setText(d.Cep);
        FUltimoCep = SomenteDigitos(d.Cep);
    }
    sobrescrever(edtNum, d.Numero);
    sobrescrever(edtCompl, d.Complemento);
    preencherVazio(edtFone, d.Telefone);
    preencherVazio(edtEmail, d.Email);
    // compare returns nonzero when the texts differ, so any non-blank status other than ATIVA, in
    // any letter case, gets the warning.
    if (!d.Situacao.trimmed().isEmpty() && d.Situacao.trimmed().compare(QStringLiteral("ATIVA"), Qt::CaseInsensitive))
        MostrarMensagem(QStringLiteral("Atenção: situação do CNPJ na Receita: ") + d.Situacao);
}

// Validation comes before any change to the screen state. An empty or non-numeric spaces field
// fails toInt's check and -1 fails the sign check, while 0 is accepted.
void TfrmConfigEmpresa::Salvar()
{
    if (Ocupado())
        return;
    if (!EmailAceitavel(edtEmail->text().trimmed())) {
        MostrarMensagem(
            QStringLiteral("Informe o e-mail da empresa: é para onde vai o código quando alguém esquece a senha."));
        edtEmail->setFocus();
        return;
    }
    bool numero = false;
    const int vagas = edtVagas->text().trimmed().toInt(&numero);
    if (!numero || vagas < 0) {
        MostrarMensagem(QStringLiteral("Informe o número de vagas (zero se não quiser controlar)."));
        edtVagas->setFocus();
        return;
    }
    // Starts from FEmpresa so the logo fields and settings without a widget go back as loaded.
    TEmpresaCfg e = FEmpresa;
    e.RazaoSocial = edtRazao->text().trimmed();
    e.NomeFantasia = edtFantasia->text().trimmed();
    e.CpfCnpj = edtDoc->text().trimmed();
    e.Telefone = edtFone->text().trimmed();
    e.Whatsapp = edtZap->text().trimmed();
    e.Email = edtEmail->text().trimmed();
    e.Logradouro = edtRua->text().trimmed();
    e.Numero = edtNum->text().trimmed();
    e.Complemento = edtCompl->text().trimmed();
    e.Bairro = edtBairro->text().trimmed();
    e.Cidade = edtCidade->text().trimmed();
    // State letters are upper-cased, so sp is saved as SP.
    e.Estado = edtUf->text().trimmed().toUpper();
    e.Cep = edtCep->text().trimmed();
    e.Vagas = vagas;
    e.ExigirCaixaAberto = chkCaixa->isChecked();
    e.MsgRodape = chkRodape->isChecked();
    e.QrCode = chkQr->isChecked();
    e.CodBarras = chkBarras->isChecked();
    e.LogoCupom = chkLogoCupom->isChecked();
    e.SmtpSenha.clear(); // the stored password stays as it is
    LimparMensagem();
    EntrarOcupadoTela(QStringLiteral("Salvando..."));
    Executar([e] { return TConfigService::SalvarEmpresa(e); },
        [this, e](const TResultadoBase& r) {
            SairOcupadoTela();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                // Save is re-enabled after a failure so the same edits can be sent again.
                btnSalvar->setEnabled(true);
                return;
            }
            // On success FEmpresa takes the saved copy, the info dialog is shown and the window
            // closes with accept.
            FEmpresa = e;
            AlertaInfo(QStringLiteral("Dados da empresa salvos."));
            accept();
        });
}
