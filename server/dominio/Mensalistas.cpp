/*
 * Keeps monthly customers: their records, plates and fees, the contract's situation on a given
 * day, and whether a car entering the yard is charged. Dates travel as zero-padded "yyyy-mm-dd"
 * text. LerData, LerMes and EscreverData convert that text to and from std::chrono calendar types.
 * Changes that read and then write run inside a.Banco.EmUmaTransacao. A refusal found inside the
 * lambda is stored in a captured optional and returned after the transaction, without saving. Each
 * successful change ends with Atual, which rereads the customer so the answer shows what was
 * stored.
 */
#include "Mensalistas.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Operador.h"
#include "Patio.h"
#include "Tempo.h"

namespace {
using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::months;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month;
using std::chrono::year_month_day;

bool SoDigitos(const std::string& texto, size_t inicio, size_t quantos)
{
    // The caller must make sure that inicio + quantos fits in the text. LerMes and LerData check
    // the length before calling.
    return std::all_of(texto.begin() + static_cast<std::ptrdiff_t>(inicio),
        texto.begin() + static_cast<std::ptrdiff_t>(inicio + quantos), [](char c) { return c >= '0' && c <= '9'; });
}

int Numero(const std::string& texto, size_t inicio, size_t quantos)
{
    // This is only called on spans that SoDigitos has accepted, and those are at most four digits
    // long, so std::stoi neither throws nor overflows.
    return std::stoi(texto.substr(inicio, quantos));
}

bool AnoAceito(int ano)
{
    // Years outside 2000 to 2200 are refused. For example, "1999-12" reads as no month at all.
    return ano >= 2000 && ano <= 2200;
}

// "yyyy-mm".
std::optional<year_month> LerMes(const std::string& texto)
{
    // The layout is checked before any number is read. "2027-2" has 6 characters and is refused
    // here.
    if (texto.size() != 7 || texto[4] != '-' || !SoDigitos(texto, 0, 4) || !SoDigitos(texto, 5, 2))
        return std::nullopt;
    const year_month mes{year{Numero(texto, 0, 4)}, month{static_cast<unsigned>(Numero(texto, 5, 2))}};
    // ok() rejects months 00 and 13, which the digit check alone lets through.
    if (!mes.ok() || !AnoAceito(static_cast<int>(mes.year())))
        return std::nullopt;
    return mes;
}

// "yyyy-mm-dd".
std::optional<year_month_day> LerData(const std::string& texto)
{
    // The dash at position 4 and the month digits are checked by LerMes on the first 7 characters.
    if (texto.size() != 10 || texto[7] != '-' || !SoDigitos(texto, 8, 2))
        return std::nullopt;
    const auto mes = LerMes(texto.substr(0, 7));
    if (!mes)
        return std::nullopt;
    // ok() checks the day against the real month. "2027-02-30" is refused and "2028-02-29" is
    // accepted.
    const year_month_day data = *mes / day{static_cast<unsigned>(Numero(texto, 8, 2))};
    if (!data.ok())
        return std::nullopt;
    return data;
}

std::string EscreverData(const year_month_day& data)
{
    // The year is at most 2200 and month and day have two digits, so 10 characters plus the
    // terminator fit in 16.
    char texto[16];
    std::snprintf(texto, sizeof texto, "%04d-%02u-%02u", static_cast<int>(data.year()),
        static_cast<unsigned>(data.month()), static_cast<unsigned>(data.day()));
    return texto;
}

// "mm/aaaa", as people read a month.
std::string MesBr(const std::string& competencia)
{
    // The input must already have the "yyyy-mm" layout. For example, "2027-02" becomes "02/2027".
    return competencia.substr(5, 2) + "/" + competencia.substr(0, 4);
}

// Capitals for searching: ASCII and the accented letters of Portuguese (UTF-8, Latin-1 block).
std::string Maiusculas(const std::string& texto)
{
    std::string saida = texto;
    // Lowercase bytes after lead byte 0xC3 (à to þ, UTF-8) move down 0x20 to their capitals, so
    // "ç" (C3 A7) becomes "Ç" (C3 87). The division sign 0xB7 is left alone. The ++i skips the
    // continuation byte, so it is never read as a character of its own.
    for (size_t i = 0; i < saida.size(); ++i) {
        const auto c = static_cast<unsigned char>(saida[i]);
        if (c >= 'a' && c <= 'z')
            saida[i] = static_cast<char>(c - 32);
        else if (c == 0xC3 && i + 1 < saida.size()) {
            const auto proximo = static_cast<unsigned char>(saida[i + 1]);
            if (proximo >= 0xA0 && proximo <= 0xBE && proximo != 0xB7)
                saida[i + 1] = static_cast<char>(proximo - 0x20);
            ++i;
        }
    }
    return saida;
}

// Nome must already be in capitals. Placa is the normalised form of the term, and it is empty when
// the term has no letters or digits. In that case only the name is searched.
bool Corresponde(const TMensalista& m, const std::string& nome, const std::string& placa)
{
    if (Maiusculas(m.Nome).find(nome) != std::string::npos)
        return true;
    return !placa.empty() && std::any_of(m.Veiculos.begin(), m.Veiculos.end(), [&](const TVeiculoMensalista& v) {
        return v.Placa.find(placa) != std::string::npos;
    });
}

TRecusa NaoEncontrado()
{
    return ::NaoEncontrado("Mensalista não encontrado.");
}

TRecusa PlacaDeOutro(const std::string& placa, const TMensalista& dono)
{
    return Conflito("placa_de_outro_mensalista", "A placa " + placa + " já é do mensalista " + dono.Nome + ".");
}

// Only the detail view loads the latest MensalidadesNoDetalhe fees. Lists skip this query for each
// customer.
TVisaoMensalista Visao(TAmbiente& a, const TMensalista& m, bool comPagamentos)
{
    TVisaoMensalista v{m, Situacao(m, Hoje(a)), {}};
    if (comPagamentos)
        v.Pagamentos = a.Banco.Mensalistas().Mensalidades(m.Id, MensalidadesNoDetalhe);
    return v;
}

TResultado<TVisaoMensalista> Atual(TAmbiente& a, int64_t empresaId, int64_t id)
{
    const auto m = a.Banco.Mensalistas().PorId(empresaId, id);
    if (!m)
        return NaoEncontrado();
    return Visao(a, *m, true);
}

// The record checked and trimmed into M; a refusal when it cannot be kept.
std::optional<TRecusa> Preencher(TMensalista& m, const TFichaMensalista& f)
{
    m.Nome = Aparado(f.Nome, 120);
    if (m.Nome.empty())
        return Invalido("Informe o nome.");
    if (f.Valor < 0)
        return Invalido("Mensalidade inválida.");
    if (f.DiaVencimento < 1 || f.DiaVencimento > 28)
        return Invalido("O dia de vencimento deve ficar entre 1 e 28.");
    if (!f.ValidoAte.empty() && !LerData(f.ValidoAte))
        return Invalido("Data de validade inválida. Use aaaa-mm-dd.");
    if (f.VariosVeiculos && (f.LimiteVeiculos < 0 || f.LimiteVeiculos > 99))
        return Invalido("Quantidade de carros inválida. Use 0 (sem limite) ou de 2 a 99.");
    m.CpfCnpj = Aparado(f.CpfCnpj, 18);
    m.Telefone = Aparado(f.Telefone, 20);
    m.Whatsapp = Aparado(f.Whatsapp, 20);
    m.Email = Aparado(f.Email, 120);
    m.Observacao = Aparado(f.Observacao, 500);
    m.Valor = f.Valor;
    m.DiaVencimento = f.DiaVencimento;
    m.ValidoAte = f.ValidoAte;
    m.VariosVeiculos = f.VariosVeiculos;
    m.LimiteVeiculos = f.VariosVeiculos ? f.LimiteVeiculos : 0;
    return std::nullopt;
}

// A contract being made active must not take a plate another active contract holds.
std::optional<TRecusa> PlacasLivres(TAmbiente& a, const TMensalista& m)
{
    // Each of the contract's plates is looked up among active contracts. A hit on this same
    // contract is allowed. The first plate held by another contract refuses the change.
    for (const auto& v : m.Veiculos) {
        const auto dono = a.Banco.Mensalistas().AtivoDaPlaca(m.EmpresaId, v.Placa);
        if (dono && dono->Id != m.Id)
            return PlacaDeOutro(v.Placa, *dono);
    }
    return std::nullopt;
}

// The date is read without a check, so the caller must pass a date that LerData accepts.
sys_days DiaDe(const std::string& data)
{
    return sys_days{*LerData(data)};
}
} // namespace

