/*
 * Turns the yard endpoints into the plain records declared in the header. Each public method
 * builds a route and, if needed, a JSON body, makes one blocking call through TApi, and returns
 * early with a message when Falhou reports a failed exchange. It then copies the reply's fields
 * into the record and sets Ok last, so no path can return Ok true with a half-read record. Listar
 * and Buscar try the fast reader LerPatioDireto on the raw body first and use the general JSON
 * reader only when that declines. Array replies share DecodificarLista, and ticket routes share
 * RotaTicket.
 */
#include "Rvx.Svc.Patio.h"

#include <QUrl>
#include <cmath>
#include <string>

#include "Rvx.Format.h"
#include "Rvx.Async.h"
#include "Rvx.Http.h"
#include "Rvx.Svc.PatioLeitura.h"
#include "Rvx.Svc.Resposta.h"
#include "Rvx.Json.h"

namespace {

// The server keeps money in centavos; never send it a fraction of one.
double EmCentavos(double valor)
{
    // Rounds half away from zero at two decimals. For example, 10.006 gives 1000.6, which rounds
    // to 1001 and returns 10.01. Applied to every amount sent in Fechar and AjustarValor.
    return std::round(valor * 100.0) / 100.0;
}

std::string RotaTicket(int32_t id, const std::string& resto = "")
{
    // RotaTicket(7, "/fechar") gives "/patio/7/fechar". Without resto it is the ticket itself.
    return "/patio/" + std::to_string(id) + resto;
}

// Blanks and control characters off both ends, then percent-encoded for a path or query.
std::string ParaUrl(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // Any code unit at or below U+0020 counts as blank, so spaces, tabs, newlines and NUL are all
    // trimmed. Leading and trailing only; inner blanks stay.
    while (inicio < fim && texto[inicio].unicode() <= ' ')
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= ' ')
        --fim;
    // Percent-encoding also escapes "/", "?" and "&". That keeps a term such as "ABC/1" inside one
    // path segment or query value instead of adding a segment or parameter.
    return QUrl::toPercentEncoding(texto.mid(inicio, fim - inicio)).toStdString();
}

// The reply of an operation whose data must be an array: the object elements
// are read in order, the others skipped; anything else is a failure.
template <class Registro, class Item>
Registro DecodificarLista(const TApiResposta& resposta, std::vector<Item> Registro::*itens, Item (*ler)(const TJson&),
    const char* textoFormato, const char* textoFalha)
{
    Registro registro;
    // Falhou fills the message for a failed exchange. The record then leaves with Ok false and an
    // empty list.
    if (Falhou(registro, resposta, textoFalha))
        return registro;
    const TJson* lista = resposta.Lista();
    // A successful reply whose data is not an array is also a failure, but with the format text,
    // not the failure text.
    if (!lista) {
        registro.Mensagem = QString::fromUtf8(textoFormato);
        return registro;
    }
    // The pointer to member picks which vector of the record is filled, so one template serves the
    // yard, payment methods, closed tickets and payments.
    std::vector<Item>& destino = registro.*itens;
    destino.reserve(lista->size());
    // Non-object elements are dropped silently. [obj, 3, obj] yields two items and Ok true.
    for (const TJson& elemento : *lista)
        if (elemento.is_object())
            destino.push_back(ler(elemento));
    registro.Ok = true;
    return registro;
}

// General reader for one yard entry, used when LerPatioDireto gives up. It reads the same keys as
// that fast reader.
TTicketResumo LerResumo(const TJson& o)
{
    TTicketResumo t;
    t.Id = JsonInteiro(o, "id");
    t.Numero = LerTexto(&o, "numero");
    t.Placa = LerTexto(&o, "placa");
    t.Modelo = LerTexto(&o, "modelo");
    t.Cor = LerTexto(&o, "cor");
    t.Situacao = LerTexto(&o, "status");
    t.Mensalista = JsonBooleano(o, "is_mensalista");
    // Only the exact text of TipoTicketServico marks a service-only ticket. A missing or different
    // tipo_ticket leaves it false.
    t.SoServico = JsonTexto(o, "tipo_ticket") == TipoTicketServico;
    t.Entrada = LerDataHora(&o, "entrada");
    return t;
}

TFormaPagamento LerForma(const TJson& o)
{
    TFormaPagamento f;
    f.Id = JsonInteiro(o, "id");
    f.Nome = LerTexto(&o, "nome");
    f.Tipo = LerTexto(&o, "tipo");
    f.PermiteTroco = JsonBooleano(o, "permite_troco");
    return f;
}

