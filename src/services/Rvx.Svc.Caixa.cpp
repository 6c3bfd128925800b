/*
 * Client of the cash-drawer routes. Each call builds a path under "/caixa", sends one request and
 * maps the reply through LerCaixa. LerCaixa reads the drawer, its summary, the totals per payment
 * method and its movements. The three money writes go through EscreverDinheiro, which hands the
 * caller's idempotency key to TApi::Post. Atual, Abrir, Movimentar, Fechar and Detalhe share
 * LerResultadoCaixa. Historico reads a list of drawers, and Impressao keeps the reply's raw data
 * for printing.
 */
#include "Rvx.Svc.Caixa.h"

#include <QUrl>
#include <string>

#include "Rvx.Format.h"
#include "Rvx.Async.h"
#include "Rvx.Http.h"
#include "Rvx.Svc.Resposta.h"
#include "Rvx.Json.h"

namespace {

const char* const MsgFalhaCaixa = "Não foi possível concluir a operação do caixa.";

// Example: id 7 with "/fechar" gives "/caixa/7/fechar", and with no rest it gives "/caixa/7".
std::string RotaCaixa(int32_t id, const std::string& resto = "")
{
    return "/caixa/" + std::to_string(id) + resto;
}

// Anything typed by a person is encoded before it becomes part of a path or query.
std::string ParaUrl(const QString& texto)
{
    // Percent-encoding turns, for example, a space into "%20" and "&" into "%26", so typed text
    // cannot split the path or the query.
    return QUrl::toPercentEncoding(texto).toStdString();
}

// Every element of an array member that is an object is read; other elements leave
// an empty entry, so the list keeps the server's positions.
template <class Item> std::vector<Item> LerLista(const TJson* obj, const char* chave, Item (*ler)(const TJson&))
{
    std::vector<Item> itens;
    if (!obj || !obj->is_object())
        return itens;
    const auto membro = obj->find(chave);
    if (membro == obj->end() || !membro->is_array())
        return itens;
    for (const TJson& elemento : *membro)
        itens.push_back(elemento.is_object() ? ler(elemento) : Item{});
    return itens;
}

TCaixaForma LerForma(const TJson& o)
{
    TCaixaForma f;
    f.Forma = LerTexto(&o, "forma");
    f.Total = JsonNumero(o, "total");
    return f;
}

TCaixaMov LerMovimento(const TJson& o)
{
    TCaixaMov m;
    m.Id = JsonInteiro(o, "id");
    m.Tipo = LerTexto(&o, "tipo");
    m.Descricao = LerTexto(&o, "descricao");
    m.Valor = JsonNumero(o, "valor");
    m.Quando = LerDataHora(&o, "criado_em");
    return m;
}

TCaixaInfo LerCaixa(const TJson& o)
{
    TCaixaInfo c;
    // Any object read as a drawer counts as existing; Existe stays false only when no data came.
    c.Existe = true;
    c.Id = JsonInteiro(o, "id");
    c.Status = LerTexto(&o, "status");
    c.AbertoPor = LerTexto(&o, "aberto_por");
    c.AbertoEm = LerDataHora(&o, "aberto_em");
    c.Abertura = JsonNumero(o, "valor_abertura");
    // When "resumo" is absent, LerLista receives a null pointer and returns no per-method totals.
    const TJson* resumo = JsonFilho(o, "resumo");
    c.Entradas = JsonNumero(resumo, "entradas");
    c.Suprimentos = JsonNumero(resumo, "suprimentos");
    c.Sangrias = JsonNumero(resumo, "sangrias");
    c.Saidas = JsonNumero(resumo, "saidas");
    c.EsperadoDinheiro = JsonNumero(resumo, "esperado_dinheiro");
    c.PorForma = LerLista(resumo, "por_forma", &LerForma);
    c.Movimentos = LerLista(&o, "movimentos", &LerMovimento);
    c.Informado = JsonNumero(o, "valor_informado");
    c.Calculado = JsonNumero(o, "valor_calculado");
    c.Diferenca = JsonNumero(o, "diferenca");
    c.FechadoPor = LerTexto(&o, "fechado_por");
    c.FechadoEm = LerDataHora(&o, "fechado_em");
    c.Observacao = LerTexto(&o, "observacao");
    return c;
}

TApiResposta EscreverDinheiro(const std::string& rota, const TJson& corpo, const QString& chave)
{
    // A timeout of 0 is passed along with the key, which Post receives as a plain string.
    return TApi::Post(rota, corpo, true, 0, chave.toStdString());
}

// A drawer reply: a null or absent "data" is a success without a drawer.
TResultadoCaixa LerResultadoCaixa(const TApiResposta& resposta)
{
    TResultadoCaixa r;
    if (Falhou(r, resposta, MsgFalhaCaixa))
        return r;
    // Ok is set before the data is read, so a success with null data is a success with no drawer.
    r.Ok = true;
    if (const TJson* dados = resposta.Dados()) {
        r.Caixa = LerCaixa(*dados);
        r.Imprimir = LerTexto(dados, "imprimir");
    }
    return r;
}

} // namespace

