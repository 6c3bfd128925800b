/*
 * Loads the bank settings on first show, lets the user edit them and sends them back, and runs
 * three other server calls: certificate upload, connection test and payment-notice registration.
 * Each action first checks Ocupado, then Ocupar disables the four action buttons and shows a
 * progress line, and Executar hands the service's result to a completion lambda. Receber is the
 * shared completion for calls that return a configuration: it leaves the busy state, handles an
 * expired session, and on success replaces FConfig and rewrites every field through Preencher.
 * Unsaved edits on the form are therefore replaced by the server's reply.
 */
#include "uConfigBanco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Rvx.Dialogs.h"
#include "Rvx.Escolhas.h"
#include "Rvx.Format.h"

namespace {

// Accepted range for the charge lifetime typed in minutes, from 5 up to 1440, which is 24 hours;
// Salvar converts the value to seconds before sending.
constexpr int MinutosMinimos = 5;
constexpr int MinutosMaximos = 1440;

// Label for the secret row; Preencher passes TemSecret so the user can tell a secret is stored
// even though its value is never shown.
QString RotuloSecret(bool salvo)
{
    return salvo ? QStringLiteral("Client Secret (já salvo)") : QStringLiteral("Client Secret");
}

const char MsgSemBancos[] = "Nenhum banco disponível: este servidor não oferece o Pix integrado.";

} // namespace

// Splits the Base64 text into 76-character pieces joined by CR LF, with no break after the last
// piece. For a 100-byte file the Base64 text is 136 characters, giving one line of 76 and one of
// 60. Callers treat the empty result as a read failure.
QString ArquivoEmBase64(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QString corrido = QString::fromLatin1(arquivo.readAll().toBase64());
    QString linhas;
    for (int i = 0; i < corrido.size(); i += 76) {
        if (i > 0)
            linhas += QStringLiteral("\r\n");
        linhas += corrido.mid(i, 76);
    }
    return linhas;
}