TPagamentoTicket LerPagamento(const TJson& o)
{
    TPagamentoTicket p;
    p.Id = JsonInteiro(o, "id");
    p.FormaId = JsonInteiro(o, "forma_pagamento_id");
    p.Forma = LerTexto(&o, "forma");
    p.Valor = JsonNumero(o, "valor");
    p.PixIntegrado = JsonBooleano(o, "pix_integrado");
    p.CaixaId = JsonInteiro(o, "caixa_id");
    p.CaixaFechado = JsonBooleano(o, "caixa_fechado");
    return p;
}

TTicketFechado LerFechado(const TJson& o)
{
    TTicketFechado t;
    t.Id = JsonInteiro(o, "id");
    t.Numero = LerTexto(&o, "numero");
    t.Placa = LerTexto(&o, "placa");
    t.Modelo = LerTexto(&o, "modelo");
    t.Cor = LerTexto(&o, "cor");
    t.Mensalista = JsonBooleano(o, "is_mensalista");
    t.Cortesia = JsonBooleano(o, "is_cortesia");
    t.Entrada = LerDataHora(&o, "entrada");
    t.Saida = LerDataHora(&o, "saida");
    t.Total = JsonNumero(o, "valor_total");
    t.Formas = LerTexto(&o, "formas");
    return t;
}

// An element of a suggestion list as text: strings as they are, numbers and
// Booleans as written, anything else empty.
QString TextoDoElemento(const TJson& elemento)
{
    if (elemento.is_string())
        return QString::fromStdString(elemento.get<std::string>());
    // dump() writes numbers and Booleans in JSON form, so 2020 becomes "2020" and true becomes
    // "true". Arrays, objects and null become empty strings but still take a slot in the list.
    if (elemento.is_number() || elemento.is_boolean())
        return QString::fromStdString(elemento.dump());
    return {};
}

QStringList Sugestoes(const std::string& rota)
{
    QStringList textos;
    const TApiResposta resposta = TApi::Get(rota);
    // Any failure, whether connection, status or a non-array, yields an empty list without a
    // message. This is what lets CatalogoVeiculo treat suggestions as optional.
    const TJson* lista = resposta.Sucesso() ? resposta.Lista() : nullptr;
    if (!lista)
        return textos;
    textos.reserve(static_cast<qsizetype>(lista->size()));
    for (const TJson& elemento : *lista)
        textos.append(TextoDoElemento(elemento));
    return textos;
}

} // namespace

QString TPatioService::LinhaTrecho(const QString& descricao, double valor)
{
    // leftJustified does not truncate by default. A 50-character description pushes the amount
    // right instead of being cut. "Diária" with 25.0 gives the text padded to 44, one blank, then
    // the formatted money padded on the left to 10.
    return descricao.leftJustified(44, QLatin1Char(' ')) + QLatin1Char(' ')
        + FormatarMoeda(valor).rightJustified(10, QLatin1Char(' '));
}

TResultadoPatio TPatioService::LerPatio(TApiResposta resposta)
{
    TResultadoPatio r;
    std::optional<std::vector<TTicketResumo>> direto;
    // The fast reader runs only on a connected 2xx reply, using the body as it arrived.
    if (resposta.Conectou && resposta.Status >= 200 && resposta.Status <= 299)
        direto = LerPatioDireto(resposta.Corpo);
    if (direto) {
        r.Itens = std::move(*direto);
        r.Ok = true;
    } else {
        // Interpretar is called only when the fast path declined. Without it the general path
        // would have no parsed data for Falhou and Lista to inspect. An unconnected reply skips
        // it, and Falhou reports the connection failure.
        if (resposta.Conectou)
            resposta.Interpretar();
        r = DecodificarLista(resposta, &TResultadoPatio::Itens, &LerResumo,
            "O servidor devolveu o pátio em formato inesperado.", "Não foi possível carregar o pátio.");
    }
    // Set after both paths, so the duration is reported even when r carries a failure.
    r.Ms = resposta.Milissegundos;
    return r;
}

TResultadoPatio TPatioService::Listar()
{
    // GetSemInterpretar leaves the body unparsed so LerPatio can hand it to LerPatioDireto first.
    return LerPatio(TApi::GetSemInterpretar("/patio"));
}

