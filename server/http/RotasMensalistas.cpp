#include <algorithm>

#include "Campos.h"
#include "MensalistasJson.h"
#include "Rotas.h"
#include "Tarifa.h"

namespace {
// Money in reais; missing is 0, unreadable or negative is -1 (refused by the rules).
int64_t Centavos(const nlohmann::json& Corpo, const char* Chave)
{
    const auto It = Corpo.find(Chave);
    if (It == Corpo.end() || It->is_null())
        return 0;
    return LerCentavos(*It).value_or(-1);
}

// The whole record: a key left out takes its default, so an absent "valido_ate" is no end date.
TResultado<TFichaMensalista> LerFicha(const nlohmann::json& Corpo)
{
    TCampos C(Corpo);
    TFichaMensalista F;
    F.Nome = C.Texto("nome").value_or("");
    F.CpfCnpj = C.Texto("cpf_cnpj", false).value_or("");
    F.Telefone = C.Texto("telefone", false).value_or("");
    F.Whatsapp = C.Texto("whatsapp", false).value_or("");
    F.Email = C.Texto("email", false).value_or("");
    F.Observacao = C.Texto("observacao", false).value_or("");
    F.Valor = Centavos(Corpo, "valor_mensalidade");
    F.DiaVencimento = C.Inteiro("dia_vencimento", false).value_or(10);
    F.ValidoAte = C.Texto("valido_ate", false).value_or("");
    F.Ativo = C.Booleano("ativo", false);
    F.VariosVeiculos = C.Booleano("varios_veiculos", false).value_or(true);
    F.LimiteVeiculos = C.Inteiro("limite_veiculos", false).value_or(0);
    if (!C.Ok())
        return C.Recusa();
    return F;
}

TResultado<TNovoVeiculo> LerVeiculo(const nlohmann::json& Corpo)
{
    TCampos C(Corpo);
    TNovoVeiculo V;
    V.Placa = C.Texto("placa").value_or("");
    V.Modelo = C.Texto("modelo", false).value_or("");
    V.Cor = C.Texto("cor", false).value_or("");
    if (!C.Ok())
        return C.Recusa();
    return V;
}

TResultado<TDadosMensalidade> LerMensalidade(const nlohmann::json& Corpo)
{
    TCampos C(Corpo);
    TDadosMensalidade D;
    D.Competencia = C.Texto("competencia").value_or("");
    D.FormaId = C.Inteiro("forma_pagamento_id").value_or(0);
    D.Repetir = C.Booleano("repetir_competencia", false).value_or(false);
    D.Valor = std::max<int64_t>(Centavos(Corpo, "valor"), 0);
    if (!C.Ok())
        return C.Recusa();
    return D;
}

int64_t Id(const TPedido& P, size_t Indice = 1)
{
    return std::stoll(P.Parametro(Indice));
}
} // namespace

void RegistrarRotasMensalistas(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();
    const std::string Base = Api + "/mensalistas";
    const std::string Um = Base + R"(/(\d{1,18}))";

    Rotas.Get(Base, TAcesso::Sessao, [&A](TPedido& P) {
        nlohmann::json Lista = nlohmann::json::array();
        for (const auto& V : ListarMensalistas(A, P.Sessao->EmpresaId, P.Req.get_param_value("q")))
            Lista.push_back(MensalistaJson(V));
        return Ok(Lista);
    });

    Rotas.Get(Um, TAcesso::Sessao,
        [&A](TPedido& P) { return Responder(DetalharMensalista(A, P.Sessao->EmpresaId, Id(P)), MensalistaJson); });

    Rotas.Post(Base, TAcesso::Admin, [&A](TPedido& P) {
        return Responder(CriarMensalista(A, P.Sessao->EmpresaId, LerFicha(P.Corpo)), MensalistaJson, 201);
    });

    Rotas.Put(Um, TAcesso::Admin, [&A](TPedido& P) {
        return Responder(AlterarMensalista(A, P.Sessao->EmpresaId, Id(P), LerFicha(P.Corpo)), MensalistaJson);
    });

    Rotas.Post(Um + "/veiculos", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(AdicionarVeiculo(A, P.Sessao->EmpresaId, Id(P), LerVeiculo(P.Corpo)), MensalistaJson);
    });

    Rotas.Delete(Um + R"(/veiculos/(\d{1,18}))", TAcesso::Admin, [&A](TPedido& P) {
        return Responder(RemoverVeiculo(A, P.Sessao->EmpresaId, Id(P), Id(P, 2)), MensalistaJson);
    });

    // Any signed-in user receives fees; the money goes to this workstation's open drawer.
    Rotas.Post(Um + "/pagamentos", TAcesso::Sessao, [&A](TPedido& P) {
        TPedidoMensalidade Pedido;
        Pedido.EmpresaId = P.Sessao->EmpresaId;
        Pedido.MensalistaId = Id(P);
        Pedido.Estacao = P.Estacao;
        Pedido.Operador = *P.Usuario;
        Pedido.Dados = LerMensalidade(P.Corpo);
        return Responder(ReceberMensalidade(A, Pedido), MensalistaJson);
    });
}
