#pragma once
// The storage port of the domain: one narrow interface per area. Every method is
// atomic on its own, so another engine (PostgreSQL) can implement these without
// the rules noticing. Unexpected failures raise TErroBanco.
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BancoProdutos.h"
#include "Registros.h"
#include "RegistrosMensalistas.h"
#include "RegistrosCelular.h"
#include "RegistrosContaBancaria.h"
#include "Tarifa.h"

// An unexpected storage failure, whatever the engine; the HTTP layer answers it as "banco indisponível".
class TErroBanco : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TDesfecho { Feito, NaoEncontrado, Conflito };

class IEmpresas {
public:
    virtual ~IEmpresas() = default;
    virtual std::optional<TEmpresa> PorChave(const std::string& hashChave) = 0;
    virtual std::optional<TEmpresa> PorId(int64_t id) = 0;
    virtual std::vector<TEmpresa> Listar() = 0;
    // Creates the company with its first administrator and its payment methods, all or nothing.
    virtual int64_t Criar(const TConfigEmpresa& cfg, const std::string& hashChave, const TUsuario& admin,
        const std::vector<TFormaPagamento>& formas)
        = 0;
    virtual void SalvarConfig(int64_t id, const TConfigEmpresa& cfg) = 0;
};

class IUsuarios {
public:
    virtual ~IUsuarios() = default;
    // EmpresaId empty looks among the support users.
    virtual std::optional<TUsuario> PorLogin(std::optional<int64_t> empresaId, const std::string& login) = 0;
    virtual std::optional<TUsuario> PorId(int64_t id) = 0;
    // Fails (returns 0) when the login is taken.
    virtual int64_t Criar(const TUsuario& usuario) = 0;
    virtual void DefinirSenha(int64_t id, const std::string& hash, bool deveTrocar) = 0;
    // The company's users (support users belong to none), by login.
    virtual std::vector<TUsuario> DaEmpresa(int64_t empresaId) = 0;
    virtual void RegistrarAcesso(int64_t id, int64_t agora) = 0;
    // Writes name, profile and active flag of a user of the company. Conflito, with nothing
    // written, when the company would be left without an active administrator.
    virtual TDesfecho Alterar(const TUsuario& usuario) = 0;
};

class ISessoes {
public:
    virtual ~ISessoes() = default;
    virtual int64_t Criar(const TSessao& sessao) = 0;
    virtual std::optional<TSessao> PorAccess(const std::string& accessHash) = 0;
    // Swaps the refresh token for a new pair when it is current and unexpired; at most one
    // of several concurrent callers with the same token succeeds.
    virtual std::optional<TSessao> Rotacionar(
        const std::string& refreshHashAntigo, int64_t agora, const TSessao& novosTokens)
        = 0;
    virtual void Revogar(int64_t id) = 0;
    virtual void RevogarDoUsuario(int64_t usuarioId, std::optional<int64_t> exceto) = 0;
};

class ICodigos {
public:
    virtual ~ICodigos() = default;
    virtual void CriarRetomada(const std::string& hash, const TRetomada& retomada) = 0;
    // Single use: the first call after creation gets it, later calls get nothing.
    virtual std::optional<TRetomada> ConsumirRetomada(const std::string& hash, int64_t agora) = 0;
    // A new code replaces any earlier one of the same user.
    virtual void CriarCodigoSenha(const TCodigoSenha& codigo) = 0;
    virtual std::optional<TCodigoSenha> CodigoSenhaAtivo(int64_t usuarioId, int64_t agora) = 0;
    virtual void ContarTentativa(int64_t codigoId) = 0;
    virtual bool ConsumirCodigoSenha(int64_t codigoId) = 0;
};

class ITentativasLogin {
public:
    virtual ~ITentativasLogin() = default;
    // Adds one count, committed before it returns (call it outside any transaction), and gives its id.
    // The counts of one key get increasing ids in the order they are committed, whichever instance
    // writes them.
    virtual int64_t Registrar(const std::string& chave, int64_t agora) = 0;
    // The counts of the key made after Desde, up to and including the one with id Ate.
    virtual int64_t ContarAte(const std::string& chave, int64_t desde, int64_t ate) = 0;
    virtual void Remover(int64_t id) = 0;
    virtual void Limpar(const std::string& chave) = 0;
    // Forgets every count made before Antes, whatever its key.
    virtual void Podar(int64_t antes) = 0;
};

