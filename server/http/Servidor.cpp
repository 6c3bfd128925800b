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
    RegistrarRotasRelatorios(FRotas);
    RegistrarRotasComprovantes(FRotas);
    RegistrarRotasConsultas(FRotas);
    RegistrarRotasMensalistas(FRotas);
    RegistrarRotasCelular(FRotas);
    RegistrarRotasBanco(FRotas);
    RegistrarRotasUsuarios(FRotas);
    RegistrarRotasProdutos(FRotas);
    RegistrarRotasItens(FRotas);
}

TServidor::~TServidor()
{
    Parar();
}

int TServidor::Ligar(const std::string& Endereco, int Porta)
{
    // A reply leaves at once instead of waiting for the client's acknowledgement of the
    // previous write (accepted sockets inherit the option), and a workstation keeps its
    // connection for many refreshes.
    FHttp.set_tcp_nodelay(true);
    FHttp.set_keep_alive_max_count(100);
    socket_t Escuta = INVALID_SOCKET;
    FHttp.set_socket_options([&Escuta](socket_t Socket) {
        httplib::default_socket_options(Socket);
        Escuta = Socket;
    });
    const int Ligada
        = Porta == 0 ? FHttp.bind_to_any_port(Endereco) : (FHttp.bind_to_port(Endereco, Porta) ? Porta : -1);
    // The library listens with a queue of 5, which a burst of connections overflows; listening
    // again on the same socket only lengthens the queue.
    if (Ligada > 0)
        ::listen(Escuta, SOMAXCONN);
    return Ligada;
}

bool TServidor::Ouvir()
{
    return FHttp.listen_after_bind();
}

void TServidor::Parar()
{
    FHttp.Parar();
}