// Builds the form top to bottom: header strip, field grid, certificate box, notice row with the
// test button, message line and footer. No data is read here; the first show triggers Carregar.
TfrmConfigBanco::TfrmConfigBanco(QWidget* dono)
    : TTela(dono)
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(
        QStringLiteral("Banco"), QStringLiteral("Recebimento por Pix: credenciais e certificado da conta da empresa")));

    cbxBanco = new QComboBox(this);
    cbxBanco->setObjectName(QStringLiteral("cbxBanco"));
    cbxAmbiente = new QComboBox(this);
    cbxAmbiente->setObjectName(QStringLiteral("cbxAmbiente"));
    // Index 0 is sandbox and index 1 is production; Preencher and Salvar both rely on this order.
    cbxAmbiente->addItems({QStringLiteral("Homologação (sandbox)"), QStringLiteral("Produção")});
    edtClientId = CriarCampo("edtClientId");
    edtClientId->setMaxLength(120);
    edtSecret = CriarCampo("edtSecret", true);
    edtSecret->setMaxLength(200);
    // An empty secret field means the stored secret is kept; Preencher clears this field after
    // every load.
    edtSecret->setPlaceholderText(QStringLiteral("deixe vazio para manter o que já está salvo"));
    lblSecret = CriarRotulo("lblSecret", RotuloSecret(false));
    edtChavePix = CriarCampo("edtChavePix");
    edtChavePix->setMaxLength(80);
    edtConta = CriarCampo("edtConta");
    edtConta->setMaxLength(30);
    edtExpiracao = CriarCampo("edtExpiracao");
    edtExpiracao->setMaxLength(5);
    chkAtivo = new QCheckBox(QStringLiteral("Recebimento pelo banco ativo"), this);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));

    auto* campos = new QFormLayout;
    campos->setContentsMargins(12, 8, 12, 0);
    campos->addRow(QStringLiteral("Banco"), cbxBanco);
    campos->addRow(QStringLiteral("Ambiente"), cbxAmbiente);
    campos->addRow(QStringLiteral("Client ID"), edtClientId);
    campos->addRow(lblSecret, edtSecret);
    campos->addRow(QStringLiteral("Chave Pix recebedora"), edtChavePix);
    campos->addRow(QStringLiteral("Conta corrente (opcional)"), edtConta);
    campos->addRow(QStringLiteral("Cobrança expira em (minutos)"), edtExpiracao);
    campos->addRow(QString(), chkAtivo);
    raiz->addLayout(campos);

    auto* certificado = new QGroupBox(QStringLiteral("Certificado"), this);
    lblCertificado = CriarRotulo("lblCertificado", QStringLiteral("Nenhum certificado enviado."));
    btnCertificado = CriarBotao("btnCertificado", QStringLiteral("Enviar certificado..."));
    auto* linhaCert = new QHBoxLayout(certificado);
    linhaCert->addWidget(lblCertificado, 1);
    linhaCert->addWidget(btnCertificado);
    raiz->addWidget(certificado);

    lblWebhook = CriarRotulo("lblWebhook", QStringLiteral("Aviso de pagamento ainda não registrado no banco."));
    btnWebhook = CriarBotao("btnWebhook", QStringLiteral("Registrar aviso de pagamento"));
    btnTestar = CriarBotao("btnTestar", QStringLiteral("Testar conexão"));
    auto* linhaAviso = new QHBoxLayout;
    linhaAviso->setContentsMargins(12, 0, 12, 0);
    linhaAviso->addWidget(lblWebhook, 1);
    linhaAviso->addWidget(btnWebhook);
    linhaAviso->addWidget(btnTestar);
    raiz->addLayout(linhaAviso);

    QLabel* mensagem = CriarLinhaMensagem();
    mensagem->setContentsMargins(12, 0, 12, 0);
    raiz->addWidget(mensagem);
    raiz->addStretch();

    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Salvar"), TPapelBotao::Padrao);
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar (Esc)"));
    // Fechar is not in Ocupar's list, so the window can be closed while a call is running.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* rodape = LinhaDeBotoes({btnSalvar, btnFechar});
    rodape->setContentsMargins(12, 0, 12, 0);
    raiz->addLayout(rodape);

    connect(btnSalvar, &QPushButton::clicked, this, &TfrmConfigBanco::Salvar);
    connect(btnCertificado, &QPushButton::clicked, this, &TfrmConfigBanco::EnviarCertificado);
    connect(btnTestar, &QPushButton::clicked, this, &TfrmConfigBanco::Testar);
    connect(btnWebhook, &QPushButton::clicked, this, &TfrmConfigBanco::RegistrarWebhook);
}

void TfrmConfigBanco::reject()
{
    accept();
}

// Loads only on the first show, guarded by FMostrou, so hiding and showing the window again keeps
// what was typed.
void TfrmConfigBanco::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (FMostrou)
        return;
    FMostrou = true;
    Carregar();
}

void TfrmConfigBanco::Ocupar(const QString& aviso)
{
    // Disables the four action buttons for the duration of a call; each completion must call
    // SairOcupado to bring them back.
    EntrarOcupado(nullptr, QString(), {btnSalvar, btnCertificado, btnTestar, btnWebhook});
    MostrarSucesso(aviso);
}

void TfrmConfigBanco::Carregar()
{
    Ocupar(QStringLiteral("Carregando..."));
    Executar([] { return TBancoService::Obter(); }, [this](const TResultadoBanco& r) { Receber(r, QString()); });
}

// SairOcupado runs before any check so the buttons come back on failure and on session expiry too.
// The aviso is shown only on success; on failure the server's message takes its place.
void TfrmConfigBanco::Receber(const TResultadoBanco& r, const QString& aviso)
{
    SairOcupado();
    if (TratarSessaoExpirada(r.SessaoExpirada))
        return;
    if (!r.Ok) {
        MostrarMensagem(r.Mensagem);
        return;
    }
    FConfig = r.Config;
    Preencher();
    MostrarSucesso(aviso);
}

