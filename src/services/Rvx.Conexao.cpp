/*
 * Checks whether the server can be used. ValidarServidor asks "/ping" and stops at the first stage
 * that fails: no connection, an error reply, the database not ok, or the schema not ok. Each of
 * those leaves Online false and sets a message. Only a fully healthy ping sets Online. Only then,
 * and only when a company key is set, LerVersao asks "/versao" for the update fields and a
 * possible block. Both requests use the same five-second limit and send no token.
 */
#include "Rvx.Conexao.h"

#include "Rvx.Config.h"
#include "Rvx.Http.h"
#include "Rvx.Svc.Resposta.h"

namespace {

constexpr int TempoLimiteMs = 5000;

// The version check of a server that is up: fills the update fields or the block.
void LerVersao(TValidacao& v)
{
    const TApiResposta r = TApi::Get(std::string("/versao?app=") + VersaoApp, false, TempoLimiteMs);
    // A lost connection at this point turns a result that was already online back to offline, with
    // the transport's message.
    if (!r.Conectou) {
        v.Online = false;
        v.Mensagem = QString::fromStdString(r.Mensagem);
        return;
    }
    // An error reply here keeps Online true but blocks this build, and the server's message
    // becomes the reason.
    if (!r.Sucesso()) {
        v.Bloqueio = QString::fromStdString(r.Mensagem);
        return;
    }
    const TJson* dados = r.Dados();
    v.Empresa = LerTexto(JsonFilho(dados, "empresa"), "nome_fantasia");
    v.AtualizacaoDisponivel = JsonBooleano(dados, "atualizacao_disponivel");
    v.AtualizacaoObrigatoria = JsonBooleano(dados, "atualizacao_obrigatoria");
    v.VersaoAtual = LerTexto(dados, "versao_atual");
    v.Sha256 = LerTexto(dados, "sha256");
    v.Assinatura = LerTexto(dados, "assinatura");
    // A size that is missing or is not a number becomes 0, not a failure.
    bool numero = false;
    const qint64 tamanho = LerTexto(dados, "tamanho").toLongLong(&numero);
    v.Tamanho = numero ? tamanho : 0;
    v.Notas = LerTexto(dados, "notas");
    // A mandatory update with none available blocks the build, and the block names the minimum
    // version taken from the reply.
    if (v.AtualizacaoObrigatoria && !v.AtualizacaoDisponivel)
        v.Bloqueio = QStringLiteral("Existe uma versão mais nova deste aplicativo (mínima ")
            + LerTexto(dados, "app_min_versao") + QStringLiteral("). Peça a atualização ao suporte.");
}

} // namespace

TValidacao ValidarServidor()
{
    TValidacao v;
    const TApiResposta ping = TApi::Get("/ping", false, TempoLimiteMs);
    // The duration is recorded before any check, so it is kept even when the ping fails.
    v.Ms = ping.Milissegundos;
    if (!ping.Conectou) {
        v.Mensagem = QString::fromStdString(ping.Mensagem);
        return v;
    }
    if (!ping.Sucesso()) {
        v.Mensagem = QStringLiteral("O servidor respondeu com erro. Tente de novo em instantes.");
        return v;
    }
    const TJson* dados = ping.Dados();
    v.VersaoApi = LerTexto(dados, "versao_api");
    // The order matters: a reply whose database is not ok stops here, even when its schema is
    // fine.
    if (JsonTexto(dados, "banco") != "ok") {
        v.Mensagem = QStringLiteral("O servidor está no ar, mas o banco de dados está indisponível.");
        return v;
    }
    if (JsonTexto(dados, "schema") != "ok") {
        v.Mensagem = QStringLiteral("O servidor está sendo atualizado. Tente de novo em instantes.");
        return v;
    }
    v.Online = true;
    // Without a company key the version check is skipped, so the update fields keep their
    // defaults.
    if (!ChaveEmpresa().empty())
        LerVersao(v);
    return v;
}
