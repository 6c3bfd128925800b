#include "Campos.h"
#include "Produtos.h"
#include "ProdutosJson.h"
#include "Rotas.h"
#include "Tarifa.h"

namespace {
nlohmann::json ProdutosJson(const std::vector<TProduto>& Produtos)
{
    nlohmann::json Lista = nlohmann::json::array();
    for (const auto& P : Produtos)
        Lista.push_back(ProdutoJson(P));
    return Lista;
}

// A number of the body read by Ler; absent or null leaves it empty, unreadable is refused with Erro.
std::optional<int64_t> Numero(TCampos& C, const nlohmann::json& Corpo, const char* Chave,
    std::optional<int64_t> (*Ler)(const nlohmann::json&), const char* Erro)
{
    const auto It = Corpo.find(Chave);
    if (It == Corpo.end() || It->is_null())
        return std::nullopt;
    const auto Valor = Ler(*It);
    if (!Valor)
        C.Recusar(Erro);
    return Valor;
}

// A new entry brings its description, kind and price; a change brings what changes. The stock
// travels only when someone counted it: left out, the stored count (moved by sales) stays.
TResultado<TDadosProduto> LerProduto(const nlohmann::json& Corpo, bool Novo)
{
    TCampos C(Corpo);
    TDadosProduto D;
    D.Descricao = C.Texto("descricao", Novo);
    D.Tipo = C.Texto("tipo", Novo);
    if (Novo && !Corpo.contains("preco"))
        C.Recusar("Informe o campo \"preco\".");
    D.Preco = Numero(C, Corpo, "preco", &LerCentavos, "Preço inválido.");
    D.Estoque = Numero(C, Corpo, "estoque", &LerMilesimos, "Estoque inválido.");
    D.EstoqueMinimo = Numero(C, Corpo, "estoque_minimo", &LerMilesimos, "Estoque mínimo inválido.");
    D.ControlaEstoque = C.Booleano("controla_estoque", false);
    D.ValorVariavel = C.Booleano("valor_variavel", false);
    D.Ativo = C.Booleano("ativo", false);
    if (!C.Ok())
        return C.Recusa();
    return D;
}
} // namespace

void RegistrarRotasProdutos(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/produtos", TAcesso::Sessao, [&A](TPedido& P) {
        const bool Todos = P.Req.get_param_value("todos") == "1";
        return Responder(ListarProdutos(A, P.Sessao->EmpresaId, Todos, *P.Usuario), ProdutosJson);
    });

    Rotas.Post(Api + "/produtos", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(CriarProduto(A, P.Sessao->EmpresaId, LerProduto(P.Corpo, true)), ProdutoJson, 201);
    });

    Rotas.Put(Api + R"(/produtos/(\d{1,18}))", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(AlterarProduto(A, P.Sessao->EmpresaId, std::stoll(P.Parametro(1)), LerProduto(P.Corpo, false)),
            ProdutoJson);
    });
}
