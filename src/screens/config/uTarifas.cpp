/*
 * Edits one price table per weekday, with index 0 as Sunday, all kept in FTarifas. MontarDia
 * builds a single set of widgets, and each one shows whichever day the tab bar points to (FDia).
 * MostrarDia copies a record into the widgets while FCarregando is set, so those changes do not
 * count as edits. After that, CampoAlterado marks the day in FDirty. LerDia checks the widgets and
 * writes them back into the record, and it runs before switching tabs, saving or copying. Salvar
 * sends only the dirty days, while Copiar and Simular work on the server's saved copy and so
 * refuse a day with unsaved changes.
 */
#include "uTarifas.h"

#include <QCheckBox>
#include <QDate>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "Rvx.Dialogs.h"
#include "Rvx.Format.h"
#include "uTarifasDias.h"

namespace {

// Index 0 is Sunday, the same numbering used by the tabs and by TTarifa::Dia.
const char* const NomesCurtos[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};
// Largest number of characters the ticket message box keeps.
const int TamanhoMensagem = 500;
// Separator line for the simulation breakdown shown in memTrechos.
const QString Linha58 = QString(58, QLatin1Char('-'));

QString NomeCurto(int dia)
{
    return QString::fromUtf8(NomesCurtos[dia]);
}

// Amounts in the boxes: two decimals with a comma and no thousands separator.
QString Valor(double valor)
{
    // For example, 12.5 becomes "12,50" and 1234.5 becomes "1234,50".
    return QString::number(valor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A band value that does not read counts as nothing in the totals.
double ValorOuZero(const QLineEdit* campo)
{
    double valor = 0;
    return LerMoeda(campo->text(), valor) ? valor : 0;
}

QLabel* Secao(QWidget* dono, const QString& texto)
{
    auto* rotulo = new QLabel(texto, dono);
    rotulo->setStyleSheet(QStringLiteral("font-weight: bold; color: #1F2D3D; margin-top: 8px;"));
    return rotulo;
}

QLabel* Nota(QWidget* dono, const char* nome, const QString& texto)
{
    auto* rotulo = new QLabel(texto, dono);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setWordWrap(true);
    rotulo->setStyleSheet(QStringLiteral("color: #606060;"));
    return rotulo;
}

// Minutes between 0 and 1440, or nothing.
std::optional<int> MinutosDoDia(const QString& texto)
{
    // Surrounding spaces are ignored: " 15 " gives 15, while "1441", "-1" and an empty text give
    // nothing.
    bool numero = false;
    const int minutos = texto.trimmed().toInt(&numero);
    return numero && minutos >= 0 && minutos <= 1440 ? std::optional(minutos) : std::nullopt;
}

} // namespace

// Accepts "2h13", "1:30", "45" or "45min" and returns the total minutes. Spaces and any "min" or
// "m" are dropped and ':' becomes 'h', so "1:30" reads as "1h30" and gives 90, and "2h" gives 120.
// Digits after 'h' are not capped at 59, so "1h75" gives 135. A negative total or a non-numeric
// part gives nothing.
std::optional<int> InterpretarDuracao(const QString& texto)
{
    QString limpo = texto.trimmed().remove(QLatin1Char(' ')).toLower();
    limpo.remove(QStringLiteral("min")).remove(QLatin1Char('m')).replace(QLatin1Char(':'), QLatin1Char('h'));
    if (limpo.isEmpty())
        return std::nullopt;
    bool numero = false;
    const int h = limpo.indexOf(QLatin1Char('h'));
    if (h < 0) {
        const int minutos = limpo.toInt(&numero);
        return numero && minutos >= 0 ? std::optional(minutos) : std::nullopt;
    }
    const int horas = limpo.left(h).toInt(&numero);
    if (!numero)
        return std::nullopt;
    int minutos = 0;
    const QString resto = limpo.mid(h + 1);
    if (!resto.isEmpty()) {
        minutos = resto.toInt(&numero);
        if (!numero)
            return std::nullopt;
    }
    const int total = horas * 60 + minutos;
    return total >= 0 ? std::optional(total) : std::nullopt;
}

// AtualizarHabilitacao must come after MontarRodape, because it touches the footer buttons; with
// nothing loaded yet, it disables the day panel, Simular and Copiar.
TfrmConfigTarifas::TfrmConfigTarifas(QWidget* dono)
    : TTela(dono)
{
    resize(720, 820);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    raiz->addWidget(CriarFaixaTopo(QStringLiteral("Tarifas"),
        QStringLiteral("Um preço para cada dia da semana. Cada trecho é cobrado pela tarifa do seu dia."), "lblNome",
        "lblSub"));
    tabDias = new QTabBar(this);
    tabDias->setObjectName(QStringLiteral("tabDias"));
    for (int dia = 0; dia < 7; ++dia)
        tabDias->addTab(NomeCurto(dia));
    connect(tabDias, &QTabBar::currentChanged, this, &TfrmConfigTarifas::TrocarDia);
    raiz->addWidget(tabDias);

    scrDia = new QScrollArea(this);
    scrDia->setObjectName(QStringLiteral("scrDia"));
    scrDia->setWidgetResizable(true);
    scrDia->setWidget(MontarDia());
    raiz->addWidget(scrDia, 1);
    MontarRodape(raiz);
    AtualizarHabilitacao();
}

// Builds one panel that is reused for all seven days; the value widgets are stored in members so
// MostrarDia and LerDia can reach them.
QWidget* TfrmConfigTarifas::MontarDia()
{
    auto* dia = new QWidget;
    auto* grade = new QGridLayout(dia);
    int linha = 0;
    const auto caixa = [dia](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, dia);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    const auto campo = [this](const char* nome) {
        QLineEdit* c = CriarCampo(nome);
        c->setMaximumWidth(110);
        return c;
    };

    grade->addWidget(Secao(dia, QStringLiteral("HORÁRIO DE FUNCIONAMENTO")), linha++, 0, 1, 3);
    chk24h = caixa("chk24h", QStringLiteral("24 horas (não fecha)"));
    grade->addWidget(chk24h, linha++, 0, 1, 3);
    lblAbre = CriarRotulo("lblAbre", QStringLiteral("Abre (hh:mm)"));
    edtAbre = campo("edtAbre");
    lblFecha = CriarRotulo("lblFecha", QStringLiteral("Fecha (hh:mm)"));
    edtFecha = campo("edtFecha");
    grade->addWidget(lblAbre, linha, 0);
    grade->addWidget(edtAbre, linha++, 1);
    grade->addWidget(lblFecha, linha, 0);
    grade->addWidget(edtFecha, linha++, 1);
    grade->addWidget(Nota(dia, "lblFuncNota",
                         QStringLiteral("É o fechamento que divide a conta: quem dorme paga o trecho deste dia, o "
                                        "pernoite e o trecho do dia seguinte, cada um pela tarifa do seu dia.")),
        linha++, 0, 1, 3);

    grade->addWidget(Secao(dia, QStringLiteral("TOLERÂNCIA")), linha++, 0, 1, 3);
    chkTol = caixa("chkTol", QStringLiteral("Ativa"));
    grade->addWidget(chkTol, linha++, 0, 1, 3);
    edtTol = campo("edtTol");
    edtTolH = campo("edtTolH");
    grade->addWidget(CriarRotulo("lblTol", QStringLiteral("Entrada: minutos grátis")), linha, 0);
    grade->addWidget(edtTol, linha++, 1);
    grade->addWidget(CriarRotulo("lblTolH", QStringLiteral("Entre horas: graça antes de virar a hora")), linha, 0);
    grade->addWidget(edtTolH, linha++, 1);

    grade->addWidget(Secao(dia, QStringLiteral("FAIXAS DE TEMPO  (cada hora ACRESCENTA)")), linha++, 0, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("R$"), dia), linha, 1);
    grade->addWidget(new QLabel(QStringLiteral("Total"), dia), linha++, 2);
    chk30 = caixa("chk30", QStringLiteral("Até 30 minutos"));
    edtV30 = campo("edtV30");
    grade->addWidget(chk30, linha, 0);
    grade->addWidget(edtV30, linha++, 1);
    // The hour bands are numbered from 1, and HoraClicada receives that 1-based number.
    for (int n = 1; n <= FaixasHora; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        const QByteArray sufixo = QByteArray::number(n);
        chkH[i] = caixa(("chkH" + sufixo).constData(), QStringLiteral("%1ª hora: quanto ACRESCENTA").arg(n));
        edtV[i] = campo(("edtV" + sufixo).constData());
        lblAc[i] = CriarRotulo(("lblAc" + sufixo).constData(), QString());
        grade->addWidget(chkH[i], linha, 0);
        grade->addWidget(edtV[i], linha, 1);
        grade->addWidget(lblAc[i], linha++, 2);
        connect(chkH[i], &QCheckBox::clicked, this, [this, n] { HoraClicada(n); });
    }
    // The first hour is always charged: its box can't be unchecked here, and MostrarDia and LerDia
    // also force it on.
    chkH[0]->setChecked(true);
    chkH[0]->setEnabled(false);
    grade->addWidget(Nota(dia, "lblRepete",
                         QStringLiteral("Acima da última hora marcada, cada hora repete o valor dela. Desmarcar a 3ª "
                                        "desmarca a 4ª, a 5ª e a 6ª.")),
        linha++, 0, 1, 3);

    grade->addWidget(Secao(dia, QStringLiteral("DIÁRIA")), linha++, 0, 1, 3);
    chkDiaria = caixa("chkDiaria", QStringLiteral("Usar diária como valor máximo do dia"));
    edtDiaria = campo("edtDiaria");
    grade->addWidget(chkDiaria, linha, 0);
    grade->addWidget(edtDiaria, linha++, 1);

    grade->addWidget(Secao(dia, QStringLiteral("PERNOITE")), linha++, 0, 1, 3);
    chkNot = caixa("chkNot", QStringLiteral("Cobrar pernoite (por noite)"));
    edtNot = campo("edtNot");
    edtFim = campo("edtFim");
    grade->addWidget(chkNot, linha, 0);
    grade->addWidget(edtNot, linha++, 1);
    grade->addWidget(CriarRotulo("lblFim", QStringLiteral("Fim do período noturno (hh:mm)")), linha, 0);
    grade->addWidget(edtFim, linha++, 1);

    grade->addWidget(Secao(dia, QStringLiteral("MENSAGEM IMPRESSA NO TICKET DESTE DIA")), linha++, 0, 1, 3);
    memMsg = new QPlainTextEdit(dia);
    memMsg->setObjectName(QStringLiteral("memMsg"));
    memMsg->setMaximumHeight(70);
    grade->addWidget(memMsg, linha++, 0, 1, 3);
    grade->setRowStretch(linha, 1);

    // Check boxes report on clicked, which only user clicks emit. Text boxes report on
    // textChanged, which setText in MostrarDia also emits, so CampoAlterado ignores calls while
    // FCarregando is set. The hour boxes are left out because HoraClicada calls CampoAlterado
    // itself.
    for (QCheckBox* c : {chk24h, chkTol, chk30, chkDiaria, chkNot})
        connect(c, &QCheckBox::clicked, this, &TfrmConfigTarifas::CampoAlterado);
    for (QLineEdit* e : {edtAbre, edtFecha, edtTol, edtTolH, edtV30, edtDiaria, edtNot, edtFim})
        connect(e, &QLineEdit::textChanged, this, &TfrmConfigTarifas::CampoAlterado);
    for (QLineEdit* e : edtV)
        connect(e, &QLineEdit::textChanged, this, &TfrmConfigTarifas::CampoAlterado);
    connect(memMsg, &QPlainTextEdit::textChanged, this, [this] {
        // The ticket has room for so much: longer texts are cut where typing went past it.
        if (memMsg->toPlainText().size() > TamanhoMensagem) {
            // Blocks the textChanged that setPlainText would emit, so the cut does not re-enter
            // this handler; the cursor then goes back to the end.
            const QSignalBlocker quieto(memMsg);
            memMsg->setPlainText(memMsg->toPlainText().left(TamanhoMensagem));
            memMsg->moveCursor(QTextCursor::End);
        }
        CampoAlterado();
    });
    return dia;
}

void TfrmConfigTarifas::MontarRodape(QVBoxLayout* raiz)
{
    auto* rodape = new QVBoxLayout;
    rodape->setContentsMargins(8, 6, 8, 0);
    auto* simulacao = new QHBoxLayout;
    edtSimHora = CriarCampo("edtSimHora");
    edtSimHora->setPlaceholderText(QStringLiteral("14:00"));
    edtSimHora->setMaximumWidth(70);
    edtSim = CriarCampo("edtSim");
    edtSim->setPlaceholderText(QStringLiteral("2h13"));
    edtSim->setMaximumWidth(70);
    btnSimular = CriarBotao("btnSimular", QStringLiteral("Simular"));
    lblSim = CriarRotulo("lblSim", QString());
    lblSim->setStyleSheet(QStringLiteral("font-weight: bold;"));
    simulacao->addWidget(CriarRotulo("lblSimRot", QStringLiteral("Simular: entra às")));
    simulacao->addWidget(edtSimHora);
    simulacao->addWidget(CriarRotulo("lblSimFica", QStringLiteral("e fica")));
    simulacao->addWidget(edtSim);
    simulacao->addWidget(btnSimular);
    simulacao->addWidget(lblSim, 1);
    rodape->addLayout(simulacao);
    memTrechos = new QPlainTextEdit(this);
    memTrechos->setObjectName(QStringLiteral("memTrechos"));
    memTrechos->setReadOnly(true);
    memTrechos->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memTrechos->setMaximumHeight(110);
    rodape->addWidget(memTrechos);
    rodape->addWidget(CriarLinhaMensagem());
    raiz->addLayout(rodape);

    btnSalvar = CriarBotao("btnSalvar", QStringLiteral("Salvar alterações"), TPapelBotao::Padrao);
    btnCopiar = CriarBotao("btnCopiar", QStringLiteral("Copiar para outros dias"));
    btnFechar = CriarBotao("btnFechar", QStringLiteral("Fechar"), TPapelBotao::Cancelar);
    auto* botoes = LinhaDeBotoes({btnSalvar, btnCopiar, btnFechar});
    botoes->setContentsMargins(8, 6, 8, 0);
    raiz->addLayout(botoes);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmConfigTarifas::Salvar);
    connect(btnCopiar, &QPushButton::clicked, this, &TfrmConfigTarifas::Copiar);
    connect(btnSimular, &QPushButton::clicked, this, &TfrmConfigTarifas::Simular);
    // Enter in the simulation boxes simulates instead of saving.
    for (QLineEdit* e : {edtSimHora, edtSim})
        connect(e, &QLineEdit::returnPressed, this, &TfrmConfigTarifas::Simular);
}