void TfrmConfigBanco::Preencher()
{
    // Rebuilds the bank list from the server's providers and selects the stored one by
    // case-insensitive name: with providers A and B and a stored b, index 1 is chosen.
    cbxBanco->clear();
    int escolhido = -1;
    for (const TBancoProvedor& p : FConfig.Provedores) {
        cbxBanco->addItem(p.Rotulo);
        if (escolhido < 0 && p.Nome.compare(FConfig.Provedor, Qt::CaseInsensitive) == 0)
            escolhido = cbxBanco->count() - 1;
    }
    // A stored provider the server no longer offers stays unselected, so saving keeps it
    // instead of quietly switching the company to the first bank of the list.
    if (escolhido < 0 && FConfig.Provedor.isEmpty() && cbxBanco->count() > 0)
        escolhido = 0;
    // Index -1 leaves the combo with no selection, which is when its placeholder text is shown.
    cbxBanco->setCurrentIndex(escolhido);
    // An empty list is the server's doing, not the user's: say so where the bank is chosen.
    cbxBanco->setPlaceholderText(FConfig.Provedores.empty() ? QString::fromUtf8(MsgSemBancos) : QString());
    // Any value other than producao, including empty, shows sandbox.
    cbxAmbiente->setCurrentIndex(FConfig.Ambiente == QLatin1String("producao") ? 1 : 0);
    edtClientId->setText(FConfig.ClientId);
    edtChavePix->setText(FConfig.ChavePix);
    edtConta->setText(FConfig.ContaCorrente);
    edtSecret->clear();
    // The server keeps the lifetime in seconds; integer division shows 1800 as 30 and drops any
    // leftover seconds.
    edtExpiracao->setText(QString::number(FConfig.ExpiracaoPadrao / 60));
    chkAtivo->setChecked(FConfig.Ativo);
    QString certificado = QStringLiteral("Nenhum certificado enviado.");
    if (FConfig.TemCertificado) {
        certificado = QStringLiteral("Certificado enviado");
        if (!FConfig.CertValidade.isEmpty())
            certificado += QStringLiteral(" — válido até ") + DataIsoParaBr(FConfig.CertValidade);
        if (FConfig.CertVencido)
            certificado += QStringLiteral(" (vencido: envie um novo)");
    }
    lblCertificado->setText(certificado);
    // Only the presence of a registration time matters here, not its value.
    lblWebhook->setText(FConfig.WebhookRegistradoEm.isEmpty()
            ? QStringLiteral("Aviso de pagamento ainda não registrado no banco.")
            : QStringLiteral("Aviso de pagamento registrado no banco."));
    lblSecret->setText(RotuloSecret(FConfig.TemSecret));
}

// Starts from FConfig so fields without a widget on this screen go back unchanged.
void TfrmConfigBanco::Salvar()
{
    if (Ocupado())
        return;
    TBancoConfig c = FConfig;
    const int banco = cbxBanco->currentIndex();
    // With no selection (index -1) the stored provider is sent as it was.
    if (banco >= 0 && banco < static_cast<int>(FConfig.Provedores.size()))
        c.Provedor = FConfig.Provedores[size_t(banco)].Nome;
    c.Ambiente = cbxAmbiente->currentIndex() == 1 ? QStringLiteral("producao") : QStringLiteral("sandbox");
    c.ClientId = edtClientId->text().trimmed();
    c.ChavePix = edtChavePix->text().trimmed();
    c.ContaCorrente = edtConta->text().trimmed();
    c.Ativo = chkAtivo->isChecked();
    // Non-numeric text converts to 0 and fails the range check, so the same warning covers it. A
    // valid 30 is sent as 1800 seconds.
    const int minutos = edtExpiracao->text().trimmed().toInt();
    if (minutos < MinutosMinimos || minutos > MinutosMaximos) {
        AlertaAviso(QStringLiteral("A cobrança deve expirar entre 5 minutos e 24 horas."));
        edtExpiracao->setFocus();
        return;
    }
    c.ExpiracaoPadrao = minutos * 60;
    // Read as typed, without trimming, and passed next to the config rather than inside it.
    const QString segredo = edtSecret->text();
    Ocupar(QStringLiteral("Salvando..."));
    Executar([c, segredo] { return TBancoService::Salvar(c, segredo); },
        [this](const TResultadoBanco& r) { Receber(r, QStringLiteral("Configuração salva.")); });
}

