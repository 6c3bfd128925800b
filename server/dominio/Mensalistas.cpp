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

bool SoDigitos(const std::string& Texto, size_t Inicio, size_t Quantos)
{
    return std::all_of(Texto.begin() + static_cast<std::ptrdiff_t>(Inicio),
        Texto.begin() + static_cast<std::ptrdiff_t>(Inicio + Quantos), [](char C) { return C >= '0' && C <= '9'; });
}

int Numero(const std::string& Texto, size_t Inicio, size_t Quantos)
{
    return std::stoi(Texto.substr(Inicio, Quantos));
}

bool AnoAceito(int Ano)
{
    return Ano >= 2000 && Ano <= 2200;
}

// "yyyy-mm".
std::optional<year_month> LerMes(const std::string& Texto)
{
    if (Texto.size() != 7 || Texto[4] != '-' || !SoDigitos(Texto, 0, 4) || !SoDigitos(Texto, 5, 2))
        return std::nullopt;
    const year_month Mes{year{Numero(Texto, 0, 4)}, month{static_cast<unsigned>(Numero(Texto, 5, 2))}};
    if (!Mes.ok() || !AnoAceito(static_cast<int>(Mes.year())))
        return std::nullopt;
    return Mes;
}

// "yyyy-mm-dd".
std::optional<year_month_day> LerData(const std::string& Texto)
{
    if (Texto.size() != 10 || Texto[7] != '-' || !SoDigitos(Texto, 8, 2))
        return std::nullopt;
    const auto Mes = LerMes(Texto.substr(0, 7));
    if (!Mes)
        return std::nullopt;
    const year_month_day Data = *Mes / day{static_cast<unsigned>(Numero(Texto, 8, 2))};
    if (!Data.ok())
        return std::nullopt;
    return Data;
}

std::string EscreverData(const year_month_day& Data)
{
    char Texto[16];
    std::snprintf(Texto, sizeof Texto, "%04d-%02u-%02u", static_cast<int>(Data.year()),
        static_cast<unsigned>(Data.month()), static_cast<unsigned>(Data.day()));
    return Texto;
}

// "mm/aaaa", as people read a month.
std::string MesBr(const std::string& Competencia)
{
    return Competencia.substr(5, 2) + "/" + Competencia.substr(0, 4);
}

// Capitals for searching: ASCII and the accented letters of Portuguese (UTF-8, Latin-1 block).
std::string Maiusculas(const std::string& Texto)
{
    std::string Saida = Texto;
    for (size_t I = 0; I < Saida.size(); ++I) {
        const auto C = static_cast<unsigned char>(Saida[I]);
        if (C >= 'a' && C <= 'z')
            Saida[I] = static_cast<char>(C - 32);
        else if (C == 0xC3 && I + 1 < Saida.size()) {
            const auto Proximo = static_cast<unsigned char>(Saida[I + 1]);
            if (Proximo >= 0xA0 && Proximo <= 0xBE && Proximo != 0xB7)
                Saida[I + 1] = static_cast<char>(Proximo - 0x20);
            ++I;
        }
    }
    return Saida;
}

bool Corresponde(const TMensalista& M, const std::string& Nome, const std::string& Placa)
{
    if (Maiusculas(M.Nome).find(Nome) != std::string::npos)
        return true;
    return !Placa.empty() && std::any_of(M.Veiculos.begin(), M.Veiculos.end(), [&](const TVeiculoMensalista& V) {
        return V.Placa.find(Placa) != std::string::npos;
    });
}

TRecusa NaoEncontrado()
{
    return ::NaoEncontrado("Mensalista não encontrado.");
}

TRecusa PlacaDeOutro(const std::string& Placa, const TMensalista& Dono)
{
    return Conflito("placa_de_outro_mensalista", "A placa " + Placa + " já é do mensalista " + Dono.Nome + ".");
}

TVisaoMensalista Visao(TAmbiente& A, const TMensalista& M, bool ComPagamentos)
{
    TVisaoMensalista V{M, Situacao(M, Hoje(A)), {}};
    if (ComPagamentos)
        V.Pagamentos = A.Banco.Mensalistas().Mensalidades(M.Id, MensalidadesNoDetalhe);
    return V;
}

