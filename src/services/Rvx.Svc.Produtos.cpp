/*
 * Calls the product and ticket-item routes and maps each reply into the records of the header.
 * Listar and Salvar send one request each and read products with LerProduto. The three item calls
 * all end in LerItens, which reads the item array and the ticket's two totals from the same "data"
 * object. Every call lets Falhou fill the record's base when the reply was not a success. The two
 * formatting functions turn numbers into text with the decimal comma.
 */
#include "Rvx.Svc.Produtos.h"

#include <string>

#include "Rvx.Http.h"
#include "Rvx.Json.h"
#include "Rvx.Svc.Resposta.h"

namespace {

// Shown only when a failed reply carries no message of its own (see FalhaDe).
const char* const MsgFalha = "Não foi possível concluir. Tente de novo.";

TProduto LerProduto(const TJson& o)
{
    TProduto p;
    p.Id = JsonInteiro(o, "id");
    p.Descricao = LerTexto(o, "descricao");
    // A missing "tipo" falls back to the sale kind, the same as TProduto's own default.
    p.Tipo = QString::fromStdString(JsonTexto(o, "tipo", TipoProdutoVenda));
    p.Preco = JsonNumero(o, "preco");
    p.Estoque = JsonNumero(o, "estoque");
    p.EstoqueMin = JsonNumero(o, "estoque_minimo");
    p.ControlaEstoque = JsonBooleano(o, "controla_estoque");
    p.ValorVariavel = JsonBooleano(o, "valor_variavel");
    p.Ativo = JsonBooleano(o, "ativo");
    return p;
}

TItemTicket LerItem(const TJson& o)
{
    TItemTicket i;
    i.Id = JsonInteiro(o, "id");
    i.ProdutoId = JsonInteiro(o, "produto_id");
    i.Tipo = LerTexto(o, "tipo");
    i.Descricao = LerTexto(o, "descricao");
    i.Quantidade = JsonNumero(o, "quantidade");
    i.ValorUnit = JsonNumero(o, "valor_unitario");
    i.ValorTotal = JsonNumero(o, "valor_total");
    return i;
}

// Shared by Itens, AdicionarItem and RemoverItem, so every item operation gives back the full item
// list and the ticket's totals after it.
TResultadoItens LerItens(const TApiResposta& resposta)
{
    TResultadoItens r;
    if (Falhou(r, resposta, MsgFalha))
        return r;
    // Ok is set before the data is read: a success whose data has no "itens" array still counts,
    // with an empty list.
    r.Ok = true;
    const TJson* dados = resposta.Dados();
    r.TotalProdutos = JsonNumero(dados, "valor_produtos");
    r.TotalServicos = JsonNumero(dados, "valor_servicos");
    if (dados && dados->is_object()) {
        const auto itens = dados->find("itens");
        // Elements that are not objects are skipped instead of failing the whole reply.
        if (itens != dados->end() && itens->is_array())
            for (const TJson& elemento : *itens)
                if (elemento.is_object())
                    r.Itens.push_back(LerItem(elemento));
    }
    return r;
}

std::string RotaItens(int32_t patioId)
{
    return "/patio/" + std::to_string(patioId) + "/itens";
}

} // namespace

QString FormatarQuantidade(double valor)
{
    // Three decimals, then the trailing zeros and a bare point go: 2.5 gives "2.500", then "2.5";
    // 2.0 gives "2.000", then "2.", then "2".
    QString texto = QString::number(valor, 'f', 3);
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    // A tiny negative value prints as "-0.000", which the trimming leaves as "-0"; that is shown
    // as "0".
    if (texto == QLatin1String("-0"))
        texto = QStringLiteral("0");
    // QString::number ignores the locale, so the point becomes a comma only at the end, after the
    // trimming that looks for it.
    return texto.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString FormatarPreco(double valor)
{
    // 4.5 gives "4.50" and then "4,50"; no trimming, since an edit box keeps both decimals.
    return QString::number(valor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

TResultadoProdutos TProdutosService::Listar(bool todos)
{
    const TApiResposta resposta = TApi::Get(todos ? "/produtos?todos=1" : "/produtos");
    TResultadoProdutos r;
    if (Falhou(r, resposta, MsgFalha))
        return r;
    const TJson* lista = resposta.Lista();
    // A success whose data is not a list is still returned as a failure with its own message; Ok
    // stays false.
    if (!lista) {
        r.Mensagem = QStringLiteral("O servidor devolveu os produtos em formato inesperado.");
        return r;
    }
    for (const TJson& elemento : *lista)
        if (elemento.is_object())
            r.Lista.push_back(LerProduto(elemento));
    r.Ok = true;
    return r;
}

TResultadoProduto TProdutosService::Salvar(const TProduto& produto, bool comEstoque, const QString& chave)
{
    TJson corpo = TJson::object();
    corpo["descricao"] = produto.Descricao.toStdString();
    corpo["tipo"] = produto.Tipo.toStdString();
    corpo["preco"] = produto.Preco;
    if (comEstoque)
        corpo["estoque"] = produto.Estoque;
    corpo["estoque_minimo"] = produto.EstoqueMin;
    corpo["controla_estoque"] = produto.ControlaEstoque;
    corpo["valor_variavel"] = produto.ValorVariavel;
    corpo["ativo"] = produto.Ativo;
    // Only the creation carries the idempotency key; an update by id is sent without one.
    const TApiResposta resposta = produto.Id != 0 ? TApi::Put("/produtos/" + std::to_string(produto.Id), corpo)
                                                  : TApi::Post("/produtos", corpo, true, 0, chave.toStdString());
    TResultadoProduto r;
    if (Falhou(r, resposta, MsgFalha))
        return r;
    r.Ok = true;
    // A success without an object in "data" leaves Produto at its defaults while Ok is still true.
    if (const TJson* dados = resposta.Dados(); dados && dados->is_object())
        r.Produto = LerProduto(*dados);
    return r;
}

TResultadoItens TProdutosService::Itens(int32_t patioId)
{
    return LerItens(TApi::Get(RotaItens(patioId)));
}

TResultadoItens TProdutosService::AdicionarItem(
    int32_t patioId, int32_t produtoId, double quantidade, double valorUnitario, const QString& chave)
{
    TJson corpo = TJson::object();
    corpo["produto_id"] = produtoId;
    corpo["quantidade"] = quantidade;
    // Only a negative value leaves the key out; zero is sent as a real unit price of 0.
    if (valorUnitario >= 0)
        corpo["valor_unitario"] = valorUnitario;
    return LerItens(TApi::Post(RotaItens(patioId), corpo, true, 0, chave.toStdString()));
}

TResultadoItens TProdutosService::RemoverItem(int32_t patioId, int32_t itemId)
{
    // Deletes /patio/{patioId}/itens/{itemId}; the reply is read like those of the other item
    // calls.
    return LerItens(TApi::Delete(RotaItens(patioId) + "/" + std::to_string(itemId)));
}