// Runs only on the first show: if 820 pixels is taller than the screen's usable area, the height
// is reduced to fit, and the tariffs are loaded once.
void TfrmConfigTarifas::showEvent(QShowEvent* evento)
{
    TTela::showEvent(evento);
    if (FMostrado)
        return;
    FMostrado = true;
    if (const QScreen* tela = screen(); tela && height() > tela->availableGeometry().height())
        resize(width(), tela->availableGeometry().height());
    Carregar();
}

// While busy, tabs are disabled so the day can't change under a request. Salvar needs at least one
// dirty day, and each dirty day's tab gets " *". The opening and closing times are disabled for a
// 24-hour day.
void TfrmConfigTarifas::AtualizarHabilitacao()
{
    tabDias->setEnabled(!Ocupado());
    btnSalvar->setEnabled(!Ocupado() && AlgumaAlterada());
    btnSimular->setEnabled(!Ocupado() && FCarregado);
    btnCopiar->setEnabled(!Ocupado() && FCarregado);
    scrDia->setEnabled(FCarregado);
    for (int dia = 0; dia < 7; ++dia)
        tabDias->setTabText(
            dia, NomeCurto(dia) + (FDirty[static_cast<size_t>(dia)] ? QStringLiteral(" *") : QString()));
    for (QWidget* w : std::initializer_list<QWidget*>{edtAbre, edtFecha, lblAbre, lblFecha})
        w->setEnabled(!chk24h->isChecked());
}