class ICorreio {
public:
    virtual ~ICorreio() = default;
    // A message already delivered (EnviadoEm set) is stored as a record, never to be claimed.
    virtual int64_t Enfileirar(const TEmail& email) = 0;
    // Claims, oldest first, up to `limite` undelivered messages that no sender holds at `agora`, holding
    // them until `ate`: concurrent claims, from any instance, never return the same message.
    virtual std::vector<TEmail> Reservar(int limite, int64_t agora, int64_t ate) = 0;
    virtual void MarcarEnviado(int64_t id, int64_t agora) = 0;
    // Records the failure and frees the message for the next claim.
    virtual void MarcarErro(int64_t id, const std::string& erro) = 0;
    virtual std::vector<TEmail> Recentes(int limite) = 0;
};

class IEstacoes {
public:
    virtual ~IEstacoes() = default;
    // The workstation of that code, registered on first use.
    virtual TEstacao Registrar(int64_t empresaId, const std::string& codigo, int64_t agora) = 0;
    // The workstation of that code, if it was ever registered (nothing is written).
    virtual std::optional<TEstacao> PorCodigo(int64_t empresaId, const std::string& codigo) = 0;
    virtual void Salvar(const TEstacao& estacao) = 0;
};

class IFormasPagamento {
public:
    virtual ~IFormasPagamento() = default;
    virtual std::vector<TFormaPagamento> Listar(int64_t empresaId, bool incluirInativas) = 0;
    virtual std::optional<TFormaPagamento> PorId(int64_t empresaId, int64_t id) = 0;
    virtual int64_t Criar(const TFormaPagamento& forma) = 0;
    // Conflito, with nothing written, when it would leave the company without an active method.
    virtual TDesfecho Salvar(const TFormaPagamento& forma) = 0;
};

class IIdempotencia {
public:
    virtual ~IIdempotencia() = default;
    virtual std::optional<TRegistroIdempotencia> Buscar(
        int64_t empresaId, const std::string& chamador, const std::string& operacao, const std::string& chave)
        = 0;
    virtual void Guardar(const TRegistroIdempotencia& registro) = 0;
    // Forgets the records made before Antes.
    virtual void Podar(int64_t antes) = 0;
};

class IVersoes {
public:
    virtual ~IVersoes() = default;
    virtual void Publicar(const TVersaoPublicada& versao) = 0;
    virtual std::optional<TVersaoPublicada> Ultima() = 0;
};

// Operator settings of the server itself (mail relay, provisional password...).
class IAjustes {
public:
    virtual ~IAjustes() = default;
    virtual std::optional<std::string> Ler(const std::string& nome) = 0;
    virtual void Definir(const std::string& nome, const std::string& valor) = 0;
};

class ITarifas {
public:
    virtual ~ITarifas() = default;
    // The seven weekdays; a day never saved has the default tariff.
    virtual std::array<TTarifa, 7> Semana(int64_t empresaId) = 0;
    virtual void Salvar(int64_t empresaId, const std::vector<TTarifa>& dias) = 0;
};

class ITickets {
public:
    virtual ~ITickets() = default;
    // Numbers the ticket (its public link comes filled in); Conflito when the plate already has an open ticket.
    virtual TDesfecho Entrar(TTicket& ticket) = 0;
    virtual std::optional<TTicket> PorId(int64_t empresaId, int64_t id) = 0;
    virtual std::optional<TTicket> PorLink(const std::string& link) = 0;
    virtual std::vector<TTicket> Abertos(int64_t empresaId) = 0;
    // Plate part or ticket number, newest first, every status.
    virtual std::vector<TTicket> Buscar(int64_t empresaId, const std::string& termo, int limite) = 0;
    virtual std::optional<TTicket> UltimoDaPlaca(int64_t empresaId, const std::string& placa) = 0;
    virtual std::vector<TTicket> Fechados(int64_t empresaId, int64_t de, int64_t ate) = 0;
    // Closes an open ticket and books its payments into the workstation's open drawer
    // (or none); Conflito when it was no longer open.
    virtual TDesfecho Fechar(const TFechamento& fechamento) = 0;
    virtual std::vector<TPagamento> Pagamentos(int64_t empresaId, int64_t ticketId) = 0;
    virtual std::vector<std::string> Sugestoes(int64_t empresaId, const std::string& coluna) = 0;
    virtual void TrocarForma(int64_t pagamentoId, const TFormaPagamento& forma, const TCorrecao& correcao) = 0;
    // Conflito when the ticket's total is no longer ajuste.TotalAntes (or it is no longer closed).
    virtual TDesfecho AjustarFechado(const TAjusteFechado& ajuste, const TCorrecao& correcao) = 0;
    // Conflito when the ticket is no longer open.
    virtual TDesfecho FixarEstadia(int64_t estadiaFixada, const TCorrecao& correcao) = 0;
    virtual void AlterarDocumento(const std::string& documento, const TCorrecao& correcao) = 0;
    // Conflito when the ticket is no longer open or something was paid on it meanwhile.
    virtual TDesfecho Cancelar(const TCorrecao& correcao) = 0;
    virtual std::vector<TCorrecao> Correcoes(int64_t empresaId, int64_t ticketId) = 0;
};