TResultado<TVisaoMensalista> Atual(TAmbiente& A, int64_t EmpresaId, int64_t Id)
{
    const auto M = A.Banco.Mensalistas().PorId(EmpresaId, Id);
    if (!M)
        return NaoEncontrado();
    return Visao(A, *M, true);
}

// The record checked and trimmed into M; a refusal when it cannot be kept.
std::optional<TRecusa> Preencher(TMensalista& M, const TFichaMensalista& F)
{
    M.Nome = Aparado(F.Nome, 120);
    if (M.Nome.empty())
        return Invalido("Informe o nome.");
    if (F.Valor < 0)
        return Invalido("Mensalidade inválida.");
    if (F.DiaVencimento < 1 || F.DiaVencimento > 28)
        return Invalido("O dia de vencimento deve ficar entre 1 e 28.");
    if (!F.ValidoAte.empty() && !LerData(F.ValidoAte))
        return Invalido("Data de validade inválida. Use aaaa-mm-dd.");
    if (F.VariosVeiculos && (F.LimiteVeiculos < 0 || F.LimiteVeiculos > 99))
        return Invalido("Quantidade de carros inválida. Use 0 (sem limite) ou de 2 a 99.");
    M.CpfCnpj = Aparado(F.CpfCnpj, 18);
    M.Telefone = Aparado(F.Telefone, 20);
    M.Whatsapp = Aparado(F.Whatsapp, 20);
    M.Email = Aparado(F.Email, 120);
    M.Observacao = Aparado(F.Observacao, 500);
    M.Valor = F.Valor;
    M.DiaVencimento = F.DiaVencimento;
    M.ValidoAte = F.ValidoAte;
    M.VariosVeiculos = F.VariosVeiculos;
    M.LimiteVeiculos = F.VariosVeiculos ? F.LimiteVeiculos : 0;
    return std::nullopt;
}

// A contract being made active must not take a plate another active contract holds.
std::optional<TRecusa> PlacasLivres(TAmbiente& A, const TMensalista& M)
{
    for (const auto& V : M.Veiculos) {
        const auto Dono = A.Banco.Mensalistas().AtivoDaPlaca(M.EmpresaId, V.Placa);
        if (Dono && Dono->Id != M.Id)
            return PlacaDeOutro(V.Placa, *Dono);
    }
    return std::nullopt;
}

sys_days DiaDe(const std::string& Data)
{
    return sys_days{*LerData(Data)};
}
} // namespace

std::string Hoje(TAmbiente& A)
{
    const int64_t Local = ParaLocal(A.Relogio.Agora());
    const int64_t Dias = Local >= 0 ? Local / 86400 : (Local - 86399) / 86400;
    return EscreverData(year_month_day{sys_days{days{Dias}}});
}

std::string Situacao(const TMensalista& M, const std::string& Hoje)
{
    if (!M.Ativo)
        return "inativo";
    if (M.ValidoAte.empty() || !LerData(M.ValidoAte))
        return "em_dia";
    const sys_days Fim = DiaDe(M.ValidoAte);
    const sys_days Dia = DiaDe(Hoje);
    if (Fim < Dia)
        return "vencido";
    if (Fim - Dia <= days{DiasDeAvisoVencimento})
        return "vencendo";
    return "em_dia";
}

bool EmVigor(const TMensalista& M, const std::string& Hoje)
{
    return M.Ativo && (M.ValidoAte.empty() || M.ValidoAte >= Hoje);
}

std::optional<std::string> ValidadeAposMensalidade(const TMensalista& M, const std::string& Competencia)
{
    const auto Mes = LerMes(Competencia);
    if (!Mes)
        return std::nullopt;
    if (M.ValidoAte.empty())
        return std::string();
    const year_month Seguinte = *Mes + months{1};
    const std::string Nova
        = EscreverData(Seguinte / day{static_cast<unsigned>(std::clamp<int64_t>(M.DiaVencimento, 1, 28))});
    return std::max(Nova, M.ValidoAte);
}

std::vector<TVisaoMensalista> ListarMensalistas(TAmbiente& A, int64_t EmpresaId, const std::string& Busca)
{
    const std::string Termo = Maiusculas(Aparado(Busca, 60));
    const std::string Placa = NormalizarPlaca(Termo);
    std::vector<TVisaoMensalista> Lista;
    for (const auto& M : A.Banco.Mensalistas().Listar(EmpresaId))
        if (Termo.empty() || Corresponde(M, Termo, Placa))
            Lista.push_back(Visao(A, M, false));
    return Lista;
}