bool TfrmConfigTarifas::AlgumaAlterada() const
{
    return std::find(FDirty.begin(), FDirty.end(), true) != FDirty.end();
}

void TfrmConfigTarifas::Carregar()
{
    MostrarSucesso(QStringLiteral("Carregando as tarifas..."));
    EntrarOcupado(nullptr, QString());
    AtualizarHabilitacao();
    Executar([] { return TConfigService::Tarifas(); },
        [this](const TResultadoTarifas& r) {
            SairOcupado();
            AtualizarHabilitacao();
            // FSaindo is set first so reject does not ask about unsaved changes while leaving on
            // an expired session.
            if (r.SessaoExpirada) {
                FSaindo = true;
                TratarSessaoExpirada(true);
                return;
            }
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            // Each day starts as its own empty record, so that a weekday the server left out is
            // saved as that weekday and never over another.
            for (int dia = 0; dia < 7; ++dia) {
                FTarifas[static_cast<size_t>(dia)] = TTarifa{};
                FTarifas[static_cast<size_t>(dia)].Dia = dia;
            }
            // Entries with a Dia outside 0..6 are ignored.
            for (const TTarifa& t : r.Tarifas)
                if (t.Dia >= 0 && t.Dia <= 6)
                    FTarifas[static_cast<size_t>(t.Dia)] = t;
            FCarregado = true;
            LimparMensagem();
            // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so % 7 turns Sunday into 0 to match
            // the tabs.
            FDia = QDate::currentDate().dayOfWeek() % 7;
            {
                const QSignalBlocker quieto(tabDias);
                tabDias->setCurrentIndex(FDia);
            }
            // Called directly because when today is Sunday, tab 0 is already current and no change
            // would be signalled; the signal blocker keeps TrocarDia out of this.
            MostrarDia();
            AtualizarHabilitacao();
        });
}

