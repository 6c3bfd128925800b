// The client's yard and drawer services against a real tarvola-servidor: the road
// of a vehicle, replays under the same idempotency key, the receipt data the
// built-in templates print, and a shift's drawer closed with a shortfall.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <optional>

#include "Rvx.Impressao.h"
#include "Rvx.Relatorio.h"
#include "Rvx.Svc.Caixa.h"
#include "Rvx.Svc.Patio.h"
#include "Rvx.TemplatesPadrao.h"
#include "ServidorComAdmin.h"

namespace {

// Each call yields a fresh random UUID without braces, used as an idempotency key. Passing the
// same returned key twice is how the replay tests ask the server to treat a request as a repeat.
QString NovaChave()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Asks the server for its payment methods on every call. When none fits, it records a non-fatal
// failure and returns 0, and the caller goes on to pass 0 as the method id.
int32_t FormaDinheiro()
{
    const TResultadoFormas r = TPatioService::FormasPagamento();
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    // The first method of type "dinheiro" that also allows change wins. Cash without change is
    // skipped because the tests hand over more than the total and check the change.
    for (const TFormaPagamento& f : r.Formas)
        if (f.Tipo == "dinheiro" && f.PermiteTroco)
            return f.Id;
    ADD_FAILURE() << "a empresa nova não oferece dinheiro com troco";
    return 0;
}

// Registers a vehicle and leaves it in the yard long enough to owe the half-hour price.
TResultadoEntrada Entrar(const QString& placa, const QString& chave)
{
    // Make, model and colour are fixed, so tests only vary the plate and the key. The wait comes
    // after the entry so that the server measures a stay of at least one whole second.
    const TResultadoEntrada e = TPatioService::Entrar(placa, "Volkswagen", "Gol", "Prata", chave, false);
    DeixarNoPatio();
    return e;
}

// Enters a vehicle and closes it paying `pago` in cash.
TResultadoSaida EntrarESair(const QString& placa, double pago)
{
    // Entry and exit each get their own new key, so this helper never replays anything.
    const TResultadoEntrada e = Entrar(placa, NovaChave());
    EXPECT_TRUE(e.Ok) << e.Mensagem.toStdString();
    // The result is returned unchecked; the caller asserts Ok and the change itself.
    return TPatioService::Fechar(e.Id, {{FormaDinheiro(), "Dinheiro", pago}}, "", NovaChave());
}

// The variables a built-in template prints, besides the lines the composition derives itself.
QSet<QString> VariaveisImpressas(const QString& modelo)
{
    // A missing template records a non-fatal failure. value_or then gives empty text, so the
    // returned set is empty and the caller has no variables to check.
    const std::optional<QByteArray> texto = TemplatePadrao(modelo);
    EXPECT_TRUE(texto.has_value()) << modelo.toStdString();
    QSet<QString> nomes;
    // Matches bracketed upper-case names such as "[TICKET_PLACA]" and captures "TICKET_PLACA"
    // without the brackets. A name must start with a letter and hold only A–Z and underscores, so
    // any bracketed text with digits or lower case is ignored. The pattern is static, so it is
    // compiled once.
    static const QRegularExpression variavel(QStringLiteral("\\[([A-Z][A-Z_]*)\\]"));
    for (const auto& m : variavel.globalMatch(QString::fromUtf8(texto.value_or(QByteArray()))))
        if (!m.captured(1).startsWith("LINHA_"))
            nomes.insert(m.captured(1));
    return nomes;
}

// Reads the receipt data, checks the server sent every variable the built-in
// template prints, and proves the receipt composes.
// A date as receipts print it, stamped today — or yesterday, by a test that ran across midnight.
bool HojeOuOntem(const QString& data)
{
    // Both candidates use a two-digit day and month and a four-digit year. A date printed in any
    // other format fails.
    const QDate hoje = QDate::currentDate();
    return data == hoje.toString("dd/MM/yyyy") || data == hoje.addDays(-1).toString("dd/MM/yyyy");
}

// Reports a non-Ok result but still goes on to parse its data. Every variable the template prints
// must be among the receipt's values, and composing into a throwaway report must succeed. The
// receipt is returned so the test can check individual values.
TComprovante ComprovanteComposto(const TResultadoImpressao& r, const QString& modelo)
{
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    // nlohmann's parse throws on malformed JSON, so a bad payload ends the test with an exception
    // rather than a failed expectation.
    const TComprovante c(nlohmann::ordered_json::parse(r.DadosJson.toStdString()));
    for (const QString& nome : VariaveisImpressas(modelo))
        EXPECT_TRUE(c.Valores().count(nome))
            << modelo.toStdString() << " imprime " << nome.toStdString() << ", que o servidor não mandou";
    TRelatorio relatorio;
    // An empty string means Preparar reported no error; any other text is shown as the failure
    // message.
    EXPECT_EQ(c.Preparar(relatorio), QString()) << modelo.toStdString();
    return c;
}

// All tests here share one server for the whole suite, along with its session and tariffs. Hence
// every test uses its own plate, and data left behind by one test is visible to the next.
class PatioContraServidorReal : public TContraServidorReal { };

TEST_F(PatioContraServidorReal, CaminhoDeUmVeiculoDaEntradaAoTicketFechado)
{
    const QString placa = "RVA1B23";
    // The plate must be unknown to the yard before the test, so it must not be reused by another
    // test in the suite.
    const TConsultaPlaca antes = TPatioService::ConsultarPlaca(placa);
    ASSERT_TRUE(antes.Ok) << antes.Mensagem.toStdString();
    EXPECT_FALSE(antes.JaNoPatio);
    EXPECT_FALSE(antes.Mensalista);

    const TResultadoEntrada e = Entrar(placa, NovaChave());
    ASSERT_TRUE(e.Ok) << e.Mensagem.toStdString();
    EXPECT_GT(e.Id, 0);
    EXPECT_FALSE(e.Numero.isEmpty());
    EXPECT_FALSE(e.Repetido);
    EXPECT_FALSE(e.Imprimir.isEmpty());

    // The same plate written in lower case with a hyphen must still be found, and it must point at
    // the ticket just opened.
    const TConsultaPlaca depois = TPatioService::ConsultarPlaca("rva-1b23");
    ASSERT_TRUE(depois.Ok) << depois.Mensagem.toStdString();
    EXPECT_TRUE(depois.JaNoPatio);
    EXPECT_EQ(depois.TicketAberto, e.Numero);

    const TResultadoPatio patio = TPatioService::Listar();
    ASSERT_TRUE(patio.Ok) << patio.Mensagem.toStdString();
    // Searched by id, since tickets left open by other tests share the yard listing.
    const auto noPatio
        = std::find_if(patio.Itens.begin(), patio.Itens.end(), [&](const TTicketResumo& t) { return t.Id == e.Id; });
    ASSERT_NE(noPatio, patio.Itens.end());
    EXPECT_EQ(noPatio->Placa, placa);
    EXPECT_EQ(noPatio->Modelo, "Gol");
    EXPECT_EQ(noPatio->Situacao, SituacaoAberto);
    EXPECT_TRUE(noPatio->Entrada.isValid());

    const TTicketDetalhe d = TPatioService::Detalhe(e.Id);
    ASSERT_TRUE(d.Ok) << d.Mensagem.toStdString();
    EXPECT_EQ(d.Numero, e.Numero);
    EXPECT_EQ(d.Cor, "Prata");
    EXPECT_EQ(d.Situacao, SituacaoAberto);
    EXPECT_FALSE(d.TarifaDia.isEmpty());
    EXPECT_FALSE(d.PermanenciaTexto.isEmpty());
    // About 1.1 s of stay and nothing else bought gives exactly the half-hour price set for every
    // weekday, so stay and total both equal 7.50.
    EXPECT_DOUBLE_EQ(d.ValorEstadia, PrecoMeiaHora);
    EXPECT_DOUBLE_EQ(d.Total, PrecoMeiaHora);
    ASSERT_EQ(d.Trechos.size(), 1);
    // A single stretch priced at the half-hour rate, written with a comma decimal as "R$ 7,50".
    EXPECT_TRUE(d.Trechos[0].endsWith("R$ 7,50")) << d.Trechos[0].toStdString();

    const TResultadoSaida s = TPatioService::Fechar(e.Id, {{FormaDinheiro(), "Dinheiro", 20.0}}, "", NovaChave());
    ASSERT_TRUE(s.Ok) << s.Mensagem.toStdString();
    EXPECT_EQ(s.Id, e.Id);
    EXPECT_EQ(s.Numero, e.Numero);
    EXPECT_DOUBLE_EQ(s.Total, PrecoMeiaHora);
    // 20 handed over minus the 7.50 total leaves 12.50 change.
    EXPECT_DOUBLE_EQ(s.Troco, 12.50);
    EXPECT_FALSE(s.Repetido);
    EXPECT_FALSE(s.Imprimir.isEmpty());

    // Once closed, the ticket reads as finalised and drops out of the yard listing.
    EXPECT_EQ(TPatioService::Detalhe(e.Id).Situacao, SituacaoFinalizado);
    const TResultadoPatio patioDepois = TPatioService::Listar();
    ASSERT_TRUE(patioDepois.Ok);
    EXPECT_TRUE(std::none_of(
        patioDepois.Itens.begin(), patioDepois.Itens.end(), [&](const TTicketResumo& t) { return t.Id == e.Id; }));

    // From yesterday: a test that ran across midnight finds its ticket too.
    const TResultadoFechados fechados = TPatioService::Fechados(QDate::currentDate().addDays(-1), QDate::currentDate());
    ASSERT_TRUE(fechados.Ok) << fechados.Mensagem.toStdString();
    const auto fechado = std::find_if(
        fechados.Itens.begin(), fechados.Itens.end(), [&](const TTicketFechado& t) { return t.Id == e.Id; });
    ASSERT_NE(fechado, fechados.Itens.end());
    EXPECT_EQ(fechado->Placa, placa);
    EXPECT_DOUBLE_EQ(fechado->Total, PrecoMeiaHora);
    EXPECT_TRUE(fechado->Formas.contains("Dinheiro")) << fechado->Formas.toStdString();
    EXPECT_TRUE(fechado->Saida.isValid());
    // The entry time must not come after the exit time.
    EXPECT_LE(fechado->Entrada, fechado->Saida);

    // The change leaves the drawer again: the payment is booked net of it.
    const TResultadoPagamentos pagos = TPatioService::PagamentosTicket(e.Id);
    ASSERT_TRUE(pagos.Ok) << pagos.Mensagem.toStdString();
    ASSERT_EQ(pagos.Pagamentos.size(), 1u);
    EXPECT_EQ(pagos.Pagamentos[0].Forma, "Dinheiro");
    // Although 20 was handed over, the single payment row carries only the 7.50 total.
    EXPECT_DOUBLE_EQ(pagos.Pagamentos[0].Valor, PrecoMeiaHora);
    EXPECT_FALSE(pagos.Pagamentos[0].PixIntegrado);
}

// Paying 5 against a 7.50 total must be refused, with the total named in the message. The two
// false flags show the refusal came from the server's rules, not from the connection or the
// session. The ticket stays open in the yard for the rest of the suite.
TEST_F(PatioContraServidorReal, SaidaRecusadaQuandoOsPagamentosNaoCobremOTotal)
{
    const TResultadoEntrada e = Entrar("RVB2C34", NovaChave());
    ASSERT_TRUE(e.Ok) << e.Mensagem.toStdString();
    const TResultadoSaida s = TPatioService::Fechar(e.Id, {{FormaDinheiro(), "Dinheiro", 5.0}}, "", NovaChave());
    EXPECT_FALSE(s.Ok);
    EXPECT_TRUE(s.Mensagem.contains("R$ 7,50")) << s.Mensagem.toStdString();
    EXPECT_FALSE(s.SemConexao);
    EXPECT_FALSE(s.SessaoExpirada);
    EXPECT_EQ(TPatioService::Detalhe(e.Id).Situacao, SituacaoAberto);
}

TEST_F(PatioContraServidorReal, ReenvioComAMesmaChaveNaoRegistraDuasVezes)
{
    const QString chaveEntrada = NovaChave();
    const TResultadoEntrada primeira = Entrar("RVC3D45", chaveEntrada);
    ASSERT_TRUE(primeira.Ok) << primeira.Mensagem.toStdString();
    // Same plate and same key: the server answers with the first ticket, marked as a repeat,
    // instead of opening another one.
    const TResultadoEntrada repetida = Entrar("RVC3D45", chaveEntrada);
    ASSERT_TRUE(repetida.Ok) << repetida.Mensagem.toStdString();
    EXPECT_TRUE(repetida.Repetido);
    EXPECT_EQ(repetida.Id, primeira.Id);
    EXPECT_EQ(repetida.Numero, primeira.Numero);

    // A new registration of a plate that is in the yard is refused, not duplicated.
    const TResultadoEntrada outra = Entrar("RVC3D45", NovaChave());
    EXPECT_FALSE(outra.Ok);
    EXPECT_FALSE(outra.Mensagem.isEmpty());

    const QString chaveSaida = NovaChave();
    // The replayed exit reuses this exact payment list and key.
    const std::vector<TPagamentoSaida> pagamento{{FormaDinheiro(), "Dinheiro", 10.0}};
    const TResultadoSaida saida = TPatioService::Fechar(primeira.Id, pagamento, "", chaveSaida);
    ASSERT_TRUE(saida.Ok) << saida.Mensagem.toStdString();
    const TResultadoSaida saidaRepetida = TPatioService::Fechar(primeira.Id, pagamento, "", chaveSaida);
    ASSERT_TRUE(saidaRepetida.Ok) << saidaRepetida.Mensagem.toStdString();
    EXPECT_TRUE(saidaRepetida.Repetido);
    EXPECT_FALSE(saida.Repetido);
    EXPECT_EQ(saidaRepetida.Numero, saida.Numero);
    EXPECT_DOUBLE_EQ(saidaRepetida.Total, saida.Total);
    // 10 handed over minus the 7.50 total gives 2.50, and the replay reports the same change.
    EXPECT_DOUBLE_EQ(saidaRepetida.Troco, 2.50);

    const TResultadoPagamentos pagos = TPatioService::PagamentosTicket(primeira.Id);
    ASSERT_TRUE(pagos.Ok);
    // Only one payment row exists, so the replayed exit was not booked a second time.
    EXPECT_EQ(pagos.Pagamentos.size(), 1u);

    // A new key on a ticket that is already closed is refused rather than closing it twice.
    const TResultadoSaida outraSaida = TPatioService::Fechar(primeira.Id, pagamento, "", NovaChave());
    EXPECT_FALSE(outraSaida.Ok);
    EXPECT_FALSE(outraSaida.Mensagem.isEmpty());
}

TEST_F(PatioContraServidorReal, ComprovantesDeEntradaESaidaTrazemOQueOsModelosImprimem)
{
    const TResultadoEntrada e = Entrar("RVD4E56", NovaChave());
    ASSERT_TRUE(e.Ok) << e.Mensagem.toStdString();

    // An exit receipt is refused while the ticket is still open.
    const TResultadoImpressao saidaAntes = TPatioService::Impressao(e.Id, "saida", false);
    EXPECT_FALSE(saidaAntes.Ok);
    EXPECT_FALSE(saidaAntes.Mensagem.isEmpty());

    const TComprovante entrada = ComprovanteComposto(TPatioService::Impressao(e.Id, "entrada", false), "entrada_80");
    EXPECT_EQ(entrada.Tipo(), "entrada");
    EXPECT_EQ(entrada.Valor("TICKET_NUMERO"), e.Numero);
    EXPECT_EQ(entrada.Valor("TICKET_PLACA"), "RVD4E56");
    EXPECT_EQ(entrada.Valor("TICKET_MODELO"), "Gol");
    EXPECT_EQ(entrada.Valor("TICKET_COR"), "Prata");
    EXPECT_TRUE(HojeOuOntem(entrada.Valor("TICKET_ENTRADA_DATA")))
        << entrada.Valor("TICKET_ENTRADA_DATA").toStdString();
    EXPECT_FALSE(entrada.Valor("ESTABELECIMENTO_NOME").isEmpty());
    EXPECT_FALSE(entrada.Valor("TICKET_OPERADOR").isEmpty());
    EXPECT_EQ(entrada.Valor("LINHA_VIA"), "");

    const TComprovante copia = ComprovanteComposto(TPatioService::Impressao(e.Id, "entrada", true), "entrada_80");
    EXPECT_EQ(copia.Valor("LINHA_VIA"), "*** 2ª VIA ***");

    // Paying 50 leaves 42.50 change, which the exit receipt prints as "TROCO: R$ 42,50".
    const TResultadoSaida s = TPatioService::Fechar(e.Id, {{FormaDinheiro(), "Dinheiro", 50.0}}, "", NovaChave());
    ASSERT_TRUE(s.Ok) << s.Mensagem.toStdString();
    const TComprovante saida = ComprovanteComposto(TPatioService::Impressao(e.Id, "saida", false), "saida_80");
    EXPECT_EQ(saida.Tipo(), "saida");
    EXPECT_EQ(saida.Valor("TICKET_NUMERO"), e.Numero);
    EXPECT_EQ(saida.Valor("VALORES_TOTAL"), "R$ 7,50");
    EXPECT_EQ(saida.Valor("LINHA_TROCO"), "TROCO: R$ 42,50");
    EXPECT_TRUE(saida.Valor("ITENS_TEXTO").contains("R$ 7,50")) << saida.Valor("ITENS_TEXTO").toStdString();
    EXPECT_TRUE(saida.Valor("PAGAMENTOS_TEXTO").contains("Dinheiro"));
    EXPECT_TRUE(saida.Valor("PAGAMENTOS_TEXTO").contains("R$ 50,00")) << saida.Valor("PAGAMENTOS_TEXTO").toStdString();
    EXPECT_TRUE(HojeOuOntem(saida.Valor("TICKET_SAIDA_DATA"))) << saida.Valor("TICKET_SAIDA_DATA").toStdString();
    EXPECT_FALSE(saida.Valor("TICKET_PERMANENCIA").isEmpty());
}

TEST_F(PatioContraServidorReal, CaixaDoTurnoFechadoComFalta)
{
    const TResultadoCaixa nenhum = TCaixaService::Atual();
    ASSERT_TRUE(nenhum.Ok) << nenhum.Mensagem.toStdString();
    // No drawer may be open at the start. Because the server is shared across the suite, a drawer
    // left open by another test stops this one here.
    ASSERT_FALSE(nenhum.Caixa.Existe) << "outro teste deixou um caixa aberto";

    const QString chaveAbertura = NovaChave();
    const TResultadoCaixa aberto = TCaixaService::Abrir(50.0, chaveAbertura);
    ASSERT_TRUE(aberto.Ok) << aberto.Mensagem.toStdString();
    ASSERT_TRUE(aberto.Caixa.Existe);
    const int32_t caixa = aberto.Caixa.Id;
    EXPECT_DOUBLE_EQ(aberto.Caixa.Abertura, 50.0);
    EXPECT_FALSE(aberto.Caixa.AbertoPor.isEmpty());
    // Opening again with the same key returns the same drawer instead of a second one.
    const TResultadoCaixa aberturaRepetida = TCaixaService::Abrir(50.0, chaveAbertura);
    ASSERT_TRUE(aberturaRepetida.Ok) << aberturaRepetida.Mensagem.toStdString();
    EXPECT_EQ(aberturaRepetida.Caixa.Id, caixa);

    const TResultadoSaida s = EntrarESair("RVE5F67", 20.0);
    ASSERT_TRUE(s.Ok) << s.Mensagem.toStdString();
    EXPECT_DOUBLE_EQ(s.Troco, 12.50);

    const QString chaveSangria = NovaChave();
    // Two withdrawals with the same key both succeed. They are booked once, as the later total of
    // 20 rather than 40 shows.
    for (int vez = 0; vez < 2; ++vez) {
        const TResultadoCaixa r = TCaixaService::Movimentar(caixa, MovimentoSangria, 20.0, "Depósito", chaveSangria);
        ASSERT_TRUE(r.Ok) << r.Mensagem.toStdString();
    }
    const TResultadoCaixa suprido = TCaixaService::Movimentar(caixa, MovimentoSuprimento, 10.0, "Troco", NovaChave());
    ASSERT_TRUE(suprido.Ok) << suprido.Mensagem.toStdString();

    // 50 of float + 7,50 net of change + 10 supplied - 20 withdrawn (booked once).
    const TCaixaInfo agora = TCaixaService::Atual().Caixa;
    ASSERT_TRUE(agora.Existe);
    EXPECT_EQ(agora.Id, caixa);
    // Cash received counts the 7.50 total, not the 20 handed over.
    EXPECT_DOUBLE_EQ(agora.Entradas, PrecoMeiaHora);
    EXPECT_DOUBLE_EQ(agora.Sangrias, 20.0);
    EXPECT_DOUBLE_EQ(agora.Suprimentos, 10.0);
    EXPECT_DOUBLE_EQ(agora.EsperadoDinheiro, 47.50);
    ASSERT_EQ(agora.PorForma.size(), 1u);
    EXPECT_EQ(agora.PorForma[0].Forma, "Dinheiro");
    EXPECT_DOUBLE_EQ(agora.PorForma[0].Total, PrecoMeiaHora);
    // Movements in the same second have no order between them: compare the kinds as a set.
    std::vector<QString> tipos;
    for (const TCaixaMov& m : agora.Movimentos) {
        tipos.push_back(m.Tipo);
        EXPECT_TRUE(m.Quando.isValid());
    }
    std::sort(tipos.begin(), tipos.end());
    // Exactly three movements are expected: the ticket payment, one withdrawal despite the replay,
    // and one supply. The opening float is not among them.
    EXPECT_EQ(tipos, (std::vector<QString>{"entrada", MovimentoSangria, MovimentoSuprimento}));
    // The payment movement's description must name the plate it came from.
    const auto recebido = std::find_if(
        agora.Movimentos.begin(), agora.Movimentos.end(), [](const TCaixaMov& m) { return m.Tipo == "entrada"; });
    ASSERT_NE(recebido, agora.Movimentos.end());
    EXPECT_TRUE(recebido->Descricao.contains("RVE5F67")) << recebido->Descricao.toStdString();
    EXPECT_DOUBLE_EQ(recebido->Valor, PrecoMeiaHora);

    // 45 counted against 47.50 expected gives a difference of 45 − 47.50 = −2.50, a shortfall.
    const TResultadoCaixa fechado = TCaixaService::Fechar(caixa, 45.0, "Conferido", NovaChave());
    ASSERT_TRUE(fechado.Ok) << fechado.Mensagem.toStdString();
    EXPECT_DOUBLE_EQ(fechado.Caixa.Calculado, 47.50);
    EXPECT_DOUBLE_EQ(fechado.Caixa.Informado, 45.0);
    EXPECT_DOUBLE_EQ(fechado.Caixa.Diferenca, -2.50);
    EXPECT_EQ(fechado.Caixa.Observacao, "Conferido");
    EXPECT_FALSE(fechado.Caixa.FechadoPor.isEmpty());
    EXPECT_TRUE(fechado.Caixa.FechadoEm.isValid());
    EXPECT_FALSE(fechado.Imprimir.isEmpty());

    // After closing there is no current drawer, and the ticket's payment stays linked to the
    // closed drawer.
    EXPECT_FALSE(TCaixaService::Atual().Caixa.Existe);
    const TResultadoPagamentos pagos = TPatioService::PagamentosTicket(s.Id);
    ASSERT_EQ(pagos.Pagamentos.size(), 1u);
    EXPECT_EQ(pagos.Pagamentos[0].CaixaId, caixa);
    EXPECT_TRUE(pagos.Pagamentos[0].CaixaFechado);

    // The window runs from yesterday to today as ISO dates. Exactly one drawer is expected in it,
    // so this suite must open no other drawer.
    const TResultadoHistorico historico = TCaixaService::Historico(
        QDate::currentDate().addDays(-1).toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate));
    ASSERT_TRUE(historico.Ok) << historico.Mensagem.toStdString();
    ASSERT_EQ(historico.Lista.size(), 1u);
    EXPECT_EQ(historico.Lista[0].Id, caixa);
    EXPECT_DOUBLE_EQ(historico.Lista[0].Diferenca, -2.50);