TResultado<TVisaoMensalista> DetalharMensalista(TAmbiente& A, int64_t EmpresaId, int64_t Id)
{
    return Atual(A, EmpresaId, Id);
}

TResultado<TVisaoMensalista> CriarMensalista(TAmbiente& A, int64_t EmpresaId, const TResultado<TFichaMensalista>& Ficha)
{
    if (!Ficha.Ok())
        return Ficha.Recusa();
    TMensalista M;
    M.EmpresaId = EmpresaId;
    if (const auto Recusa = Preencher(M, Ficha.Valor()))
        return *Recusa;
    M.Ativo = Ficha->Ativo.value_or(true);
    M.Id = A.Banco.Mensalistas().Criar(M);
    return Atual(A, EmpresaId, M.Id);
}

TResultado<TVisaoMensalista> AlterarMensalista(
    TAmbiente& A, int64_t EmpresaId, int64_t Id, const TResultado<TFichaMensalista>& Ficha)
{
    std::optional<TRecusa> Recusa;
    A.Banco.EmUmaTransacao([&] {
        auto M = A.Banco.Mensalistas().PorId(EmpresaId, Id);
        if (!M) {
            Recusa = NaoEncontrado();
            return;
        }
        if (!Ficha.Ok()) {
            Recusa = Ficha.Recusa();
            return;
        }
        const bool Reativado = !M->Ativo && Ficha->Ativo.value_or(false);
        if ((Recusa = Preencher(*M, Ficha.Valor())))
            return;
        M->Ativo = Ficha->Ativo.value_or(M->Ativo);
        if (Reativado && (Recusa = PlacasLivres(A, *M)))
            return;
        A.Banco.Mensalistas().Salvar(*M);
    });
    if (Recusa)
        return *Recusa;
    return Atual(A, EmpresaId, Id);
}

TResultado<TVisaoMensalista> AdicionarVeiculo(
    TAmbiente& A, int64_t EmpresaId, int64_t Id, const TResultado<TNovoVeiculo>& Veiculo)
{
    std::optional<TRecusa> Recusa;
    A.Banco.EmUmaTransacao([&] {
        const auto M = A.Banco.Mensalistas().PorId(EmpresaId, Id);
        if (!M) {
            Recusa = NaoEncontrado();
            return;
        }
        if (!Veiculo.Ok()) {
            Recusa = Veiculo.Recusa();
            return;
        }
        TVeiculoMensalista V;
        V.EmpresaId = EmpresaId;
        V.MensalistaId = Id;
        V.Placa = NormalizarPlaca(Veiculo->Placa);
        V.Modelo = Aparado(Veiculo->Modelo, 60);
        V.Cor = Aparado(Veiculo->Cor, 40);
        if (V.Placa.size() < 5 || V.Placa.size() > 10) {
            Recusa = Invalido("Placa inválida.");
            return;
        }
        if (std::any_of(M->Veiculos.begin(), M->Veiculos.end(),
                [&](const TVeiculoMensalista& Ja) { return Ja.Placa == V.Placa; })) {
            Recusa = Conflito("placa_repetida", "Esta placa já está neste mensalista.");
            return;
        }
        if (M->Ativo)
            if (const auto Dono = A.Banco.Mensalistas().AtivoDaPlaca(EmpresaId, V.Placa)) {
                Recusa = PlacaDeOutro(V.Placa, *Dono);
                return;
            }
        A.Banco.Mensalistas().AdicionarVeiculo(V);
    });
    if (Recusa)
        return *Recusa;
    return Atual(A, EmpresaId, Id);
}

TResultado<TVisaoMensalista> RemoverVeiculo(TAmbiente& A, int64_t EmpresaId, int64_t Id, int64_t VeiculoId)
{
    if (!A.Banco.Mensalistas().PorId(EmpresaId, Id))
        return NaoEncontrado();
    if (!A.Banco.Mensalistas().RemoverVeiculo(Id, VeiculoId))
        return ::NaoEncontrado("Veículo não encontrado.");
    return Atual(A, EmpresaId, Id);
}

