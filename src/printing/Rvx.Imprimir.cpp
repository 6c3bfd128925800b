#include "Rvx.Imprimir.h"

#include "Rvx.Async.h"
#include "Rvx.Dialogs.h"
#include "Rvx.Impressora.h"
#include "Rvx.Svc.Caixa.h"
#include "Rvx.Svc.Patio.h"

namespace {

void Concluir(const TResultadoImpressao& Dados, const TAoImprimir& AoTerminar)
{
    QString Erro;
    if (Dados.Ok)
        Erro = ImprimirComprovante(Dados.Dados);
    else
        // A fetch that broke down without a message must still not read as printed.
        Erro = Dados.Mensagem.isEmpty() ? QStringLiteral("Não foi possível obter os dados do comprovante.")
                                        : Dados.Mensagem;
    if (AoTerminar)
        AoTerminar(Erro);
}

} // namespace

bool DeveImprimir(const QString& Politica, const QString& Resumo)
{
    const QString Texto = Politica.trimmed();
    if (Texto.compare(QLatin1String("nunca"), Qt::CaseInsensitive) == 0)
        return false;
    if (Texto.compare(QLatin1String("perguntar"), Qt::CaseInsensitive) != 0)
        return true;
    QString Pergunta = QStringLiteral("Imprimir o comprovante?");
    if (!Resumo.trimmed().isEmpty())
        Pergunta = Resumo + QStringLiteral("\r\n\r\n") + Pergunta;
    return Confirmar(
        Pergunta, QStringLiteral("Comprovante"), QStringLiteral("Imprimir"), QStringLiteral("Não imprimir"));
}

void ImprimirTicket(
    std::shared_ptr<IToken> Token, int32_t Id, const QString& Tipo, TAoImprimir AoTerminar, bool Reimpressao)
{
    TAsync::Run(
        std::move(Token), [Id, Tipo, Reimpressao] { return TPatioService::Impressao(Id, Tipo, Reimpressao); },
        [AoTerminar = std::move(AoTerminar)](const TResultadoImpressao& Dados) { Concluir(Dados, AoTerminar); });
}

void ImprimirFechamento(
    std::shared_ptr<IToken> Token, int32_t CaixaId, bool Reimpressao, bool Detalhado, TAoImprimir AoTerminar)
{
    TAsync::Run(
        std::move(Token),
        [CaixaId, Reimpressao, Detalhado] { return TCaixaService::Impressao(CaixaId, Reimpressao, Detalhado); },
        [AoTerminar = std::move(AoTerminar)](const TResultadoImpressao& Dados) { Concluir(Dados, AoTerminar); });
}
