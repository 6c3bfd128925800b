#include "Demonstracao.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "BancoSqlite.h"
#include "Contas.h"
#include "Cobranca.h"
#include "Patio.h"
#include "Relogio.h"

namespace {

// One tariff: centavos for the half hour, the hour bands (what each further hour adds), the
// daily cap and the overnight charge; open 24 hours, the first 10 minutes free and 10 grace
// minutes on each hour.
TTarifa Tarifa(
    int Dia, int64_t Valor30, std::vector<int64_t> Horas, int64_t Diaria, int64_t Noturno, const std::string& Mensagem)
{
    TTarifa T;
    T.Dia = Dia;
    T.Tolerancia = 10;
    T.ToleranciaAtiva = true;
    T.Valor30 = Valor30;
    T.Valor30Ativo = true;
    for (size_t N = 0; N < Horas.size() && N < T.Horas.size(); ++N) {
        T.Horas[N] = Horas[N];
        T.HoraAtiva[N] = true;
    }
    T.GracaHoras = 10;
    T.Funciona24h = true;
    T.Diaria = Diaria;
    T.DiariaAtiva = true;
    T.Noturno = Noturno;
    T.NoturnoAtivo = true;
    T.FimNoturno = 6 * 60;
    T.Mensagem = Mensagem;
    return T;
}

bool TemForma(const std::vector<TFormaPagamento>& Formas, const TFormaPagamento& Procurada)
{
    return std::any_of(Formas.begin(), Formas.end(),
        [&](const TFormaPagamento& F) { return F.Tipo == Procurada.Tipo || F.Nome == Procurada.Nome; });
}

TProduto Produto(
    const std::string& descricao, const std::string& tipo, int64_t preco, int64_t estoque, bool valorVariavel = false)
{
    TProduto produto;
    produto.Descricao = descricao;
    produto.Tipo = tipo;
    produto.Preco = preco;
    produto.ControlaEstoque = estoque > 0;
    produto.Estoque = estoque * 1000;
    produto.EstoqueMinimo = produto.ControlaEstoque ? 5000 : 0;
    produto.ValorVariavel = valorVariavel;
    return produto;
}

TVeiculoMensalista Veiculo(const std::string& placa, const std::string& modelo, const std::string& cor)
{
    TVeiculoMensalista veiculo;
    veiculo.Placa = placa;
    veiculo.Modelo = modelo;
    veiculo.Cor = cor;
    return veiculo;
}

int CriarCatalogo(IBanco& banco, int64_t empresaId)
{
    const auto existentes = banco.Produtos().Listar(empresaId, true);
    int criados = 0;
    for (TProduto produto : CatalogoDemonstracao()) {
        const bool existe = std::any_of(existentes.begin(), existentes.end(),
            [&produto](const TProduto& outro) { return outro.Descricao == produto.Descricao; });
        if (existe)
            continue;
        produto.EmpresaId = empresaId;
        banco.Produtos().Criar(produto);
        ++criados;
    }
    return criados;
}

bool CriarMensalista(IBanco& banco, int64_t empresaId)
{
    TMensalista mensalista = MensalistaDemonstracao();
    const auto existentes = banco.Mensalistas().Listar(empresaId);
    const bool existe = std::any_of(existentes.begin(), existentes.end(),
        [&mensalista](const TMensalista& outro) { return outro.Nome == mensalista.Nome; });
    if (existe)
        return false;
    mensalista.EmpresaId = empresaId;
    const int64_t id = banco.Mensalistas().Criar(mensalista);
    for (TVeiculoMensalista veiculo : mensalista.Veiculos) {
        veiculo.EmpresaId = empresaId;
        veiculo.MensalistaId = id;
        banco.Mensalistas().AdicionarVeiculo(veiculo);
    }
    return true;
}

} // namespace

std::vector<TProduto> CatalogoDemonstracao()
{
    return {Produto("Água mineral 500 ml", "V", 400, 48), Produto("Refrigerante lata", "V", 600, 36),
        Produto("Lavagem simples", "S", 3500, 0), Produto("Lavagem completa", "S", 6000, 0),
        Produto("Serviço avulso", "S", 0, 0, true)};
}

TMensalista MensalistaDemonstracao()
{
    TMensalista mensalista;
    mensalista.Nome = "Transportadora Rio Claro";
    mensalista.Telefone = "(11) 3333-4444";
    mensalista.Valor = 25000;
    mensalista.DiaVencimento = 10;
    mensalista.VariosVeiculos = true;
    mensalista.LimiteVeiculos = 1;
    mensalista.Veiculos = {Veiculo("RCL1A23", "Fiorino", "Branco"), Veiculo("RCL4B56", "Saveiro", "Prata")};
    return mensalista;
}