TResultado<TVisaoMensalista> ReceberMensalidade(TAmbiente& A, const TPedidoMensalidade& Pedido)
{
    std::optional<TRecusa> Recusa;
    A.Banco.EmUmaTransacao([&] {
        auto M = A.Banco.Mensalistas().PorId(Pedido.EmpresaId, Pedido.MensalistaId);
        if (!M) {
            Recusa = NaoEncontrado();
            return;
        }
        if (!Pedido.Dados.Ok()) {
            Recusa = Pedido.Dados.Recusa();
            return;
        }
        const TDadosMensalidade& Dados = Pedido.Dados.Valor();
        if (!M->Ativo) {
            Recusa
                = Conflito("mensalista_inativo", "Este mensalista está inativo. Reative o contrato antes de receber.");
            return;
        }
        const auto Validade = ValidadeAposMensalidade(*M, Dados.Competencia);
        if (!Validade) {
            Recusa = Invalido("Informe a competência no formato aaaa-mm.");
            return;
        }
        if (Dados.Valor <= 0) {
            Recusa = Invalido("Informe o valor recebido.");
            return;
        }
        const auto Forma = A.Banco.FormasPagamento().PorId(Pedido.EmpresaId, Dados.FormaId);
        if (!Forma || !Forma->Ativo) {
            Recusa = Invalido("Forma de pagamento não encontrada.", "forma_invalida");
            return;
        }
        const auto Caixa = A.Banco.Caixas().Aberto(Pedido.EmpresaId, Pedido.Estacao);
        if (!Caixa && A.Banco.Empresas().PorId(Pedido.EmpresaId)->Cfg.ExigirCaixaAberto) {
            Recusa = Conflito("caixa_fechado", "Abra o caixa antes de receber a mensalidade.");
            return;
        }
        // A second fee of one month is nearly always a repeated click or a lost reply retried by hand.
        if (!Dados.Repetir && A.Banco.Mensalistas().CompetenciaRecebida(M->Id, Dados.Competencia)) {
            Recusa = Conflito("competencia_recebida",
                "A mensalidade de " + MesBr(Dados.Competencia)
                    + " já foi recebida. Para receber de novo a mesma competência, confirme o recebimento repetido.");
            return;
        }
        TMensalidade D;
        D.EmpresaId = Pedido.EmpresaId;
        D.MensalistaId = M->Id;
        D.Competencia = Dados.Competencia;
        D.Valor = Dados.Valor;
        D.FormaId = Forma->Id;
        D.Forma = Forma->Nome;
        D.Tipo = Forma->Tipo;
        D.RecebidoEm = A.Relogio.Agora();
        D.Estacao = Pedido.Estacao;
        D.Operador = NomeDoOperador(Pedido.Operador);
        if (Caixa)
            D.CaixaId = Caixa->Id;
        A.Banco.Mensalistas().Receber(D);
        M->ValidoAte = *Validade;
        A.Banco.Mensalistas().Salvar(*M);
    });
    if (Recusa)
        return *Recusa;
    return Atual(A, Pedido.EmpresaId, Pedido.MensalistaId);
}

std::optional<TMensalistaNaPortaria> MensalistaNaPortaria(TAmbiente& A, int64_t EmpresaId, const std::string& Placa)
{
    const auto M = A.Banco.Mensalistas().AtivoDaPlaca(EmpresaId, Placa);
    if (!M)
        return std::nullopt;
    TMensalistaNaPortaria P;
    P.Contrato = *M;
    P.EmVigor = EmVigor(*M, Hoje(A));
    P.Limite = M->VariosVeiculos ? M->LimiteVeiculos : 1;
    for (const auto& T : A.Banco.Mensalistas().NoPatio(EmpresaId, M->Id))
        if (T.Placa != Placa)
            P.Dentro.push_back(T);
    return P;
}

TDesfecho RegistrarEntrada(TAmbiente& A, TTicket& T)
{
    TDesfecho Desfecho = TDesfecho::Feito;
    A.Banco.EmUmaTransacao([&] {
        // Service-only tickets charge the services alone whoever owns the car.
        const auto Contrato = T.Tipo == "avulso" ? MensalistaNaPortaria(A, T.EmpresaId, T.Placa) : std::nullopt;
        T.Mensalista = Contrato && Contrato->SemCobranca();
        Desfecho = A.Banco.Tickets().Entrar(T);
        if (Desfecho == TDesfecho::Feito && T.Mensalista)
            A.Banco.Mensalistas().MarcarTicket(T.Id, Contrato->Contrato.Id);
    });
    return Desfecho;
}
