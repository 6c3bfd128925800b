/*
 * Runs the cash drawer endpoints. They cover this workstation's current drawer, opening,
 * withdrawals (sangria), deposits (suprimento), closing, an admin list by period and lookup by id.
 * Money fields go through Dinheiro. Drawer ids come from the path's first capture group and are
 * converted with stoll.
 */
#include "Campos.h"
#include "PatioJson.h"
#include "Rotas.h"

namespace {
// Checks contains first, since indexing a const json with a missing key is undefined. An absent
// amount reaches the domain as nullopt.
std::optional<int64_t> Dinheiro(const TPedido& p, const char* chave)
{
    return p.Corpo.contains(chave) ? LerCentavos(p.Corpo[chave]) : std::nullopt;
}

// Defaults to 200; opening a drawer passes 201.
TResposta ComCaixa(const TResultado<TSituacaoCaixa>& resultado, int status = 200)
{
    return Responder(resultado, CaixaJson, status);
}

TResposta Movimentar(TAmbiente& a, TPedido& p, const char* tipo)
{
    TCampos c(p.Corpo);
    const std::string descricao = c.Texto("descricao", false).value_or("");
    if (!c.Ok())
        return c.Falha();
    // tipo is the literal chosen by the route, and the amount goes on as an optional for the
    // domain to judge.
    return ComCaixa(
        ::Movimentar(a, p.Sessao->EmpresaId, std::stoll(p.Parametro(1)), tipo, Dinheiro(p, "valor"), descricao));
}

// The closing's body: the cash counted and a note.
TResultado<TContagem> LerContagem(const TPedido& p)
{
    const auto informado = Dinheiro(p, "valor_informado");
    // A missing or negative count is refused before any other field is read; for example,
    // valor_informado -5 gives this message.
    if (!informado || *informado < 0)
        return Invalido("Informe o valor contado em dinheiro.");
    TCampos c(p.Corpo);
    const std::string observacao = c.Texto("observacao", false).value_or("");
    if (!c.Ok())
        return c.Recusa();
    return TContagem{*informado, observacao};
}
} // namespace

void RegistrarRotasCaixa(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();
    // At most 18 digits, so stoll always fits in int64: 999999999999999999 is below
    // 9223372036854775807.
    const std::string id = R"((\d{1,18}))";

    rotas.Get(Api + "/caixa/atual", TAcesso::Sessao, [&a](TPedido& p) {
        const auto s = CaixaAtual(a, p.Sessao->EmpresaId, p.Estacao);
        // No open drawer on this workstation is not an error; the answer is 200 with JSON null.
        return Ok(s ? CaixaJson(*s) : nlohmann::json());
    });

    rotas.Post(Api + "/caixa/abrir", TAcesso::Sessao, [&a](TPedido& p) {
        return ComCaixa(AbrirCaixa(a, p.Sessao->EmpresaId, p.Estacao, *p.Usuario, Dinheiro(p, "valor_abertura")), 201);
    });

    rotas.Post(
        Api + "/caixa/" + id + "/sangria", TAcesso::Sessao, [&a](TPedido& p) { return Movimentar(a, p, "sangria"); });
    rotas.Post(Api + "/caixa/" + id + "/suprimento", TAcesso::Sessao,
        [&a](TPedido& p) { return Movimentar(a, p, "suprimento"); });

    rotas.Post(Api + "/caixa/" + id + "/fechar", TAcesso::Sessao, [&a](TPedido& p) {
        const auto fechado
            = FecharCaixa(a, p.Sessao->EmpresaId, std::stoll(p.Parametro(1)), *p.Usuario, LerContagem(p));
        return Responder(fechado, [](const TCaixaFechado& f) {
            nlohmann::json dados = CaixaJson(f.Situacao);
            // Adds the closing's print flag to the usual drawer JSON.
            dados["imprimir"] = f.Imprimir;
            return dados;
        });
    });

    rotas.Get(Api + "/caixa", TAcesso::Admin, [&a](TPedido& p) {
        // Dates are passed as raw query strings; httplib gives an empty string for a missing one.
        const auto caixas = CaixasNoPeriodo(
            a, p.Sessao->EmpresaId, p.Req.get_param_value("data_inicio"), p.Req.get_param_value("data_fim"));
        return Responder(caixas, [](const std::vector<TSituacaoCaixa>& lista) {
            nlohmann::json json = nlohmann::json::array();
            for (const auto& s : lista)
                json.push_back(CaixaJson(s));
            return json;
        });
    });

    rotas.Get(Api + "/caixa/" + id, TAcesso::Sessao,
        [&a](TPedido& p) { return ComCaixa(CaixaPorId(a, p.Sessao->EmpresaId, std::stoll(p.Parametro(1)))); });
}
