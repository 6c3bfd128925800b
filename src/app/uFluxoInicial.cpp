#include "uFluxoInicial.h"

#include "Rvx.Atualizador.h"
#include "Rvx.Config.h"
#include "Rvx.Conexao.h"
#include "Rvx.Dialogs.h"
#include "Rvx.FecharAoPintar.h"
#include "Rvx.Ini.h"
#include "Rvx.Programa.h"
#include "Rvx.Retomada.h"
#include "Rvx.Session.h"
#include "Rvx.Svc.Auth.h"
#include "Rvx.Troca.h"
#include "uAtualizando.h"
#include "uLogin.h"
#include "uSemConexao.h"
#include "uTrocarSenha.h"

namespace {

constexpr char MsgSemAtualizacaoNaoAbre[] = "\r\nEsta atualização é obrigatória: sem ela o programa não abre.";

// Checks the server; while it is not usable the no-connection screen waits for it.
// False when the user gave up.
bool ValidarOuAguardar(TValidacao& v)
{
    v = ValidarServidor();
    if (v.Online)
        return true;
    TfrmSemConexao tela;
    tela.Exibir(v.Mensagem);
    if (tela.exec() != mrOk)
        return false;
    v = tela.Validacao();
    return true;
}

// The workstation's company key lives in the settings file.
void CarregarChaveEmpresa()
{
    DefinirChaveEmpresa(LerChaveEmpresa());
}

enum class TDesfechoAtualizacao { Seguir, Reiniciado, Encerrar };

TDesfechoAtualizacao Atualizar(const TValidacao& v)
{
    const TResultadoAtualizacao r = TfrmAtualizando::Executar(v);
    if (r.Ok) {
        // Whichever build starts (the new one, or the previous one put back) takes over from here.
        if (ReiniciarPrograma() == TDesfechoReinicio::Falhou)
            AlertaErro(QString::fromUtf8(MsgReinicioFalhou));
        return TDesfechoAtualizacao::Reiniciado;
    }
    if (v.AtualizacaoObrigatoria) {
        AlertaErro(r.Mensagem + QString::fromUtf8(MsgSemAtualizacaoNaoAbre));
        return TDesfechoAtualizacao::Encerrar;
    }
    AlertaAviso(r.Mensagem + QStringLiteral("\r\nO programa vai abrir na versão atual."));
    return TDesfechoAtualizacao::Seguir;
}

// The session of the build that restarted itself for an update, when its code is still valid.
bool Retomar()
{
    const std::string codigo = LerRetomada();
    if (codigo.empty())
        return false;
    const TResultadoLogin r = TAuthService::Retomar(QString::fromStdString(codigo));
    if (r.Ok && !Sessao().DeveTrocarSenha)
        return true;
    Sessao().Limpar();
    return false;
}

bool EntrarComSenha(const TValidacao& v)
{
    TfrmLogin login;
    login.Preparar(v);
    // With TARVOLA_SAIR_NO_LOGIN set the program ends once the sign-in screen is on screen, as if the
    // user had left there: bench/inicio-login.sh times the start-up that way.
    if (qEnvironmentVariableIsSet("TARVOLA_SAIR_NO_LOGIN"))
        login.installEventFilter(new TFecharAoPintar(&login));
    if (login.exec() != mrOk)
        return false;
    if (!Sessao().DeveTrocarSenha)
        return true;
    TfrmTrocarSenha troca;
    troca.DefinirObrigatoria(login.SenhaUsada());
    if (troca.exec() == mrOk)
        return true;
    Sessao().Limpar();
    return false;
}

} // namespace

bool FluxoInicial()
{
    Sessao().Limpar();
    DefinirChaveEmpresa("");
    // Reaching this point is what confirms a freshly swapped-in build.
    const QString aviso = RegistrarInicio(CaminhoPrograma(), QString::fromLatin1(VersaoApp));
    if (!aviso.isEmpty())
        AlertaAviso(aviso);

    TValidacao v;
    if (!ValidarOuAguardar(v))
        return false;
    CarregarChaveEmpresa();
    if (!ValidarOuAguardar(v))
        return false;

    if (!v.Bloqueio.isEmpty()) {
        AlertaErro(v.Bloqueio);
        return false;
    }
    if (v.AtualizacaoDisponivel && ProgramaInstalado(CaminhoPrograma())) {
        // The package brings new builds; a mandatory one the package still lacks keeps the program shut.
        if (v.AtualizacaoObrigatoria) {
            AlertaErro(MsgAtualizarPacote(v.VersaoAtual) + QString::fromUtf8(MsgSemAtualizacaoNaoAbre));
            return false;
        }
    } else if (v.AtualizacaoDisponivel && Atualizar(v) != TDesfechoAtualizacao::Seguir) {
        return false;
    }

    if (!Retomar() && !EntrarComSenha(v))
        return false;
    LimparSobras();
    return true;
}
