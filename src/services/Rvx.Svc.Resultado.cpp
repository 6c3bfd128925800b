/*
 * Turns a failed reply into the base record: connection and session flags and the message to show.
 */
#include "Rvx.Svc.Resultado.h"

#include "Rvx.Http.h"

TResultadoBase FalhaDe(const TApiResposta& resposta, const QString& textoPadrao)
{
    TResultadoBase base;
    base.SemConexao = !resposta.Conectou;
    base.SessaoExpirada = resposta.Status == 401;
    base.Mensagem = resposta.Mensagem.empty() ? textoPadrao : QString::fromStdString(resposta.Mensagem);
    return base;
}
