/*
 * Self-test of the counter program: every screen in a fixed list is built and destroyed, giving
 * one OK or ERRO line each. With a company key configured, one more line gives the server's answer
 * for that key. AutoTeste writes all lines to the workstation's log, replacing it. Only after that
 * does it throw, if the server line is an error, so the log is complete even when the run fails.
 */
#include "uAutoTeste.h"

#include <cxxabi.h>

#include <QFile>
#include <QTextStream>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "Rvx.Conexao.h"
#include "Rvx.Config.h"
#include "Rvx.Ini.h"
#include "Rvx.Programa.h"
#include "uAjusteValor.h"
#include "uAtualizando.h"
#include "uCaixa.h"
#include "uCaixaHistorico.h"
#include "uCaixaValor.h"
#include "uCancelarTicket.h"
#include "uCelular.h"
#include "uConfigBanco.h"
#include "uConfigEmail.h"
#include "uConfigEmpresa.h"
#include "uConfigEstacao.h"
#include "uConfigImpressao.h"
#include "uDocumentoCupom.h"
#include "uEntrada.h"
#include "uEsqueciSenha.h"
#include "uFormaPagamentoCad.h"
#include "uFormasPagamento.h"
#include "uItensTicket.h"
#include "uLogin.h"
#include "uMensalidade.h"
#include "uMensalistaCad.h"
#include "uMensalistas.h"
#include "uPagamento.h"
#include "uPrincipal.h"
#include "uProdutoCad.h"
#include "uProdutos.h"
#include "uRelatorios.h"
#include "uSaida.h"
#include "uSemConexao.h"
#include "uSuporteEmpresa.h"
#include "uTarifas.h"
#include "uTarifasDias.h"
#include "uTicketFechado.h"
#include "uTicketsFechados.h"
#include "uTrocaForma.h"
#include "uTrocarSenha.h"
#include "uUsuarioCad.h"
#include "uUsuarios.h"
#include "uVeiculosMensalista.h"

