/*
 * Decides whether a receipt gets printed and starts the two print jobs. Each job fetches receipt
 * data from a service through TAsync::Run and hands the result to Concluir, which prints it and
 * reports the outcome to the caller's completion.
 */
#include "Rvx.Imprimir.h"

#include "Rvx.Async.h"
#include "Rvx.Dialogs.h"
#include "Rvx.Impressora.h"
#include "Rvx.Svc.Caixa.h"
#include "Rvx.Svc.Patio.h"

namespace {

void Concluir(const TResultadoImpressao& dados, const TAoImprimir& aoTerminar)
{
    QString erro;
    // A successful fetch is composed and printed; its text, empty on success, is what the
    // completion receives.
    if (dados.Ok)
        erro = ImprimirComprovante(dados.Dados);
    else
        // A fetch that broke down without a message must still not read as printed.
        erro = dados.Mensagem.isEmpty() ? QStringLiteral("Não foi possível obter os dados do comprovante.")
                                        : dados.Mensagem;
    // An empty completion is allowed; the outcome is then dropped.
    if (aoTerminar)
        aoTerminar(erro);
}

} // namespace

bool DeveImprimir(const QString& politica, const QString& resumo)
{
    const QString texto = politica.trimmed();
    if (texto.compare(QLatin1String("nunca"), Qt::CaseInsensitive) == 0)
        return false;
    // Any value other than the two keywords, an empty policy included, prints.
    if (texto.compare(QLatin1String("perguntar"), Qt::CaseInsensitive) != 0)
        return true;
    QString pergunta = QStringLiteral("Imprimir o comprovante?");
    if (!resumo.trimmed().isEmpty())
        pergunta = resumo + QStringLiteral("\r\n\r\n") + pergunta;
    // Blocks on a modal yes/no question; true when the operator picks Imprimir.
    return Confirmar(
        pergunta, QStringLiteral("Comprovante"), QStringLiteral("Imprimir"), QStringLiteral("Não imprimir"));
}

void ImprimirTicket(
    std::shared_ptr<IToken> token, int32_t id, const QString& tipo, TAoImprimir aoTerminar, bool reimpressao)
{
    TAsync::Run(
        std::move(token), [id, tipo, reimpressao] { return TPatioService::Impressao(id, tipo, reimpressao); },
        [aoTerminar = std::move(aoTerminar)](const TResultadoImpressao& dados) { Concluir(dados, aoTerminar); });
}

void ImprimirFechamento(
    std::shared_ptr<IToken> token, int32_t caixaId, bool reimpressao, bool detalhado, TAoImprimir aoTerminar)
{
    TAsync::Run(
        std::move(token),
        [caixaId, reimpressao, detalhado] { return TCaixaService::Impressao(caixaId, reimpressao, detalhado); },
        [aoTerminar = std::move(aoTerminar)](const TResultadoImpressao& dados) { Concluir(dados, aoTerminar); });
}