void TfrmConfigTarifas::MostrarDia()
{
    // While set, textChanged from the setText calls below doesn't mark the day as changed.
    FCarregando = true;
    const TTarifa& t = FTarifas[static_cast<size_t>(FDia)];
    chk24h->setChecked(t.Funciona24h);
    edtAbre->setText(t.Abertura);
    edtFecha->setText(t.Fechamento);
    chkTol->setChecked(t.ToleranciaAtiva);
    edtTol->setText(QString::number(t.Tolerancia));
    edtTolH->setText(QString::number(t.ToleranciaHoras));
    chk30->setChecked(t.V30Ativo);
    edtV30->setText(Valor(t.V30));
    for (size_t i = 0; i < FaixasHora; ++i) {
        chkH[i]->setChecked(i == 0 || t.Ativa[i]);
        edtV[i]->setText(Valor(t.Valor[i]));
    }
    chkDiaria->setChecked(t.DiariaAtiva);
    edtDiaria->setText(Valor(t.Diaria));
    chkNot->setChecked(t.NoturnoAtivo);
    edtNot->setText(Valor(t.Noturno));
    edtFim->setText(t.FimNoturno);
    memMsg->setPlainText(t.Mensagem);
    // A result from another day's simulation would be misleading, so it is cleared.
    lblSim->clear();
    memTrechos->clear();
    RecalcularTotais();
    AtualizarHabilitacao();
    FCarregando = false;
}