std::string Hoje(TAmbiente& a)
{
    const int64_t local = ParaLocal(a.Relogio.Agora());
    // This is floor division, so instants before the epoch fall on the previous day. For local =
    // -1: (-1 - 86399) / 86400 = -1, which is 1969-12-31. Plain division would give 0, which is
    // 1970-01-01.
    const int64_t dias = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    return EscreverData(year_month_day{sys_days{days{dias}}});
}

// An end date that cannot be read counts as no end date. With 5 warning days and an end of
// 2027-03-10, today 2027-03-05 is "vencendo" (5 days left), 2027-03-10 is still "vencendo", and
// 2027-03-11 is "vencido".
std::string Situacao(const TMensalista& m, const std::string& hoje)
{
    if (!m.Ativo)
        return "inativo";
    if (m.ValidoAte.empty() || !LerData(m.ValidoAte))
        return "em_dia";
    const sys_days fim = DiaDe(m.ValidoAte);
    const sys_days dia = DiaDe(hoje);
    if (fim < dia)
        return "vencido";
    if (fim - dia <= days{DiasDeAvisoVencimento})
        return "vencendo";
    return "em_dia";
}

bool EmVigor(const TMensalista& m, const std::string& hoje)
{
    // Plain text comparison orders zero-padded "yyyy-mm-dd" dates correctly. The end day itself is
    // still in force.
    return m.Ativo && (m.ValidoAte.empty() || m.ValidoAte >= hoje);
}