TResultadoPatio TPatioService::Buscar(const QString& termo)
{
    return LerPatio(TApi::GetSemInterpretar("/patio/buscar?q=" + ParaUrl(termo)));
}

TTicketDetalhe TPatioService::Detalhe(int32_t id)
{
    TTicketDetalhe d;
    const TApiResposta resposta = TApi::Get(RotaTicket(id));
    if (Falhou(d, resposta, "Não foi possível carregar o ticket."))
        return d;
    const TJson* dados = resposta.Dados();
    const TJson* ticket = JsonFilho(dados, "ticket");
    // A ticket without a positive id is treated as malformed, even though the exchange itself
    // succeeded.
    if (JsonInteiro(ticket, "id") <= 0) {
        d.Mensagem = QString::fromUtf8("O servidor devolveu o ticket em formato inesperado.");
        return d;
    }
    d.Id = JsonInteiro(ticket, "id");
    d.Numero = LerTexto(ticket, "numero");
    d.Placa = LerTexto(ticket, "placa");
    d.Modelo = LerTexto(ticket, "modelo");
    d.Cor = LerTexto(ticket, "cor");
    d.Situacao = LerTexto(ticket, "status");
    d.Documento = LerTexto(ticket, "cpf_cliente");
    d.Mensalista = JsonBooleano(ticket, "is_mensalista");
    d.Cortesia = JsonBooleano(ticket, "is_cortesia");
    d.Entrada = LerDataHora(ticket, "entrada");

    const TJson* calculo = JsonFilho(dados, "calculo");
    d.PermanenciaTexto = LerTexto(JsonFilho(calculo, "permanencia"), "texto");
    d.TarifaDia = LerTexto(JsonFilho(calculo, "tarifa_aplicada"), "nome_dia");
    // A missing or non-array "trechos" leaves Trechos empty. Non-object segments are skipped, and
    // each object becomes one LinhaTrecho line.
    if (calculo && calculo->contains("trechos") && (*calculo)["trechos"].is_array())
        for (const TJson& trecho : (*calculo)["trechos"])
            if (trecho.is_object())
                d.Trechos.append(LinhaTrecho(LerTexto(&trecho, "descricao"), JsonNumero(trecho, "valor")));
    d.ValorEstadia = JsonNumero(calculo, "valor_estacionamento");
    d.Desconto = JsonNumero(calculo, "desconto");
    d.Produtos = JsonNumero(calculo, "valor_produtos");
    d.Servicos = JsonNumero(calculo, "valor_servicos");
    d.Total = JsonNumero(calculo, "valor_total");
    d.Ok = true;
    return d;
}

TConsultaPlaca TPatioService::ConsultarPlaca(const QString& placa)
{
    TConsultaPlaca c;
    const TApiResposta resposta = TApi::Get("/placas/" + ParaUrl(placa));
    if (Falhou(c, resposta, "Não foi possível consultar a placa."))
        return c;
    const TJson* dados = resposta.Dados();
    c.Origem = LerTexto(dados, "origem");
    c.Marca = LerTexto(dados, "marca");
    c.Modelo = LerTexto(dados, "modelo");
    c.Cor = LerTexto(dados, "cor");
    const TJson* patio = JsonFilho(dados, "ja_no_patio");
    // The mere presence of a "ja_no_patio" child is the flag. Its "numero" is the open ticket to
    // show.
    c.JaNoPatio = patio != nullptr;
    c.TicketAberto = LerTexto(patio, "numero");
    const TJson* mensalista = JsonFilho(dados, "mensalista");
    // Likewise, a "mensalista" child marks the plate as a monthly customer's. The nested
    // "outro_no_patio" gives the other car of that customer already inside.
    c.Mensalista = mensalista != nullptr;
    c.MensalistaNome = LerTexto(mensalista, "nome");
    c.MensalistaEmDia = JsonBooleano(mensalista, "em_dia");
    c.MensalistaDataFim = LerTexto(mensalista, "data_fim");
    c.MensalistaLimite = JsonInteiro(mensalista, "limite_veiculos");
    const TJson* outro = JsonFilho(mensalista, "outro_no_patio");
    c.MensalistaOutroTicket = LerTexto(outro, "numero");
    c.MensalistaOutroPlaca = LerTexto(outro, "placa");
    c.MensalistaDentro = JsonInteiro(outro, "dentro");
    c.Ok = true;
    return c;
}

