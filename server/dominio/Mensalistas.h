#pragma once
// Monthly customers: their record and plates, the contract's situation, the fees that
// keep it in force, and what the gate makes of one of their cars.
#include <optional>
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Resultado.h"

// The record as the request gave it; texts still to be trimmed and checked.
struct TFichaMensalista {
    std::string Nome, CpfCnpj, Telefone, Whatsapp, Email, Observacao;
    int64_t Valor = 0; // centavos; negative when unreadable
    int64_t DiaVencimento = 10;
    std::string ValidoAte; // empty: no end date
    std::optional<bool> Ativo; // absent: a new contract is active, an existing one keeps its flag
    bool VariosVeiculos = true;
    int64_t LimiteVeiculos = 0;
};

// A customer as answered: the record, its situation and its latest fees.
struct TVisaoMensalista {
    TMensalista Mensalista;
    std::string Situacao; // "vencido", "vencendo", "inativo" or "em_dia"
    std::vector<TMensalidade> Pagamentos; // newest competence first; empty in lists
};

// Days before the end date from which a contract is "vencendo".
inline constexpr int DiasDeAvisoVencimento = 5;
// How many of the latest fees a customer's detail carries.
inline constexpr int MensalidadesNoDetalhe = 12;

// The lot's date today, "yyyy-mm-dd" on the server's local clock.
std::string Hoje(TAmbiente& a);
std::string Situacao(const TMensalista& m, const std::string& hoje);
// In force: active and, when it has an end date, not past it.
bool EmVigor(const TMensalista& m, const std::string& hoje);
// The end date after the fee of the month `competencia` ("yyyy-mm"): the due day of the following month, never
// earlier than the current end; a contract without end date keeps none. Empty optional for a bad month.
std::optional<std::string> ValidadeAposMensalidade(const TMensalista& m, const std::string& competencia);

// Name (letter case ignored) or plate part; every customer for a blank term.
std::vector<TVisaoMensalista> ListarMensalistas(TAmbiente& a, int64_t empresaId, const std::string& busca);
TResultado<TVisaoMensalista> DetalharMensalista(TAmbiente& a, int64_t empresaId, int64_t id);
TResultado<TVisaoMensalista> CriarMensalista(
    TAmbiente& a, int64_t empresaId, const TResultado<TFichaMensalista>& ficha);
// The whole record is replaced: what the request left out takes its default (no end date included).
TResultado<TVisaoMensalista> AlterarMensalista(
    TAmbiente& a, int64_t empresaId, int64_t id, const TResultado<TFichaMensalista>& ficha);

struct TNovoVeiculo {
    std::string Placa, Modelo, Cor;
};
// A plate sits in one active contract at most.
TResultado<TVisaoMensalista> AdicionarVeiculo(
    TAmbiente& a, int64_t empresaId, int64_t id, const TResultado<TNovoVeiculo>& veiculo);
TResultado<TVisaoMensalista> RemoverVeiculo(TAmbiente& a, int64_t empresaId, int64_t id, int64_t veiculoId);

struct TDadosMensalidade {
    std::string Competencia; // "yyyy-mm"
    int64_t Valor = 0; // centavos; 0 when missing or unreadable
    int64_t FormaId = 0;
    bool Repetir = false; // a second fee of the same month was asked for on purpose
};
struct TPedidoMensalidade {
    int64_t EmpresaId = 0, MensalistaId = 0;
    std::string Estacao;
    TUsuario Operador;
    // The body as read; a refusal here is reported once the customer is known.
    TResultado<TDadosMensalidade> Dados = TDadosMensalidade{};
};
// Records the fee into the workstation's open drawer (or none) and extends the contract.
TResultado<TVisaoMensalista> ReceberMensalidade(TAmbiente& a, const TPedidoMensalidade& pedido);

// How a fee reads among the drawer's movements: "Mensalidade 02/2027 Ana Souza - Dinheiro".
std::string DescricaoNoCaixa(const TMensalidade& mensalidade);

// A monthly customer's car at the gate.
struct TMensalistaNaPortaria {
    TMensalista Contrato;
    bool EmVigor = false;
    int64_t Limite = 0; // how many of its cars may be in the yard at once; 0 = no limit
    std::vector<TTicket> Dentro; // its other cars in the yard under the contract, oldest first
    bool LimiteAtingido() const { return Limite > 0 && static_cast<int64_t>(Dentro.size()) >= Limite; }
    // This entry is under the contract: no parking charge.
    bool SemCobranca() const { return EmVigor && !LimiteAtingido(); }
};
// The active contract of the plate (normalised), if any.
std::optional<TMensalistaNaPortaria> MensalistaNaPortaria(TAmbiente& a, int64_t empresaId, const std::string& placa);
// Registers the ticket, marking it as the contract's when the plate's contract takes it without
// charge; the decision and the entry are one unit, so two cars cannot both take the last place.
TDesfecho RegistrarEntrada(TAmbiente& a, TTicket& t);