class ICaixas {
public:
    virtual ~ICaixas() = default;
    // Conflito when the workstation already has an open drawer.
    virtual TDesfecho Abrir(TCaixa& caixa) = 0;
    virtual std::optional<TCaixa> Aberto(int64_t empresaId, const std::string& estacao) = 0;
    virtual std::optional<TCaixa> PorId(int64_t empresaId, int64_t id) = 0;
    virtual std::vector<TCaixa> Listar(int64_t empresaId, int64_t de, int64_t ate) = 0;
    // Conflito when the drawer is closed.
    virtual TDesfecho Movimentar(int64_t empresaId, const TMovimento& movimento) = 0;
    virtual TDesfecho Fechar(const TCaixa& caixa) = 0;
    virtual std::vector<TMovimento> Movimentos(int64_t caixaId) = 0;
    virtual std::vector<TPagamento> Pagamentos(int64_t caixaId) = 0;
    virtual std::vector<TTicket> Tickets(int64_t caixaId) = 0;
};

// The company logo as receipts carry it: Base64 without line breaks.
struct TLogo {
    std::string Mime;
    std::string Base64;
};

class ILogos {
public:
    virtual ~ILogos() = default;
    // The image and the company's logo fields (type, size, dimensions) change together.
    virtual void Salvar(int64_t empresaId, const TLogo& logo, int64_t bytes, const std::string& tamanho) = 0;
    virtual void Remover(int64_t empresaId) = 0;
    virtual std::optional<TLogo> Ler(int64_t empresaId) = 0;
};

class IMensalistas {
public:
    virtual ~IMensalistas() = default;
    // Every customer of the company with its vehicles, by name.
    virtual std::vector<TMensalista> Listar(int64_t empresaId) = 0;
    virtual std::optional<TMensalista> PorId(int64_t empresaId, int64_t id) = 0;
    virtual int64_t Criar(const TMensalista& mensalista) = 0;
    // Writes the record (not its vehicles); the vehicles follow its active flag.
    virtual void Salvar(const TMensalista& mensalista) = 0;
    virtual int64_t AdicionarVeiculo(const TVeiculoMensalista& veiculo) = 0;
    // False when the customer has no vehicle of that id.
    virtual bool RemoverVeiculo(int64_t mensalistaId, int64_t veiculoId) = 0;
    // The active contract holding that plate, if any.
    virtual std::optional<TMensalista> AtivoDaPlaca(int64_t empresaId, const std::string& placa) = 0;
    // Open tickets that entered under the contract, oldest first.
    virtual std::vector<TTicket> NoPatio(int64_t empresaId, int64_t mensalistaId) = 0;
    virtual void MarcarTicket(int64_t ticketId, int64_t mensalistaId) = 0;
    // Books the fee into its drawer (CaixaId) if any.
    virtual int64_t Receber(const TMensalidade& mensalidade) = 0;
    // Newest competence first.
    virtual std::vector<TMensalidade> Mensalidades(int64_t mensalistaId, int limite) = 0;
    virtual bool CompetenciaRecebida(int64_t mensalistaId, const std::string& competencia) = 0;
    // Fees booked into a drawer, in the order received, with the customer's name.
    virtual std::vector<TMensalidade> DoCaixa(int64_t caixaId) = 0;
};