TCatalogoVeiculo TPatioService::CatalogoVeiculo()
{
    TCatalogoVeiculo catalogo;
    // Two independent requests. A failure in one leaves only that list empty.
    catalogo.Modelos = Sugestoes("/modelos");
    catalogo.Cores = Sugestoes("/cores");
    return catalogo;
}

TResultadoEntrada TPatioService::Entrar(const QString& placa, const QString& marca, const QString& modelo,
    const QString& cor, const QString& chave, bool soServico)
{
    TJson corpo = TJson::object();
    corpo["placa"] = placa.toStdString();
    corpo["marca"] = marca.toStdString();
    corpo["modelo"] = modelo.toStdString();
    corpo["cor"] = cor.toStdString();
    // The field is sent only for a service ticket. An ordinary entry omits it and lets the server
    // choose the kind.
    if (soServico)
        corpo["tipo_ticket"] = TipoTicketServico;

    TResultadoEntrada e;
    // chave travels with the request so that repeating the same entry after a lost reply is not
    // booked twice.
    const TApiResposta resposta = TApi::Post("/patio", corpo, true, 0, chave.toStdString());
    if (Falhou(e, resposta, "Não foi possível registrar a entrada."))
        return e;
    const TJson* ticket = JsonFilho(resposta.Dados(), "ticket");
    const QString numero = LerTexto(ticket, "numero");
    // A success without a ticket number is reported as a failure. The entry may still exist on the
    // server, hence the advice to check the yard.
    if (numero.isEmpty()) {
        e.Mensagem = QString::fromUtf8("O servidor não devolveu o número do ticket. Confira o pátio.");
        return e;
    }
    e.Id = JsonInteiro(ticket, "id");
    e.Numero = numero;
    // Status exactly 200 marks a replay of an entry already made under this key. Any other success
    // status, such as 201, leaves it false.
    e.Repetido = resposta.Status == 200;
    e.Imprimir = LerTexto(resposta.Dados(), "imprimir");
    e.Ok = true;
    return e;
}

TResultadoFormas TPatioService::FormasPagamento()
{
    return DecodificarLista(TApi::Get("/formas-pagamento"), &TResultadoFormas::Formas, &LerForma,
        "O servidor devolveu as formas de pagamento em formato inesperado.",
        "Não foi possível carregar as formas de pagamento.");
}

TResultadoSaida TPatioService::Fechar(
    int32_t id, const std::vector<TPagamentoSaida>& pagamentos, const QString& cpf, const QString& chave)
{
    TJson linhas = TJson::array();
    // Every payment line is rounded to centavos before it is sent. FormaId goes as given, and
    // Forma is not sent.
    for (const TPagamentoSaida& p : pagamentos) {
        TJson item = TJson::object();
        item["forma_pagamento_id"] = p.FormaId;
        item["valor"] = EmCentavos(p.Valor);
        linhas.push_back(std::move(item));
    }
    TJson corpo = TJson::object();
    corpo["pagamentos"] = std::move(linhas);
    if (!cpf.isEmpty())
        corpo["cpf"] = cpf.toStdString();

    TResultadoSaida s;
    const TApiResposta resposta = TApi::Post(RotaTicket(id, "/fechar"), corpo, true, 0, chave.toStdString());
    if (Falhou(s, resposta, "Não foi possível registrar a saída."))
        return s;
    const TJson* dados = resposta.Dados();
    const TJson* ticket = JsonFilho(dados, "ticket");
    s.Id = JsonInteiro(ticket, "id");
    s.Numero = LerTexto(ticket, "numero");
    s.Total = JsonNumero(JsonFilho(dados, "calculo"), "valor_total");
    s.Troco = JsonNumero(dados, "troco");
    // Unlike Entrar, a repeated closing is read from the reply's "repetido" flag, not from the
    // status.
    s.Repetido = JsonBooleano(dados, "repetido");
    s.Imprimir = LerTexto(dados, "imprimir");
    s.Ok = true;
    return s;
}

