/*
 * Validates and applies changes to catalogue entries, stores them through the company's product
 * store, and converts quantities between JSON units, integer thousandths and display text.
 * Creating and changing an entry both run Aplicar on a starting entry: a fresh one bound to the
 * company, or the stored one. Only after that do they set the stock, which Aplicar never assigns.
 * A service starts at zero and never passes a stock to Salvar. AlterarProduto answers the entry
 * read back after saving, so whatever the store sets on write is included.
 */
#include "Produtos.h"

#include <cmath>

#include "Patio.h"

namespace {
const size_t MaxDescricao = 120;

// P with the changes, or the first problem. The kind is chosen once, at creation.
TResultado<TProduto> Aplicar(TProduto P, const TDadosProduto& D, bool Novo)
{
    // An absent description keeps the current one. A given one goes through Aparado with the 120
    // limit, and it is refused when nothing is left.
    if (D.Descricao) {
        P.Descricao = Aparado(*D.Descricao, MaxDescricao);
        if (P.Descricao.empty())
            return Invalido("Informe a descrição.");
    }
    if (D.Tipo) {
        if (*D.Tipo != "V" && *D.Tipo != "S")
            return Invalido("Tipo de item desconhecido: use V (produto) ou S (serviço).");
        // On a change, sending the entry's own kind again passes; only a different kind is
        // refused, with the code tipo_fixo.
        if (!Novo && *D.Tipo != P.Tipo)
            return Invalido("O tipo de um item já cadastrado não muda.", "tipo_fixo");
        P.Tipo = *D.Tipo;
    }
    // The stock is only checked here; the callers assign it, because Aplicar runs for both
    // creation and change.
    if (D.Estoque && *D.Estoque < 0)
        return Invalido("Estoque inválido.");
    if (D.EstoqueMinimo && *D.EstoqueMinimo < 0)
        return Invalido("Estoque mínimo inválido.");
    P.Preco = D.Preco.value_or(P.Preco);
    P.EstoqueMinimo = D.EstoqueMinimo.value_or(P.EstoqueMinimo);
    P.ControlaEstoque = D.ControlaEstoque.value_or(P.ControlaEstoque);
    P.ValorVariavel = D.ValorVariavel.value_or(P.ValorVariavel);
    P.Ativo = D.Ativo.value_or(P.Ativo);
    // A service is not counted.
    if (P.Tipo == "S") {
        P.ControlaEstoque = false;
        P.EstoqueMinimo = 0;
    }
    return P;
}

TRecusa NaoEncontrado()
{
    return ::NaoEncontrado("Produto não encontrado.");
}
} // namespace

std::optional<int64_t> LerMilesimos(const nlohmann::json& Valor)
{
    if (!Valor.is_number())
        return std::nullopt;
    const double Unidades = Valor.get<double>();
    if (!std::isfinite(Unidades) || std::fabs(Unidades) > 1'000'000)
        return std::nullopt;
    // Example: 2.5 units gives 2500, and 0.0004 rounds to 0. The million bound keeps the product
    // far inside int64.
    return std::llround(Unidades * 1000.0);
}

double EmUnidades(int64_t Milesimos)
{
    return static_cast<double>(Milesimos) / 1000.0;
}

std::string QuantidadeTexto(int64_t Milesimos)
{
    const bool Negativa = Milesimos < 0;
    const int64_t Absoluta = Negativa ? -Milesimos : Milesimos;
    std::string Texto = (Negativa ? "-" : "") + std::to_string(Absoluta / 1000);
    // Adding 1000 pads the remainder to three digits before the leading 1 is cut. Example: -2125
    // gives "-2" and "125", so "-2,125"; 2050 gives "2,05"; 2000 gives just "2".
    std::string Fracao = std::to_string(1000 + Absoluta % 1000).substr(1);
    while (!Fracao.empty() && Fracao.back() == '0')
        Fracao.pop_back();
    return Fracao.empty() ? Texto : Texto + "," + Fracao;
}

TResultado<std::vector<TProduto>> ListarProdutos(TAmbiente& A, int64_t EmpresaId, bool Todos, const TUsuario& Quem)
{
    // Any user may list the active entries; only asking for the inactive ones too needs the admin
    // profile.
    if (Todos && Quem.Perfil != "admin")
        return Proibido("Somente o administrador cadastra produtos e serviços.");
    return A.Banco.Produtos().Listar(EmpresaId, Todos);
}

TResultado<TProduto> CriarProduto(TAmbiente& A, int64_t EmpresaId, const TResultado<TDadosProduto>& Dados)
{
    if (!Dados.Ok())
        return Dados.Recusa();
    TProduto Novo;
    Novo.EmpresaId = EmpresaId;
    auto P = Aplicar(Novo, Dados.Valor(), true);
    if (!P.Ok())
        return P;
    TProduto Criado = P.Valor();
    Criado.Estoque = Criado.Tipo == "S" ? 0 : Dados->Estoque.value_or(0);
    Criado.Id = A.Banco.Produtos().Criar(Criado);
    return Criado;
}

TResultado<TProduto> AlterarProduto(
    TAmbiente& A, int64_t EmpresaId, int64_t ProdutoId, const TResultado<TDadosProduto>& Dados)
{
    const auto Atual = A.Banco.Produtos().PorId(EmpresaId, ProdutoId);
    if (!Atual)
        return NaoEncontrado();
    if (!Dados.Ok())
        return Dados.Recusa();
    auto P = Aplicar(*Atual, Dados.Valor(), false);
    if (!P.Ok())
        return P;
    // nullopt leaves the stored stock untouched, so sales recorded between the read and the save
    // are not overwritten when the body omits the stock.
    const std::optional<int64_t> Estoque = P->Tipo == "S" ? std::nullopt : Dados->Estoque;
    // A false save means the entry was gone by the time of the write, so it is reported like a
    // failed lookup.
    if (!A.Banco.Produtos().Salvar(P.Valor(), Estoque))
        return NaoEncontrado();
    return *A.Banco.Produtos().PorId(EmpresaId, ProdutoId);
}