// Two upload shapes: a .pfx or .p12 file goes with a typed password, and any other extension goes
// with a second file holding the private key. Cancelling any prompt stops with nothing sent and
// the screen not busy.
void TfrmConfigBanco::EnviarCertificado()
{
    if (Ocupado())
        return;
    const auto arquivo = EscolhasAtuais().EscolherArquivo(this, QString::fromUtf8(FiltroCertificado));
    if (!arquivo)
        return;
    const QString certificado = ArquivoEmBase64(*arquivo);
    if (certificado.isEmpty()) {
        AlertaAviso(QStringLiteral("Não consegui ler o arquivo escolhido."));
        return;
    }
    // Compared in lower case, so CERT.PFX counts as pfx.
    const QString extensao = QFileInfo(*arquivo).suffix().toLower();
    QString tipo;
    QString chave;
    QString senha;
    if (extensao == QLatin1String("pfx") || extensao == QLatin1String("p12")) {
        tipo = QStringLiteral("pfx");
        const auto digitada
            = EscolhasAtuais().PedirSenha(this, QStringLiteral("Tarvola"), QStringLiteral("Senha do certificado:"));
        if (!digitada)
            return;
        senha = *digitada;
    } else {
        tipo = QStringLiteral("crt_key");
        AlertaAviso(QStringLiteral("Agora escolha o arquivo da chave privada (.key) do mesmo certificado."));
        const auto arquivoChave = EscolhasAtuais().EscolherArquivo(this, QString::fromUtf8(FiltroChavePrivada));
        if (!arquivoChave)
            return;
        chave = ArquivoEmBase64(*arquivoChave);
        if (chave.isEmpty()) {
            AlertaAviso(QStringLiteral("Não consegui ler o arquivo da chave privada."));
            return;
        }
    }
    // On success Receber reloads the form from the reply, which updates the certificate label.
    Ocupar(QStringLiteral("Enviando o certificado..."));
    Executar(
        [tipo, certificado, chave, senha] { return TBancoService::EnviarCertificado(tipo, certificado, chave, senha); },
        [this](const TResultadoBanco& r) { Receber(r, QStringLiteral("Certificado enviado.")); });
}

// The test reply carries no configuration, so it does not go through Receber and the form keeps
// its contents.
void TfrmConfigBanco::Testar()
{
    if (Ocupado())
        return;
    Ocupar(QStringLiteral("Falando com o banco..."));
    Executar([] { return TBancoService::Testar(); },
        [this](const TResultadoTesteBanco& r) {
            SairOcupado();
            if (TratarSessaoExpirada(r.SessaoExpirada))
                return;
            if (!r.Ok) {
                // A failure clears the progress line and appears as a warning dialog instead.
                LimparMensagem();
                AlertaAviso(r.Mensagem);
                return;
            }
            // Success text goes both to the message line and to an info dialog.
            MostrarSucesso(r.Resposta);
            AlertaInfo(r.Resposta);
        });
}

// Asks first; a refusal returns before the screen turns busy.
void TfrmConfigBanco::RegistrarWebhook()
{
    if (Ocupado())
        return;
    if (!Confirmar(QStringLiteral("Registrar no banco o aviso automático de pagamento?\r\n\r\nÉ o que faz o ticket "
                                  "baixar sozinho quando o cliente paga.")))
        return;
    Ocupar(QStringLiteral("Registrando no banco..."));
    Executar([] { return TBancoService::RegistrarWebhook(); },
        [this](const TResultadoBanco& r) {
            // A plain failure is handled here with a warning dialog; session expiry and success
            // fall through to Receber, which on success refreshes the form and the notice label
            // from the reply.
            if (!r.Ok && !r.SessaoExpirada) {
                SairOcupado();
                LimparMensagem();
                AlertaAviso(r.Mensagem);
                return;
            }
            Receber(r, QStringLiteral("Aviso de pagamento registrado."));
        });
}