// The bands charged are those up to the first unchecked box, and each later hour repeats the last
// charged value and is shown in parentheses. For example, with the 3rd unchecked and values 5,00
// and 3,00, the totals read 5, 8, then (11), (14) and so on.
void TfrmConfigTarifas::RecalcularTotais()
{
    int marcadas = FaixasHora;
    for (int n = 2; n <= FaixasHora; ++n)
        if (!chkH[static_cast<size_t>(n - 1)]->isChecked()) {
            marcadas = n - 1;
            break;
        }
    double soma = 0;
    for (int n = 1; n <= FaixasHora; ++n) {
        soma += ValorOuZero(edtV[static_cast<size_t>(std::min(n, marcadas) - 1)]);
        const QString total = FormatarMoeda(soma);
        lblAc[static_cast<size_t>(n - 1)]->setText(n > marcadas ? QLatin1Char('(') + total + QLatin1Char(')') : total);
    }
}

// Checking hour n also checks every hour below it, and unchecking n unchecks n and every hour
// above. For example, unchecking the 3rd clears the 3rd up to the last. This keeps the checked
// bands contiguous, and then the day is marked changed once.
void TfrmConfigTarifas::HoraClicada(int faixa)
{
    if (FCarregando || !FCarregado)
        return;
    FCarregando = true;
    const bool marcada = chkH[static_cast<size_t>(faixa - 1)]->isChecked();
    for (int n = 1; n <= FaixasHora; ++n)
        if (marcada ? n <= faixa : n >= faixa)
            chkH[static_cast<size_t>(n - 1)]->setChecked(marcada);
    chkH[0]->setChecked(true);
    FCarregando = false;
    CampoAlterado();
}

