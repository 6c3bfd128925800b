/*
 * Reads and writes the administrator's payment methods. LerForma maps one JSON object into
 * TFormaCad and serves both the list and the save reply. Listar and Tipos keep only the object
 * elements of the reply's array and treat a missing array as an empty success. Salvar picks POST
 * or PUT from the Id. TiposFormaPadrao is a fixed list built once on first use and returned by
 * reference for the rest of the run.
 */
#include "Rvx.Svc.FormaPagamento.h"

#include <string>

#include "Rvx.Http.h"
#include "Rvx.Json.h"
#include "Rvx.Svc.Resposta.h"

namespace {

TFormaCad LerForma(const TJson& o)
{
    TFormaCad f;
    f.Id = JsonInteiro(o, "id");
    f.Nome = LerTexto(o, "nome");
    f.Tipo = LerTexto(o, "tipo");
    f.Agrupa = JsonBooleano(o, "agrupa");
    f.PermiteTroco = JsonBooleano(o, "permite_troco");
    f.Ordem = JsonInteiro(o, "ordem");
    f.Ativo = JsonBooleano(o, "ativo");
    return f;
}

} // namespace

const std::vector<TTipoForma>& TiposFormaPadrao()
{
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // and the reference stays valid afterwards.
    static const std::vector<TTipoForma> tipos = {
        {QStringLiteral("dinheiro"), QStringLiteral("Dinheiro")},
        {QStringLiteral("pix"), QStringLiteral("PIX")},
        {QStringLiteral("debito"), QStringLiteral("Cartão de débito")},
        {QStringLiteral("credito"), QStringLiteral("Cartão de crédito")},
        {QStringLiteral("outros"), QStringLiteral("Outros")},
    };
    return tipos;
}

TResultadoFormasCad TFormaPagamentoService::Listar(bool incluirInativas)
{
    // With incluirInativas the query "todas=1" asks for the deactivated methods too.
    const TApiResposta resposta = TApi::Get(incluirInativas ? "/formas-pagamento?todas=1" : "/formas-pagamento");
    TResultadoFormasCad r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    // A reply without an array lists nothing, as the kinds do.
    r.Ok = true;
    if (const TJson* lista = resposta.Lista())
        for (const TJson& elemento : *lista)
            if (elemento.is_object())
                r.Lista.push_back(LerForma(elemento));
    return r;
}

TResultadoTiposForma TFormaPagamentoService::Tipos()
{
    const TApiResposta resposta = TApi::Get("/formas-pagamento/tipos");
    TResultadoTiposForma r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    r.Ok = true;
    // As in Listar, a reply without an array is still Ok with no kinds; non-object entries are
    // skipped.
    if (const TJson* lista = resposta.Lista())
        for (const TJson& elemento : *lista)
            if (elemento.is_object())
                r.Tipos.push_back({LerTexto(elemento, "tipo"), LerTexto(elemento, "nome")});
    return r;
}

TResultadoFormaCad TFormaPagamentoService::Salvar(const TFormaCad& forma)
{
    TJson corpo = TJson::object();
    corpo["nome"] = forma.Nome.toStdString();
    corpo["tipo"] = forma.Tipo.toStdString();
    corpo["agrupa"] = forma.Agrupa;
    corpo["permite_troco"] = forma.PermiteTroco;
    corpo["ordem"] = forma.Ordem;
    corpo["ativo"] = forma.Ativo;
    // Id 0 or less creates by POST; Id 12 changes by PUT to "/formas-pagamento/12". The body is
    // the same either way and never carries the Id.
    const TApiResposta resposta = forma.Id <= 0 ? TApi::Post("/formas-pagamento", corpo)
                                                : TApi::Put("/formas-pagamento/" + std::to_string(forma.Id), corpo);
    TResultadoFormaCad r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    r.Ok = true;
    // Without data in the reply, Forma keeps its defaults, Id 0 included, though Ok is true.
    if (const TJson* dados = resposta.Dados())
        r.Forma = LerForma(*dados);
    return r;
}