namespace {

// One list entry: the unit name printed in the log and a factory that builds the screen as a
// caller-owned QWidget.
struct TTelaDoTeste {
    const char* Unidade;
    std::function<std::unique_ptr<QWidget>()> Criar;
};

// Entry for a screen with a default constructor; screens needing arguments are written out as
// literal entries.
template <class TTelaConcreta> TTelaDoTeste Tela(const char* unidade)
{
    return {unidade, [] { return std::unique_ptr<QWidget>(std::make_unique<TTelaConcreta>()); }};
}

// The screens in the order support knows them, under the unit names support knows (the tariff
// editor and its day picker live in uTarifas and uTarifasDias); the screens added since follow.
const std::vector<TTelaDoTeste>& Telas()
{
    // Built on first call and kept for the program's life; its order is the order of the log
    // lines. uProdutoCad and uItensTicket get fixed constructor arguments.
    static const std::vector<TTelaDoTeste> telas = {
        Tela<TfrmLogin>("uLogin"),
        Tela<TfrmSemConexao>("uSemConexao"),
        Tela<TfrmTrocarSenha>("uTrocarSenha"),
        Tela<TfrmEsqueciSenha>("uEsqueciSenha"),
        Tela<TfrmSuporteEmpresa>("uSuporteEmpresa"),
        Tela<TfrmCelular>("uCelular"),
        Tela<TfrmTicketsFechados>("uTicketsFechados"),
        Tela<TfrmDocumentoCupom>("uDocumentoCupom"),
        Tela<TfrmAtualizando>("uAtualizando"),
        Tela<TfrmPrincipal>("uPrincipal"),
        Tela<TfrmEntrada>("uEntrada"),
        Tela<TfrmSaida>("uSaida"),
        Tela<TfrmPagamento>("uPagamento"),
        Tela<TfrmCaixa>("uCaixa"),
        Tela<TfrmCaixaValor>("uCaixaValor"),
        Tela<TfrmCaixaHistorico>("uCaixaHistorico"),
        Tela<TfrmConfigTarifas>("uConfigTarifas"),
        Tela<TfrmConfigEmpresa>("uConfigEmpresa"),
        Tela<TfrmConfigEstacao>("uConfigEstacao"),
        Tela<TfrmConfigBanco>("uConfigBanco"),
        Tela<TfrmEscolherDias>("uEscolherDias"),
        Tela<TfrmUsuarios>("uUsuarios"),
        Tela<TfrmUsuarioCad>("uUsuarioCad"),
        Tela<TfrmProdutos>("uProdutos"),
        {"uProdutoCad", [] { return std::unique_ptr<QWidget>(std::make_unique<TfrmProdutoCad>(true, TProduto{})); }},
        Tela<TfrmFormasPagamento>("uFormasPagamento"),
        Tela<TfrmFormaPagamentoCad>("uFormaPagamentoCad"),
        Tela<TfrmConfigEmail>("uConfigEmail"),
        {"uItensTicket", [] { return std::unique_ptr<QWidget>(std::make_unique<TfrmItensTicket>(0, "", "")); }},
        Tela<TfrmMensalistas>("uMensalistas"),
        Tela<TfrmMensalistaCad>("uMensalistaCad"),
        Tela<TfrmVeiculosMensalista>("uVeiculosMensalista"),
        Tela<TfrmMensalidade>("uMensalidade"),
        Tela<TfrmRelatorios>("uRelatorios"),
        Tela<TfrmConfigImpressao>("uConfigImpressao"),
        Tela<TfrmTicketFechado>("uTicketFechado"),
        Tela<TfrmAjusteValor>("uAjusteValor"),
        Tela<TfrmTrocaForma>("uTrocaForma"),
        Tela<TfrmCancelarTicket>("uCancelarTicket"),
    };
    return telas;
}

// The demangled name when __cxa_demangle succeeds (estado 0 and a buffer), else the raw typeid
// name; the buffer is malloc'd, hence std::free.
QString NomeDaClasse(const std::exception& erro)
{
    int estado = 0;
    std::unique_ptr<char, void (*)(void*)> nome(
        abi::__cxa_demangle(typeid(erro).name(), nullptr, nullptr, &estado), std::free);
    return QString::fromLatin1(estado == 0 && nome ? nome.get() : typeid(erro).name());
}

// With a company key in the settings, the server this workstation uses must be up and know the key:
// an installed counter's self-test then shows it can reach its company. Empty without a key.
QString ConferirServidor()
{
    const std::string chave = LerChaveEmpresa();
    // No key means no server line, so such a workstation passes on its screens alone.
    if (chave.empty())
        return {};
    // The key is set on the connection first, so ValidarServidor checks this key.
    DefinirChaveEmpresa(chave);
    const TValidacao v = ValidarServidor();
    // An unreachable server and a blocking message are both errors, each reported with the base
    // URL; otherwise the line carries v.Empresa.
    if (!v.Online)
        return QStringLiteral("ERRO  servidor %1: %2").arg(QString::fromStdString(UrlBase()), v.Mensagem);
    if (!v.Bloqueio.isEmpty())
        return QStringLiteral("ERRO  servidor %1: %2").arg(QString::fromStdString(UrlBase()), v.Bloqueio);
    return QStringLiteral("OK    servidor %1: %2").arg(QString::fromStdString(UrlBase()), v.Empresa);
}

} // namespace

QStringList ConstruirTelas()
{
    QStringList linhas;
    for (const TTelaDoTeste& tela : Telas()) {
        const QString unidade = QString::fromLatin1(tela.Unidade);
        try {
            // Building and at once destroying runs the constructor and destructor; an exception
            // from either becomes an ERRO line with unit, type name and message, and the loop goes
            // on.
            tela.Criar().reset();
            linhas << QStringLiteral("OK    ") + unidade;
        } catch (const std::exception& erro) {
            linhas << QStringLiteral("ERRO  %1: %2: %3")
                          .arg(unidade, NomeDaClasse(erro), QString::fromLocal8Bit(erro.what()));
        }
    }
    return linhas;
}

void AutoTeste()
{
    QStringList linhas = ConstruirTelas();
    const QString servidor = ConferirServidor();
    if (!servidor.isEmpty())
        linhas << servidor;
    // Truncated on every run, so the log holds only the latest run.
    QFile log(ArquivoDaEstacao(QStringLiteral(".smoke.log")));
    // Throws before any line is written; main prints the message and exits with 1.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error("não foi possível gravar " + log.fileName().toStdString());
    QTextStream saida(&log);
    for (const QString& linha : linhas)
        saida << linha << '\n';
    // Screen errors are only logged; only a server error makes the run fail.
    if (servidor.startsWith(QStringLiteral("ERRO")))
        throw std::runtime_error(servidor.toStdString());
}