    // Both flags false gives a printout without tickets or the second-copy line. Both flags true
    // adds the ticket number and the second-copy mark. Both use the same template.
    const TComprovante resumido = ComprovanteComposto(TCaixaService::Impressao(caixa, false, false), "fechamento_80");
    const TComprovante detalhado = ComprovanteComposto(TCaixaService::Impressao(caixa, true, true), "fechamento_80");
    for (const TComprovante* c : {&resumido, &detalhado}) {
        EXPECT_EQ(c->Tipo(), "fechamento");
        EXPECT_EQ(c->Valor("CAIXA_NUMERO"), QString::number(caixa));
        EXPECT_EQ(c->Valor("VALORES_ABERTURA"), "R$ 50,00");
        EXPECT_EQ(c->Valor("VALORES_ESPERADO"), "R$ 47,50");
        EXPECT_EQ(c->Valor("VALORES_INFORMADO"), "R$ 45,00");
        // A negative difference puts the minus sign before "R$".
        EXPECT_EQ(c->Valor("VALORES_DIFERENCA"), "-R$ 2,50");
        EXPECT_TRUE(c->Valor("MOVIMENTOS_TEXTO").contains("Depósito"));
        EXPECT_TRUE(c->Valor("FORMAS_TEXTO").contains("Dinheiro"));
    }
    EXPECT_EQ(resumido.Valor("TICKETS_TEXTO"), "");
    EXPECT_EQ(resumido.Valor("LINHA_VIA"), "");
    EXPECT_TRUE(detalhado.Valor("TICKETS_TEXTO").contains(s.Numero)) << detalhado.Valor("TICKETS_TEXTO").toStdString();
    EXPECT_EQ(detalhado.Valor("LINHA_VIA"), "*** 2ª VIA ***");
}

} // namespace