TResultadoImpressao TPatioService::Impressao(int32_t id, const QString& tipo, bool reimpressao)
{
    std::string rota = RotaTicket(id, "/impressao?tipo=" + tipo.toStdString());
    // The reimpression flag is added to the query only when requested. Its absence means a first
    // print.
    if (reimpressao)
        rota += "&reimpressao=1";
    TResultadoImpressao i;
    const TApiResposta resposta = TApi::Get(rota);
    if (Falhou(i, resposta, "Não foi possível obter os dados do comprovante."))
        return i;
    const TJson* dados = resposta.Dados();
    // A success without a data object is a format failure, so Dados is never left empty with Ok
    // true.
    if (!dados) {
        i.Mensagem = QString::fromUtf8("O servidor devolveu os dados do comprovante em formato inesperado.");
        return i;
    }
    i.Dados = *dados;
    // The same object is kept twice: parsed in Dados, and as ASCII-only JSON text in DadosJson.
    i.DadosJson = QString::fromStdString(JsonAscii(*dados));
    i.Ok = true;
    return i;
}

TResultadoFechados TPatioService::Fechados(const QDate& de, const QDate& ate)
{
    // Both ends go as ISO calendar dates in the query string.
    const std::string rota = "/patio/fechados?de=" + de.toString(QStringLiteral("yyyy-MM-dd")).toStdString()
        + "&ate=" + ate.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    return DecodificarLista(TApi::Get(rota), &TResultadoFechados::Itens, &LerFechado,
        "O servidor devolveu os tickets em formato inesperado.", "Não foi possível carregar os tickets fechados.");
}

TResultadoPagamentos TPatioService::PagamentosTicket(int32_t id)
{
    return DecodificarLista(TApi::Get(RotaTicket(id, "/pagamentos")), &TResultadoPagamentos::Pagamentos, &LerPagamento,
        "O servidor devolveu os pagamentos em formato inesperado.",
        "Não foi possível carregar os pagamentos do ticket.");
}

TResultadoPagamentos TPatioService::TrocarForma(
    int32_t id, int32_t pagamentoId, int32_t formaId, const QString& observacao)
{
    TJson corpo = TJson::object();
    corpo["forma_pagamento_id"] = formaId;
    corpo["observacao"] = observacao.toStdString();
    const std::string rota = RotaTicket(id, "/pagamentos/" + std::to_string(pagamentoId) + "/forma");
    // The PUT reply is the ticket's updated payment list, decoded exactly as PagamentosTicket
    // does.
    return DecodificarLista(TApi::Put(rota, corpo), &TResultadoPagamentos::Pagamentos, &LerPagamento,
        "O servidor devolveu os pagamentos em formato inesperado.", "Não foi possível trocar a forma de pagamento.");
}

TResultadoAjuste TPatioService::AjustarValor(
    int32_t id, double valor, const QString& motivo, const QString& observacao, int32_t formaId)
{
    TJson corpo = TJson::object();
    corpo["valor"] = EmCentavos(valor);
    corpo["motivo"] = motivo.toStdString();
    corpo["observacao"] = observacao.toStdString();
    // A zero or negative formaId leaves the key out, so the payment method stays as it was.
    if (formaId > 0)
        corpo["forma_pagamento_id"] = formaId;

    TResultadoAjuste a;
    const TApiResposta resposta = TApi::Put(RotaTicket(id, "/valor"), corpo);
    if (Falhou(a, resposta, "Não foi possível alterar o valor."))
        return a;
    a.Total = JsonNumero(JsonFilho(resposta.Dados(), "calculo"), "valor_total");
    a.Ok = true;
    return a;
}

TResultadoBase TPatioService::Cancelar(int32_t id, const QString& motivo, const QString& observacao)
{
    TJson corpo = TJson::object();
    corpo["motivo"] = motivo.toStdString();
    corpo["observacao"] = observacao.toStdString();
    TResultadoBase c;
    // Nothing from the reply is read. Ok only says the cancellation was accepted.
    if (!Falhou(c, TApi::Post(RotaTicket(id, "/cancelar"), corpo), "Não foi possível cancelar o ticket."))
        c.Ok = true;
    return c;
}

TResultadoDocumento TPatioService::AlterarDocumento(int32_t id, const QString& documento)
{
    TJson corpo = TJson::object();
    corpo["documento"] = documento.toStdString();

    TResultadoDocumento d;
    const TApiResposta resposta = TApi::Put(RotaTicket(id, "/documento"), corpo);
    if (Falhou(d, resposta, "Não foi possível alterar o documento."))
        return d;
    // The document comes back from the server's "cpf_cliente", so the caller sees what was stored.
    // That is empty after a removal.
    d.Documento = LerTexto(resposta.Dados(), "cpf_cliente");
    d.Ok = true;
    return d;
}