std::optional<std::string> ValidadeAposMensalidade(const TMensalista& m, const std::string& competencia)
{
    const auto mes = LerMes(competencia);
    if (!mes)
        return std::nullopt;
    if (m.ValidoAte.empty())
        return std::string();
    const year_month seguinte = *mes + months{1};
    const std::string nova
        = EscreverData(seguinte / day{static_cast<unsigned>(std::clamp<int64_t>(m.DiaVencimento, 1, 28))});
    return std::max(nova, m.ValidoAte);
}

std::vector<TVisaoMensalista> ListarMensalistas(TAmbiente& a, int64_t empresaId, const std::string& busca)
{
    // The term is trimmed to 60 bytes and put in capitals, and the plate form is taken from that.
    // So "abc-1d23" searches names for "ABC-1D23" and plates for "ABC1D23".
    const std::string termo = Maiusculas(Aparado(busca, 60));
    const std::string placa = NormalizarPlaca(termo);
    std::vector<TVisaoMensalista> lista;
    for (const auto& m : a.Banco.Mensalistas().Listar(empresaId))
        if (termo.empty() || Corresponde(m, termo, placa))
            lista.push_back(Visao(a, m, false));
    return lista;
}

TResultado<TVisaoMensalista> DetalharMensalista(TAmbiente& a, int64_t empresaId, int64_t id)
{
    return Atual(a, empresaId, id);
}

TResultado<TVisaoMensalista> CriarMensalista(TAmbiente& a, int64_t empresaId, const TResultado<TFichaMensalista>& ficha)
{
    // A request that could not be read is refused before anything is stored.
    if (!ficha.Ok())
        return ficha.Recusa();
    TMensalista m;
    m.EmpresaId = empresaId;
    if (const auto recusa = Preencher(m, ficha.Valor()))
        return *recusa;
    // A new contract is active unless the request says otherwise.
    m.Ativo = ficha->Ativo.value_or(true);
    m.Id = a.Banco.Mensalistas().Criar(m);
    return Atual(a, empresaId, m.Id);
}

TResultado<TVisaoMensalista> AlterarMensalista(
    TAmbiente& a, int64_t empresaId, int64_t id, const TResultado<TFichaMensalista>& ficha)
{
    // An unknown customer is reported before any problem with the request body.
    std::optional<TRecusa> recusa;
    a.Banco.EmUmaTransacao([&] {
        auto m = a.Banco.Mensalistas().PorId(empresaId, id);
        if (!m) {
            recusa = NaoEncontrado();
            return;
        }
        if (!ficha.Ok()) {
            recusa = ficha.Recusa();
            return;
        }
        const bool reativado = !m->Ativo && ficha->Ativo.value_or(false);
        if ((recusa = Preencher(*m, ficha.Valor())))
            return;
        m->Ativo = ficha->Ativo.value_or(m->Ativo);
        if (reativado && (recusa = PlacasLivres(a, *m)))
            return;
        a.Banco.Mensalistas().Salvar(*m);
    });
    if (recusa)
        return *recusa;
    return Atual(a, empresaId, id);
}

