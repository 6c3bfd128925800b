/*
 * Gives admins lookups by CNPJ and by CEP, sharing one serializer and one error mapping.
 */
#include "Consultas.h"
#include "Rotas.h"

namespace {
nlohmann::json CadastroJson(const TCadastro& c)
{
    return {{"razao_social", c.RazaoSocial}, {"nome_fantasia", c.NomeFantasia}, {"situacao", c.Situacao},
        {"logradouro", c.Logradouro}, {"numero", c.Numero}, {"complemento", c.Complemento}, {"bairro", c.Bairro},
        {"cidade", c.Cidade}, {"estado", c.Estado}, {"cep", c.Cep}, {"telefone", c.Telefone}, {"email", c.Email}};
}

// A provider that is missing or down is the server's trouble, not the request's.
TResposta RespostaConsulta(const TResultado<TCadastro>& resultado)
{
    if (!resultado.Ok() && resultado.Recusa().Codigo == CodigoConsultaIndisponivel)
        return Falha(503, resultado.Recusa().Codigo, resultado.Recusa().Mensagem);
    return Responder(resultado, CadastroJson);
}
} // namespace

void RegistrarRotasConsultas(TRoteador& rotas)
{
    TAmbiente& a = rotas.Ambiente();

    // The segment is any run of non-slash characters, passed on raw, so the number's format is
    // checked by ConsultarCnpj and ConsultarCep, not here.
    rotas.Get(Api + "/consultas/cnpj/([^/]+)", TAcesso::Admin,
        [&a](TPedido& p) { return RespostaConsulta(ConsultarCnpj(a, p.Parametro(1))); });

    rotas.Get(Api + "/consultas/cep/([^/]+)", TAcesso::Admin,
        [&a](TPedido& p) { return RespostaConsulta(ConsultarCep(a, p.Parametro(1))); });
}