TResultadoCaixa TCaixaService::Atual()
{
    return LerResultadoCaixa(TApi::Get("/caixa/atual"));
}

TResultadoCaixa TCaixaService::Abrir(double valor, const QString& chave)
{
    TJson corpo = TJson::object();
    corpo["valor_abertura"] = valor;
    return LerResultadoCaixa(EscreverDinheiro("/caixa/abrir", corpo, chave));
}

TResultadoCaixa TCaixaService::Movimentar(
    int32_t id, const QString& tipo, double valor, const QString& descricao, const QString& chave)
{
    TJson corpo = TJson::object();
    corpo["valor"] = valor;
    corpo["descricao"] = descricao.toStdString();
    // The type becomes a path segment: "sangria" on drawer 7 gives "/caixa/7/sangria".
    return LerResultadoCaixa(EscreverDinheiro(RotaCaixa(id, "/" + ParaUrl(tipo)), corpo, chave));
}

TResultadoCaixa TCaixaService::Fechar(int32_t id, double informado, const QString& observacao, const QString& chave)
{
    TJson corpo = TJson::object();
    corpo["valor_informado"] = informado;
    corpo["observacao"] = observacao.toStdString();
    return LerResultadoCaixa(EscreverDinheiro(RotaCaixa(id, "/fechar"), corpo, chave));
}

TResultadoHistorico TCaixaService::Historico(const QString& deIso, const QString& ateIso)
{
    std::string rota = "/caixa";
    // If either date is empty, no filter is sent and the list is whatever the server returns
    // without one.
    if (!deIso.isEmpty() && !ateIso.isEmpty())
        rota += "?data_inicio=" + ParaUrl(deIso) + "&data_fim=" + ParaUrl(ateIso);
    const TApiResposta resposta = TApi::Get(rota);
    TResultadoHistorico r;
    if (Falhou(r, resposta, "Não foi possível carregar o histórico de caixas."))
        return r;
    r.Ok = true;
    if (const TJson* lista = resposta.Lista())
        for (const TJson& elemento : *lista)
            if (elemento.is_object())
                r.Lista.push_back(LerCaixa(elemento));
    return r;
}

TResultadoCaixa TCaixaService::Detalhe(int32_t id)
{
    return LerResultadoCaixa(TApi::Get(RotaCaixa(id)));
}

TResultadoImpressao TCaixaService::Impressao(int32_t id, bool reimpressao, bool detalhado)
{
    std::string rota = RotaCaixa(id, "/impressao");
    if (reimpressao)
        rota += "?reimpressao=1";
    if (detalhado)
        rota += reimpressao ? "&detalhado=1" : "?detalhado=1";
    const TApiResposta resposta = TApi::Get(rota);
    TResultadoImpressao r;
    if (Falhou(r, resposta, "Não foi possível obter os dados do fechamento."))
        return r;
    const TJson* dados = resposta.Dados();
    // Unlike the drawer calls, a success without data is a failure here, because the receipt is
    // built from that data.
    if (!dados) {
        r.Mensagem = QString::fromUtf8("O servidor devolveu os dados do fechamento em formato inesperado.");
        return r;
    }
    r.Dados = *dados;
    // Both the parsed data and its text form from JsonAscii are kept in the result.
    r.DadosJson = QString::fromStdString(JsonAscii(*dados));
    r.Ok = true;
    return r;
}