TResultado<TVisaoMensalista> AdicionarVeiculo(
    TAmbiente& a, int64_t empresaId, int64_t id, const TResultado<TNovoVeiculo>& veiculo)
{
    // The checks and the insert run in one transaction, so two requests cannot both give one plate
    // to two active contracts.
    std::optional<TRecusa> recusa;
    a.Banco.EmUmaTransacao([&] {
        const auto m = a.Banco.Mensalistas().PorId(empresaId, id);
        if (!m) {
            recusa = NaoEncontrado();
            return;
        }
        if (!veiculo.Ok()) {
            recusa = veiculo.Recusa();
            return;
        }
        TVeiculoMensalista v;
        v.EmpresaId = empresaId;
        v.MensalistaId = id;
        v.Placa = NormalizarPlaca(veiculo->Placa);
        v.Modelo = Aparado(veiculo->Modelo, 60);
        v.Cor = Aparado(veiculo->Cor, 40);
        // The length is checked after normalisation. "AB-12" keeps 4 characters and is refused.
        if (v.Placa.size() < 5 || v.Placa.size() > 10) {
            recusa = Invalido("Placa inválida.");
            return;
        }
        if (std::any_of(m->Veiculos.begin(), m->Veiculos.end(),
                [&](const TVeiculoMensalista& ja) { return ja.Placa == v.Placa; })) {
            recusa = Conflito("placa_repetida", "Esta placa já está neste mensalista.");
            return;
        }
        // Only an active contract has to hold its plates alone; an inactive one may share them.
        // The duplicate check above has already ruled out this customer's own plates, so any owner
        // found here is another customer.
        if (m->Ativo)
            if (const auto dono = a.Banco.Mensalistas().AtivoDaPlaca(empresaId, v.Placa)) {
                recusa = PlacaDeOutro(v.Placa, *dono);
                return;
            }
        a.Banco.Mensalistas().AdicionarVeiculo(v);
    });
    if (recusa)
        return *recusa;
    return Atual(a, empresaId, id);
}

TResultado<TVisaoMensalista> RemoverVeiculo(TAmbiente& a, int64_t empresaId, int64_t id, int64_t veiculoId)
{
    // The store's RemoverVeiculo takes no company. The customer is therefore looked up within
    // empresaId first.
    if (!a.Banco.Mensalistas().PorId(empresaId, id))
        return NaoEncontrado();
    if (!a.Banco.Mensalistas().RemoverVeiculo(id, veiculoId))
        return ::NaoEncontrado("Veículo não encontrado.");
    return Atual(a, empresaId, id);
}