const std::vector<TVeiculoDemo>& VeiculosDemonstracao()
{
    static const std::vector<TVeiculoDemo> Veiculos{
        {"MGT3C45", "Jeep", "Compass", "Cinza", 2 * 1440 + 3 * 60 + 10},
        {"PRS7J12", "Renault", "Kwid", "Azul", 1440 + 2 * 60 + 40},
        {"ABC1D23", "Fiat", "Strada", "Vermelho", 9 * 60 + 15},
        {"RIO2A19", "Toyota", "Corolla", "Preto", 4 * 60 + 50},
        {"QWE4R56", "Hyundai", "HB20", "Prata", 95},
        {"BRA2E19", "Chevrolet", "Onix", "Branco", 25},
    };
    return Veiculos;
}

std::vector<TTarifa> SemanaDemonstracao()
{
    const std::string Semana = "Tolerância de 10 minutos. Diária R$ 50,00; pernoite R$ 30,00.";
    const std::string FimDeSemana = "Tolerância de 10 minutos. Diária R$ 40,00; pernoite R$ 25,00.";
    std::vector<TTarifa> Dias;
    Dias.push_back(Tarifa(0, 700, {1200, 500, 500}, 4000, 2500, FimDeSemana));
    for (int Dia = 1; Dia <= 5; ++Dia)
        Dias.push_back(Tarifa(Dia, 900, {1500, 700, 600, 600}, 5000, 3000, Semana));
    Dias.push_back(Tarifa(6, 800, {1300, 600, 500}, 4000, 2500, FimDeSemana));
    return Dias;
}

TDemonstracaoPreparada PrepararDemonstracao(IBanco& Banco, int64_t EmpresaId, int64_t Agora)
{
    TDemonstracaoPreparada Feito;
    Banco.Tarifas().Salvar(EmpresaId, SemanaDemonstracao());

    const std::vector<TFormaPagamento> Existentes = Banco.FormasPagamento().Listar(EmpresaId, true);
    for (TFormaPagamento Forma : FormasPagamentoIniciais()) {
        if (TemForma(Existentes, Forma))
            continue;
        Forma.EmpresaId = EmpresaId;
        Banco.FormasPagamento().Criar(Forma);
        ++Feito.FormasCriadas;
    }

    Feito.ProdutosCriados = CriarCatalogo(Banco, EmpresaId);
    Feito.MensalistaCriado = CriarMensalista(Banco, EmpresaId);

    for (const TVeiculoDemo& V : VeiculosDemonstracao()) {
        TTicket T;
        T.EmpresaId = EmpresaId;
        T.Placa = V.Placa;
        T.Marca = V.Marca;
        T.Modelo = V.Modelo;
        T.Cor = V.Cor;
        T.Entrada = Agora - V.MinutosNoPatio * 60;
        T.OperadorEntrada = "Administrador";
        T.Link = NovoLinkPublico();
        if (Banco.Tickets().Entrar(T) == TDesfecho::Conflito)
            Feito.JaNoPatio.push_back(V.Placa);
        else
            Feito.NoPatio.push_back(T);
    }
    return Feito;
}

int PrepararDemoCmd(const std::map<std::string, std::string>& Opcoes, std::ostream& Saida, std::ostream& Erros)
{
    const auto Opcao = [&Opcoes](const std::string& Nome, const std::string& Padrao) {
        const auto It = Opcoes.find(Nome);
        return It == Opcoes.end() ? Padrao : It->second;
    };
    int64_t EmpresaId = 0;
    try {
        size_t Lidos = 0;
        const std::string Texto = Opcao("empresa", "");
        EmpresaId = std::stoll(Texto, &Lidos);
        if (Lidos != Texto.size())
            EmpresaId = 0;
    } catch (const std::exception&) {
        EmpresaId = 0;
    }
    if (EmpresaId <= 0) {
        Erros << "Informe --empresa com o id da empresa de demonstração.\n";
        return 2;
    }
    try {
        TBancoSqlite Banco(Opcao("banco", "tarvola.db"));
        Banco.Migrar();
        if (!Banco.Empresas().PorId(EmpresaId)) {
            Erros << "Empresa " << EmpresaId << " não encontrada.\n";
            return 1;
        }
        const int64_t Agora = TRelogioSistema().Agora();
        const TDemonstracaoPreparada Feito = PrepararDemonstracao(Banco, EmpresaId, Agora);
        Saida << "Tarifas da semana gravadas (segunda a sexta, sábado e domingo).\n"
              << "Formas de pagamento novas: " << Feito.FormasCriadas << ".\n"
              << "Produtos e serviços novos: " << Feito.ProdutosCriados << ".\n";
        if (Feito.MensalistaCriado)
            Saida << "Mensalista criado: " << MensalistaDemonstracao().Nome << " (placas RCL1A23 e RCL4B56).\n";
        for (const TTicket& T : Feito.NoPatio)
            Saida << "No pátio: " << T.Placa << " (ticket " << T.Numero << ", há "
                  << DuracaoTexto((Agora - T.Entrada) / 60) << ")\n";
        for (const std::string& Placa : Feito.JaNoPatio)
            Saida << "Já estava no pátio: " << Placa << "\n";
        return 0;
    } catch (const TErroBanco& E) {
        Erros << "Erro no banco de dados: " << E.what() << "\n";
        return 1;
    }
}