void TfrmConfigTarifas::CampoAlterado()
{
    // Ignores changes made while MostrarDia fills the widgets and any before the first load.
    if (FCarregando || !FCarregado)
        return;
    RecalcularTotais();
    FDirty[static_cast<size_t>(FDia)] = true;
    AtualizarHabilitacao();
    LimparMensagem();
}

// Only the exact form hh:mm passes: "07:00" is valid, while "7:00" (four characters) and "24:00"
// are not. On failure, the message names the field and the focus moves there.
bool TfrmConfigTarifas::HoraValida(QLineEdit* campo, const QString& nome)
{
    const QString texto = campo->text().trimmed();
    bool horaOk = false, minutoOk = false;
    const int hora = texto.left(2).toInt(&horaOk);
    const int minuto = texto.mid(3, 2).toInt(&minutoOk);
    if (texto.size() == 5 && texto[2] == QLatin1Char(':') && horaOk && minutoOk && hora >= 0 && hora <= 23
        && minuto >= 0 && minuto < 60)
        return true;
    MostrarMensagem(QStringLiteral("Hora inválida em \"") + nome + QStringLiteral("\". Use hh:mm, por exemplo 07:00."));
    campo->setFocus();
    return false;
}

// An empty box counts as 0 and is accepted.
bool TfrmConfigTarifas::ValorValido(QLineEdit* campo, const QString& nome, double& valor)
{
    valor = 0;
    if (campo->text().trimmed().isEmpty() || LerMoeda(campo->text(), valor))
        return true;
    MostrarMensagem(
        QStringLiteral("Valor inválido em \"") + nome + QStringLiteral("\". Use números, por exemplo 10,00."));
    campo->setFocus();
    return false;
}