TResultado<TVisaoMensalista> ReceberMensalidade(TAmbiente& a, const TPedidoMensalidade& pedido)
{
    std::optional<TRecusa> recusa;
    a.Banco.EmUmaTransacao([&] {
        auto m = a.Banco.Mensalistas().PorId(pedido.EmpresaId, pedido.MensalistaId);
        if (!m) {
            recusa = NaoEncontrado();
            return;
        }
        if (!pedido.Dados.Ok()) {
            recusa = pedido.Dados.Recusa();
            return;
        }
        const TDadosMensalidade& dados = pedido.Dados.Valor();
        // The checks run in order: customer found, body readable, contract active, month readable,
        // value positive, payment method active, drawer open when the company requires it, month
        // not already paid. The first one that fails is the reply.
        if (!m->Ativo) {
            recusa
                = Conflito("mensalista_inativo", "Este mensalista está inativo. Reative o contrato antes de receber.");
            return;
        }
        const auto validade = ValidadeAposMensalidade(*m, dados.Competencia);
        if (!validade) {
            recusa = Invalido("Informe a competência no formato aaaa-mm.");
            return;
        }
        if (dados.Valor <= 0) {
            recusa = Invalido("Informe o valor recebido.");
            return;
        }
        const auto forma = a.Banco.FormasPagamento().PorId(pedido.EmpresaId, dados.FormaId);
        if (!forma || !forma->Ativo) {
            recusa = Invalido("Forma de pagamento não encontrada.", "forma_invalida");
            return;
        }
        const auto caixa = a.Banco.Caixas().Aberto(pedido.EmpresaId, pedido.Estacao);
        // Because of short-circuit evaluation, the company is read only when there is no open
        // drawer.
        if (!caixa && a.Banco.Empresas().PorId(pedido.EmpresaId)->Cfg.ExigirCaixaAberto) {
            recusa = Conflito("caixa_fechado", "Abra o caixa antes de receber a mensalidade.");
            return;
        }
        // a second fee of one month is nearly always a repeated click or a lost reply retried by hand.
        if (!dados.Repetir && a.Banco.Mensalistas().CompetenciaRecebida(m->Id, dados.Competencia)) {
            recusa = Conflito("competencia_recebida",
                "A mensalidade de " + MesBr(dados.Competencia)
                    + " já foi recebida. Para receber de novo a mesma competência, confirme o recebimento repetido.");
            return;
        }
        TMensalidade d;
        d.EmpresaId = pedido.EmpresaId;
        d.MensalistaId = m->Id;
        d.Competencia = dados.Competencia;
        d.Valor = dados.Valor;
        d.FormaId = forma->Id;
        d.Forma = forma->Nome;
        d.Tipo = forma->Tipo;
        d.RecebidoEm = a.Relogio.Agora();
        d.Estacao = pedido.Estacao;
        d.Operador = NomeDoOperador(pedido.Operador);
        // With no open drawer, the fee is stored without a CaixaId.
        if (caixa)
            d.CaixaId = caixa->Id;
        // The fee and the new end date are written in the same transaction, so a fee is never kept
        // without its extension.
        a.Banco.Mensalistas().Receber(d);
        m->ValidoAte = *validade;
        a.Banco.Mensalistas().Salvar(*m);
    });
    if (recusa)
        return *recusa;
    return Atual(a, pedido.EmpresaId, pedido.MensalistaId);
}

std::string DescricaoNoCaixa(const TMensalidade& mensalidade)
{
    return "Mensalidade " + MesBr(mensalidade.Competencia) + " " + mensalidade.NomeMensalista + " - "
        + mensalidade.Forma;
}

std::optional<TMensalistaNaPortaria> MensalistaNaPortaria(TAmbiente& a, int64_t empresaId, const std::string& placa)
{
    // Limite is 1 for a single-car contract, and LimiteVeiculos 0 means no limit. The car at the
    // gate is left out of Dentro, so it does not count against its own entry. Example: with limit
    // 2 and two other cars inside, the limit is reached and this entry is charged.
    const auto m = a.Banco.Mensalistas().AtivoDaPlaca(empresaId, placa);
    if (!m)
        return std::nullopt;
    TMensalistaNaPortaria p;
    p.Contrato = *m;
    p.EmVigor = EmVigor(*m, Hoje(a));
    p.Limite = m->VariosVeiculos ? m->LimiteVeiculos : 1;
    for (const auto& t : a.Banco.Mensalistas().NoPatio(empresaId, m->Id))
        if (t.Placa != placa)
            p.Dentro.push_back(t);
    return p;
}

TDesfecho RegistrarEntrada(TAmbiente& a, TTicket& t)
{
    TDesfecho desfecho = TDesfecho::Feito;
    a.Banco.EmUmaTransacao([&] {
        // Service-only tickets charge the services alone whoever owns the car.
        const auto contrato = t.Tipo == "avulso" ? MensalistaNaPortaria(a, t.EmpresaId, t.Placa) : std::nullopt;
        // The flag is set before Entrar, so the stored ticket already carries it. The contract
        // link is written only when the entry succeeded, because t.Id is read after Entrar. On a
        // conflict, nothing is marked.
        t.Mensalista = contrato && contrato->SemCobranca();
        desfecho = a.Banco.Tickets().Entrar(t);
        if (desfecho == TDesfecho::Feito && t.Mensalista)
            a.Banco.Mensalistas().MarcarTicket(t.Id, contrato->Contrato.Id);
    });
    return desfecho;
}
