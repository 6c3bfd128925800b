/*
 * Manages monthly customers: search, detail, create and change the record, add and remove
 * vehicles, and receive the monthly fee. Bodies are parsed into TResultado values that go to the
 * domain calls unchecked, so a refusal reaches the domain call. Every change answers with the
 * customer's full JSON.
 */
#include <algorithm>

#include "Campos.h"
#include "MensalistasJson.h"
#include "Rotas.h"
#include "Tarifa.h"

namespace {
// Money in reais; missing is 0, unreadable or negative is -1 (refused by the rules).
int64_t Centavos(const nlohmann::json& corpo, const char* chave)
{
    const auto it = corpo.find(chave);
    // A JSON null counts as missing, so it means 0, not -1.
    if (it == corpo.end() || it->is_null())
        return 0;
    return LerCentavos(*it).value_or(-1);
}

// The whole record: a key left out takes its default, so an absent "valido_ate" is no end date.
TResultado<TFichaMensalista> LerFicha(const nlohmann::json& corpo)
{
    TCampos c(corpo);
    TFichaMensalista f;
    f.Nome = c.Texto("nome").value_or("");
    f.CpfCnpj = c.Texto("cpf_cnpj", false).value_or("");
    f.Telefone = c.Texto("telefone", false).value_or("");
    f.Whatsapp = c.Texto("whatsapp", false).value_or("");
    f.Email = c.Texto("email", false).value_or("");
    f.Observacao = c.Texto("observacao", false).value_or("");
    f.Valor = Centavos(corpo, "valor_mensalidade");
    // The due day defaults to 10 when left out.
    f.DiaVencimento = c.Inteiro("dia_vencimento", false).value_or(10);
    f.ValidoAte = c.Texto("valido_ate", false).value_or("");
    // Left as an optional with no default, unlike the other flags.
    f.Ativo = c.Booleano("ativo", false);
    // Allows several vehicles by default, with a limit of 0.
    f.VariosVeiculos = c.Booleano("varios_veiculos", false).value_or(true);
    f.LimiteVeiculos = c.Inteiro("limite_veiculos", false).value_or(0);
    if (!c.Ok())
        return c.Recusa();
    return f;
}

TResultado<TNovoVeiculo> LerVeiculo(const nlohmann::json& corpo)
{
    TCampos c(corpo);
    TNovoVeiculo v;
    // Only the plate is required.
    v.Placa = c.Texto("placa").value_or("");
    v.Modelo = c.Texto("modelo", false).value_or("");
    v.Cor = c.Texto("cor", false).value_or("");
    if (!c.Ok())
        return c.Recusa();
    return v;
}

TResultado<TDadosMensalidade> LerMensalidade(const nlohmann::json& corpo)
{
    TCampos c(corpo);
    TDadosMensalidade d;
    d.Competencia = c.Texto("competencia").value_or("");
    d.FormaId = c.Inteiro("forma_pagamento_id").value_or(0);
    d.Repetir = c.Booleano("repetir_competencia", false).value_or(false);
    // Unlike LerFicha, the fee is clamped: an unreadable "abc" gives -1, and max turns that into
    // 0.
    d.Valor = std::max<int64_t>(Centavos(corpo, "valor"), 0);
    if (!c.Ok())
        return c.Recusa();
    return d;
}

// Index 1 is the customer id; vehicle removal also reads index 2.
int64_t Id(const TPedido& p, size_t indice = 1)
{
    return std::stoll(p.Parametro(indice));
}
} // namespace

void RegistrarRotasMensalistas(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();
    const std::string base = Api + "/mensalistas";
    const std::string um = base + R"(/(\d{1,18}))";

    rotas.Get(base, TAcesso::Sessao, [&a](TPedido& p) {
        nlohmann::json lista = nlohmann::json::array();
        // q is the search text, empty when absent.
        for (const auto& v : ListarMensalistas(a, p.Sessao->EmpresaId, p.Req.get_param_value("q")))
            lista.push_back(MensalistaJson(v));
        return Ok(lista);
    });

    rotas.Get(um, TAcesso::Sessao,
        [&a](TPedido& p) { return Responder(DetalharMensalista(a, p.Sessao->EmpresaId, Id(p)), MensalistaJson); });

    rotas.Post(base, TAcesso::Admin, [&a](TPedido& p) {
        return Responder(CriarMensalista(a, p.Sessao->EmpresaId, LerFicha(p.Corpo)), MensalistaJson, 201);
    });

    rotas.Put(um, TAcesso::Admin, [&a](TPedido& p) {
        return Responder(AlterarMensalista(a, p.Sessao->EmpresaId, Id(p), LerFicha(p.Corpo)), MensalistaJson);
    });

    rotas.Post(um + "/veiculos", TAcesso::Admin, [&a](TPedido& p) {
        return Responder(AdicionarVeiculo(a, p.Sessao->EmpresaId, Id(p), LerVeiculo(p.Corpo)), MensalistaJson);
    });

    rotas.Delete(um + R"(/veiculos/(\d{1,18}))", TAcesso::Admin, [&a](TPedido& p) {
        return Responder(RemoverVeiculo(a, p.Sessao->EmpresaId, Id(p), Id(p, 2)), MensalistaJson);
    });

    // Any signed-in user receives fees; the money goes to this workstation's open drawer.
    rotas.Post(um + "/pagamentos", TAcesso::Sessao, [&a](TPedido& p) {
        TPedidoMensalidade pedido;
        pedido.EmpresaId = p.Sessao->EmpresaId;
        pedido.MensalistaId = Id(p);
        // The workstation identifies which open drawer receives the money.
        pedido.Estacao = p.Estacao;
        pedido.Operador = *p.Usuario;
        pedido.Dados = LerMensalidade(p.Corpo);
        return Responder(ReceberMensalidade(a, pedido), MensalistaJson);
    });
}