// Sums of a period for the reports, computed by the database. De and Ate are UTC seconds
// (Ate excluded); days and hours are the lot's local ones, "yyyy-mm-dd" and 0 to 23.
class IRelatorios {
public:
    virtual ~IRelatorios() = default;
    // Finalised tickets by the day they left, in day order.
    virtual std::vector<TFaturamentoDia> FaturamentoPorDia(int64_t empresaId, int64_t de, int64_t ate) = 0;
    // The money those tickets were paid with, per method name, largest first.
    virtual std::vector<TRecebidoForma> RecebidoPorForma(int64_t empresaId, int64_t de, int64_t ate) = 0;
    // Entries (and the cancelled among them) by the day they came in, exits by the day they left.
    virtual std::vector<TMovimentoDia> MovimentoPorDia(int64_t empresaId, int64_t de, int64_t ate) = 0;
    virtual std::array<int64_t, 24> EntradasPorHora(int64_t empresaId, int64_t de, int64_t ate) = 0;
    // Tickets cancelled in the period by the day they were cancelled and who let them in, in day order.
    virtual std::vector<TCanceladosOperador> CanceladosPorOperador(int64_t empresaId, int64_t de, int64_t ate) = 0;
    // Per operator name: tickets let in and closed, what those closings took, drawers opened and their movements.
    virtual std::vector<TMovimentoOperador> Operadores(int64_t empresaId, int64_t de, int64_t ate) = 0;
    // The items of the tickets finalised in the period (by the day they left), per catalogue entry.
    virtual std::vector<TVendaProduto> VendasPorProduto(int64_t empresaId, int64_t de, int64_t ate) = 0;
    // The fees received in the period, per monthly customer.
    virtual std::vector<TMensalidadesRecebidas> MensalidadesPorMensalista(int64_t empresaId, int64_t de, int64_t ate)
        = 0;
};

class ICobrancasPix {
public:
    virtual ~ICobrancasPix() = default;
    // Stores a new live charge (its Id comes filled in); Conflito, nothing written, when the ticket has
    // another live charge.
    virtual TDesfecho Criar(TCobrancaTicket& cobranca) = 0;
    virtual std::optional<TCobrancaTicket> UltimaDoTicket(int64_t empresaId, int64_t ticketId) = 0;
    virtual std::optional<TCobrancaTicket> PorTxid(int64_t empresaId, const std::string& txid) = 0;
    // A live charge ends ("removida" or "expirada"); false when it was no longer live.
    virtual bool Encerrar(int64_t id, const std::string& status) = 0;
    // A live or expired charge becomes paid by that bank payment; false when it was paid already.
    virtual bool MarcarPaga(int64_t id, const std::string& endToEndId, int64_t pagoEm) = 0;
    virtual void MarcarSemBaixa(int64_t id) = 0;
    // Claims up to Limite live charges that expired after Desde and no instance holds at Agora, holding
    // them until Ate: concurrent claims, from any instance, never return the same charge.
    virtual std::vector<TCobrancaTicket> Reservar(int limite, int64_t agora, int64_t ate, int64_t desde) = 0;
    // Claims the companies with the bank on whose sweep is due at Agora, until Ate, the same way.
    virtual std::vector<int64_t> ReservarVarreduras(int64_t agora, int64_t ate) = 0;
};

class IBanco {
public:
    virtual ~IBanco() = default;
    virtual void Migrar() = 0;
    virtual bool Disponivel() = 0;
    // Runs Trabalho as one unit: every call it makes to the port is written, or none is (an
    // exception undoes them and goes on). Calls of other threads wait or do not see it meanwhile.
    virtual void EmUmaTransacao(const std::function<void()>& trabalho) = 0;
    virtual IEmpresas& Empresas() = 0;
    virtual IUsuarios& Usuarios() = 0;
    virtual ISessoes& Sessoes() = 0;
    virtual ICodigos& Codigos() = 0;
    virtual ITentativasLogin& TentativasLogin() = 0;
    virtual ICorreio& Correio() = 0;
    virtual IEstacoes& Estacoes() = 0;
    virtual IFormasPagamento& FormasPagamento() = 0;
    virtual IIdempotencia& Idempotencia() = 0;
    virtual IVersoes& Versoes() = 0;
    virtual IAjustes& Ajustes() = 0;
    virtual ITarifas& Tarifas() = 0;
    virtual ITickets& Tickets() = 0;
    virtual ICaixas& Caixas() = 0;
    virtual ILogos& Logos() = 0;
    virtual IMensalistas& Mensalistas() = 0;
    virtual IRelatorios& Relatorios() = 0;
    virtual ICelulares& Celulares() = 0;
    virtual IContasBancarias& ContasBancarias() = 0;
    virtual ICobrancasPix& CobrancasPix() = 0;
    virtual IProdutos& Produtos() = 0;
    virtual IItensTicket& ItensTicket() = 0;
};
