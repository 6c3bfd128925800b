#include "Consultas.h"
#include "Rotas.h"

namespace {
nlohmann::json CadastroJson(const TCadastro& C)
{
    return {{"razao_social", C.RazaoSocial}, {"nome_fantasia", C.NomeFantasia}, {"situacao", C.Situacao},
        {"logradouro", C.Logradouro}, {"numero", C.Numero}, {"complemento", C.Complemento}, {"bairro", C.Bairro},
        {"cidade", C.Cidade}, {"estado", C.Estado}, {"cep", C.Cep}, {"telefone", C.Telefone}, {"email", C.Email}};
}

// A provider that is missing or down is the server's trouble, not the request's.
TResposta RespostaConsulta(const TResultado<TCadastro>& Resultado)
{
    if (!Resultado.Ok() && Resultado.Recusa().Codigo == CodigoConsultaIndisponivel)
        return Falha(503, Resultado.Recusa().Codigo, Resultado.Recusa().Mensagem);
    return Responder(Resultado, CadastroJson);
}
} // namespace

void RegistrarRotasConsultas(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/consultas/cnpj/([^/]+)", TAcesso::Admin,
        [&A](TPedido& P) { return RespostaConsulta(ConsultarCnpj(A, P.Parametro(1))); });

    Rotas.Get(Api + "/consultas/cep/([^/]+)", TAcesso::Admin,
        [&A](TPedido& P) { return RespostaConsulta(ConsultarCep(A, P.Parametro(1))); });
}
