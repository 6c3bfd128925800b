#include "Servidor.h"

#include "Rotas.h"

TServidor::TServidor(TAmbiente& ambiente, size_t corpoMaximo)
    : FHttp(TLimitesConexao{.CorpoMaximo = corpoMaximo})
    , FRotas(FHttp, ambiente)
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
    RegistrarRotasPix(FRotas);
    RegistrarRotasUsuarios(FRotas);
    RegistrarRotasProdutos(FRotas);
    RegistrarRotasItens(FRotas);
    FHttp.AdmitirCom([this](const httplib::Request& cabecalho) -> std::optional<TRecusaPedido> {
        const auto recusa = FRotas.Admitir(cabecalho);
        if (!recusa)
            return std::nullopt;
        return TRecusaPedido{recusa->Status, TextoJson(*recusa)};
    });
}

TServidor::~TServidor()
{
    Parar();
}

int TServidor::Ligar(const std::string& endereco, int porta)
{
    // A reply leaves at once instead of waiting for the client's acknowledgement of the
    // previous write (accepted sockets inherit the option).
    FHttp.set_tcp_nodelay(true);
    socket_t escuta = INVALID_SOCKET;
    FHttp.set_socket_options([&escuta](socket_t socket) {
        httplib::default_socket_options(socket);
        escuta = socket;
    });
    const int ligada
        = porta == 0 ? FHttp.bind_to_any_port(endereco) : (FHttp.bind_to_port(endereco, porta) ? porta : -1);
    // The library listens with a queue of 5, which a burst of connections overflows; listening
    // again on the same socket only lengthens the queue.
    if (ligada > 0)
        ::listen(escuta, SOMAXCONN);
    return ligada;
}

bool TServidor::Ouvir()
{
    return FHttp.listen_after_bind();
}

void TServidor::Parar()
{
    FHttp.Parar();
}
