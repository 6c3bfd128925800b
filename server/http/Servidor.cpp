#include "Servidor.h"

#include "Rotas.h"

TServidor::TServidor(TAmbiente& Ambiente, size_t CorpoMaximo)
    : FHttp(TLimitesConexao{.CorpoMaximo = CorpoMaximo})
    , FRotas(FHttp, Ambiente)
{
    RegistrarRotasSaude(FRotas);
    RegistrarRotasAuth(FRotas);
    RegistrarRotasEstacao(FRotas);
    RegistrarRotasConfiguracoes(FRotas);
    RegistrarRotasFormasPagamento(FRotas);
    RegistrarRotasTarifas(FRotas);
    RegistrarRotasPatio(FRotas);
    RegistrarRotasCaixa(FRotas);
    RegistrarRotasComprovantes(FRotas);
}

TServidor::~TServidor()
{
    Parar();
}

int TServidor::Ligar(const std::string& Endereco, int Porta)
{
    if (Porta == 0)
        return FHttp.bind_to_any_port(Endereco);
    return FHttp.bind_to_port(Endereco, Porta) ? Porta : -1;
}

bool TServidor::Ouvir()
{
    return FHttp.listen_after_bind();
}

void TServidor::Parar()
{
    FHttp.Parar();
}