// Every check runs before anything is written, so the first failure leaves the day's record
// untouched. With nothing loaded, this returns true so TrocarDia can proceed.
bool TfrmConfigTarifas::LerDia()
{
    if (!FCarregado)
        return true;
    const auto tolerancia = MinutosDoDia(edtTol->text());
    if (!tolerancia) {
        MostrarMensagem(QStringLiteral("A tolerância de entrada deve ficar entre 0 e 1440 minutos."));
        edtTol->setFocus();
        return false;
    }
    const auto toleranciaHoras = MinutosDoDia(edtTolH->text());
    if (!toleranciaHoras) {
        MostrarMensagem(QStringLiteral("A tolerância entre horas deve ficar entre 0 e 1440 minutos."));
        edtTolH->setFocus();
        return false;
    }
    QString abertura = edtAbre->text().trimmed();
    QString fechamento = edtFecha->text().trimmed();
    // A 24-hour day keeps its times without checking them, falling back to 07:00 and 20:00 when
    // they are not five characters long.
    if (chk24h->isChecked()) {
        if (abertura.size() != 5)
            abertura = QStringLiteral("07:00");
        if (fechamento.size() != 5)
            fechamento = QStringLiteral("20:00");
    } else {
        if (!HoraValida(edtAbre, QStringLiteral("Abre")) || !HoraValida(edtFecha, QStringLiteral("Fecha")))
            return false;
        if (abertura == fechamento) {
            MostrarMensagem(
                QStringLiteral("Abertura e fechamento iguais. Marque \"24 horas\" se o estacionamento não fecha."));
            edtFecha->setFocus();
            return false;
        }
    }
    if (!HoraValida(edtFim, QStringLiteral("Fim do período noturno"))) {
        // Replaces the generic message HoraValida showed, and the focus it moved to edtFim stays
        // there.
        MostrarMensagem(QStringLiteral("O fim do período noturno deve estar no formato hh:mm, por exemplo 06:00."));
        return false;
    }
    double v30 = 0, diaria = 0, noturno = 0;
    std::array<double, FaixasHora> valores{};
    if (!ValorValido(edtV30, QStringLiteral("Até 30 minutos"), v30))
        return false;
    for (int n = 1; n <= FaixasHora; ++n)
        if (!ValorValido(edtV[static_cast<size_t>(n - 1)], QStringLiteral("%1ª hora").arg(n),
                valores[static_cast<size_t>(n - 1)]))
            return false;
    if (!ValorValido(edtDiaria, QStringLiteral("Diária"), diaria)
        || !ValorValido(edtNot, QStringLiteral("Pernoite"), noturno))
        return false;

    // The values are written into the record in FTarifas for the day on screen, and the first hour
    // is always marked active.
    TTarifa& t = FTarifas[static_cast<size_t>(FDia)];
    t.Tolerancia = *tolerancia;
    t.ToleranciaAtiva = chkTol->isChecked();
    t.ToleranciaHoras = *toleranciaHoras;
    t.V30Ativo = chk30->isChecked();
    t.Funciona24h = chk24h->isChecked();
    t.Abertura = abertura;
    t.Fechamento = fechamento;
    t.V30 = v30;
    t.Valor = valores;
    for (size_t i = 0; i < FaixasHora; ++i)
        t.Ativa[i] = i == 0 || chkH[i]->isChecked();
    t.Diaria = diaria;
    t.DiariaAtiva = chkDiaria->isChecked();
    t.Noturno = noturno;
    t.NoturnoAtivo = chkNot->isChecked();
    t.FimNoturno = edtFim->text().trimmed();
    t.Mensagem = memMsg->toPlainText().trimmed();
    LimparMensagem();
    return true;
}

void TfrmConfigTarifas::TrocarDia(int novo)
{
    if (novo == FDia)
        return;
    // If the day on screen doesn't pass LerDia, the tab is put back; the blocker keeps that
    // restore from calling TrocarDia again.
    if (!LerDia()) {
        const QSignalBlocker quieto(tabDias);
        tabDias->setCurrentIndex(FDia);
        return;
    }
    FDia = novo;
    MostrarDia();
}

void TfrmConfigTarifas::Salvar()
{
    // LerDia runs first so the edits on screen are part of what is sent.
    if (Ocupado() || !FCarregado || !LerDia())
        return;
    std::vector<TTarifa> alterados;
    for (int dia = 0; dia < 7; ++dia)
        if (FDirty[static_cast<size_t>(dia)])
            alterados.push_back(FTarifas[static_cast<size_t>(dia)]);
    if (alterados.empty())
        return;
    LimparMensagem();
    EntrarOcupado(btnSalvar, QStringLiteral("Salvando..."));
    AtualizarHabilitacao();
    // The dirty days are saved one at a time, and the first failure stops the run with the weekday
    // prefixed, as in "Seg: ...". Flags are cleared only when all succeed, so days saved before a
    // failure stay marked and are sent again next time.
    Executar(
        [alterados] {
            for (const TTarifa& t : alterados) {
                TResultadoBase r = TConfigService::SalvarTarifa(t);
                if (!r.Ok) {
                    r.Mensagem = NomeCurto(t.Dia) + QStringLiteral(": ") + r.Mensagem;
                    return r;
                }
            }
            TResultadoBase feito;
            feito.Ok = true;
            return feito;
        },
        [this](const TResultadoBase& r) {
            SairOcupado();
            if (r.SessaoExpirada) {
                Sair();
                return;
            }
            if (r.Ok) {
                FDirty.fill(false);
                MostrarSucesso(QStringLiteral("Tarifas salvas."));
            } else {
                MostrarMensagem(r.Mensagem);
            }
            AtualizarHabilitacao();
        });
}

