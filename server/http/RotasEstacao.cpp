#include "Campos.h"
#include "Rotas.h"

namespace {
nlohmann::json EstacaoJson(const TEstacao& E)
{
    return {{"codigo", E.Codigo}, {"apelido", E.Apelido}, {"impressora_ticket", E.Impressora}, {"papel", E.Papel}};
}

TResposta SemEstacao()
{
    return Falha(422, "sem_estacao", "Esta estação não se identificou. Reinicie o programa e tente de novo.");
}
} // namespace

void RegistrarRotasEstacao(TRoteador& Rotas)
{
    TAmbiente& A = Rotas.Ambiente();

    Rotas.Get(Api + "/estacao", TAcesso::Sessao, [&A](TPedido& P) {
        if (!P.EstacaoAtual)
            return SemEstacao();
        return Ok(EstacaoJson(*P.EstacaoAtual));
    });

    Rotas.Put(Api + "/estacao", TAcesso::Sessao, [&A](TPedido& P) {
        if (!P.EstacaoAtual)
            return SemEstacao();
        TCampos C(P.Corpo);
        const auto Apelido = C.Texto("apelido", false);
        const auto Impressora = C.Texto("impressora_ticket", false);
        const auto Papel = C.Texto("papel", false);
        if (Apelido && Apelido->size() > 60)
            C.Recusar("O apelido da estação pode ter até 60 caracteres.");
        if (Impressora && Impressora->size() > 200)
            C.Recusar("O nome da impressora é longo demais.");
        if (Papel && *Papel != "80" && *Papel != "58")
            C.Recusar("O papel deve ser \"80\" ou \"58\".");
        if (!C.Ok())
            return C.Falha();
        TEstacao E = *P.EstacaoAtual;
        E.Apelido = Apelido.value_or(E.Apelido);
        E.Impressora = Impressora.value_or(E.Impressora);
        E.Papel = Papel.value_or(E.Papel);
        A.Banco.Estacoes().Salvar(E);
        return Ok(EstacaoJson(E));
    });
}