void TfrmConfigTarifas::Copiar()
{
    if (Ocupado() || !FCarregado || !LerDia())
        return;
    // The copy happens on the server from its saved version, so the source day must have no
    // pending edits.
    if (FDirty[static_cast<size_t>(FDia)]) {
        MostrarMensagem(QStringLiteral("Salve as alterações deste dia antes de copiar para os outros."));
        return;
    }
    std::vector<int> dias;
    if (!TfrmEscolherDias::Escolher(FDia, dias, this))
        return;
    const int origem = FDia;
    const std::vector<int32_t> destinos(dias.begin(), dias.end());
    EntrarOcupado(btnCopiar, QStringLiteral("Copiando..."));
    AtualizarHabilitacao();
    Executar([origem, destinos] { return TConfigService::CopiarTarifa(origem, destinos); },
        [this, origem, destinos](const TResultadoBase& r) {
            SairOcupado();
            if (r.SessaoExpirada) {
                Sair();
                return;
            }
            if (r.Ok) {
                // Each target gets a local copy of the source with its own Dia and an empty
                // NomeDia, and it is no longer marked changed; unsaved edits on those days are
                // dropped.
                for (const int32_t dia : destinos) {
                    TTarifa copia = FTarifas[static_cast<size_t>(origem)];
                    copia.Dia = dia;
                    copia.NomeDia.clear();
                    FTarifas[static_cast<size_t>(dia)] = copia;
                    FDirty[static_cast<size_t>(dia)] = false;
                }
                MostrarSucesso(QStringLiteral("Tarifa copiada para os dias escolhidos."));
            } else {
                MostrarMensagem(r.Mensagem);
            }
            AtualizarHabilitacao();
        });
}

void TfrmConfigTarifas::Simular()
{
    if (Ocupado() || !FCarregado)
        return;
    const auto minutos = InterpretarDuracao(edtSim->text());
    if (!minutos) {
        MostrarMensagem(QStringLiteral("Informe o tempo, por exemplo 2h13, 45 ou 1h30."));
        edtSim->setFocus();
        return;
    }
    const QString hora = edtSimHora->text().trimmed();
    // The entry time is optional, and an empty one is passed on as an empty text.
    if (!hora.isEmpty() && !HoraValida(edtSimHora, QStringLiteral("Simular: entra às")))
        return;
    if (FDirty[static_cast<size_t>(FDia)]) {
        MostrarMensagem(
            QStringLiteral("Salve as alterações antes de simular: a simulação usa os valores salvos no servidor."));
        return;
    }
    LimparMensagem();
    memTrechos->clear();
    const int dia = FDia;
    const int duracao = *minutos;
    EntrarOcupado(btnSimular, QStringLiteral("Aguarde..."));
    AtualizarHabilitacao();
    Executar([dia, duracao, hora] { return TConfigService::Simular(dia, duracao, hora); },
        [this](const TResultadoSimulacao& r) {
            SairOcupado();
            AtualizarHabilitacao();
            if (r.SessaoExpirada) {
                Sair();
                return;
            }
            if (!r.Ok) {
                MostrarMensagem(r.Mensagem);
                return;
            }
            lblSim->setText(QStringLiteral("%1 = %2").arg(r.Permanencia, FormatarMoeda(r.Valor)));
            QStringList linhas{QStringLiteral("Entrada %1   Saída %2").arg(r.Entrada, r.Saida), Linha58};
            for (const QString& trecho : r.Trechos)
                linhas << trecho;
            // "TOTAL" is left-aligned in 46 characters, and the amount is right-aligned in 10.
            linhas << Linha58
                   << QStringLiteral("%1 %2").arg(QStringLiteral("TOTAL"), -46).arg(FormatarMoeda(r.Valor), 10);
            memTrechos->setPlainText(linhas.join(QLatin1Char('\n')));
        });
}

void TfrmConfigTarifas::Sair()
{
    // Marks the screen as leaving so reject closes it without the unsaved-changes question.
    FSaindo = true;
    TratarSessaoExpirada(true);
}

void TfrmConfigTarifas::reject()
{
    // Asks for confirmation only when a day has unsaved changes and the screen is not leaving on
    // an expired session.
    if (!FSaindo && AlgumaAlterada()
        && !Confirmar(QStringLiteral("Há alterações de tarifa que não foram salvas.\r\nSair mesmo assim e perder essas "
                                     "alterações?")))
        return;
    TTela::reject();
}
