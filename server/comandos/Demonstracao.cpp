/*
 * Seeds one company with demo data: a week of tariffs, payment methods, a product catalogue, one
 * monthly customer and vehicles already parked. PrepararDemonstracao writes all of it through
 * IBanco. Payment methods, products and the customer are skipped when a match already exists, by
 * type or name, description, and name respectively, so a rerun adds only what is missing. The
 * tariffs are saved again on every run. PrepararDemoCmd parses the options, opens and migrates the
 * database and checks that the company exists before calling it, then prints the counts and
 * tickets it gets back.
 */
#include "Demonstracao.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "BancoSql.h"
#include "Contas.h"
#include "Cobranca.h"
#include "Patio.h"
#include "Relogio.h"

namespace {

// One tariff: centavos for the half hour, the hour bands (what each further hour adds), the
// daily cap and the overnight charge; open 24 hours, the first 10 minutes free and 10 grace
// minutes on each hour.
TTarifa Tarifa(
    int dia, int64_t valor30, std::vector<int64_t> horas, int64_t diaria, int64_t noturno, const std::string& mensagem)
{
    TTarifa t;
    t.Dia = dia;
    t.Tolerancia = 10;
    t.ToleranciaAtiva = true;
    t.Valor30 = valor30;
    t.Valor30Ativo = true;
    // Bands beyond the capacity of t.Horas are dropped, and slots with no band given are not
    // marked active here.
    for (size_t n = 0; n < horas.size() && n < t.Horas.size(); ++n) {
        t.Horas[n] = horas[n];
        t.HoraAtiva[n] = true;
    }
    t.GracaHoras = 10;
    t.Funciona24h = true;
    t.Diaria = diaria;
    t.DiariaAtiva = true;
    t.Noturno = noturno;
    t.NoturnoAtivo = true;
    // Six hours written in minutes, the same unit as the 10-minute tolerance and grace above.
    t.FimNoturno = 6 * 60;
    t.Mensagem = mensagem;
    return t;
}

bool TemForma(const std::vector<TFormaPagamento>& formas, const TFormaPagamento& procurada)
{
    // Either a matching type or a matching name counts as already present, so a renamed method of
    // an existing type is not added a second time.
    return std::any_of(formas.begin(), formas.end(),
        [&](const TFormaPagamento& f) { return f.Tipo == procurada.Tipo || f.Nome == procurada.Nome; });
}

TProduto Produto(
    const std::string& descricao, const std::string& tipo, int64_t preco, int64_t estoque, bool valorVariavel = false)
{
    TProduto produto;
    produto.Descricao = descricao;
    produto.Tipo = tipo;
    produto.Preco = preco;
    // Stock is kept in thousandths: 48 units become 48000, and the minimum of 5000 is five units.
    // A stock of 0 turns stock control off, which gives services a minimum of 0.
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
    // Products match only by exact description. An entry whose description was edited in the
    // database gets created again.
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
    // The id returned here links each vehicle to the customer, so the vehicles can only be added
    // after the customer has been created.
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
    // Stays are in minutes: the first is 2*1440+3*60+10 = 3070, which is two days, three hours and
    // ten minutes. The vector is static, so the returned reference stays valid.
    static const std::vector<TVeiculoDemo> veiculos{
        {"MGT3C45", "Jeep", "Compass", "Cinza", 2 * 1440 + 3 * 60 + 10},
        {"PRS7J12", "Renault", "Kwid", "Azul", 1440 + 2 * 60 + 40},
        {"ABC1D23", "Fiat", "Strada", "Vermelho", 9 * 60 + 15},
        {"RIO2A19", "Toyota", "Corolla", "Preto", 4 * 60 + 50},
        {"QWE4R56", "Hyundai", "HB20", "Prata", 95},
        {"BRA2E19", "Chevrolet", "Onix", "Branco", 25},
    };
    return veiculos;
}

std::vector<TTarifa> SemanaDemonstracao()
{
    const std::string semana = "Tolerância de 10 minutos. Diária R$ 50,00; pernoite R$ 30,00.";
    const std::string fimDeSemana = "Tolerância de 10 minutos. Diária R$ 40,00; pernoite R$ 25,00.";
    std::vector<TTarifa> dias;
    // Pushed in day order 0, 1–5, 6, with weekdays sharing one price. For example, a weekday
    // charges 900 for the half hour and has a daily cap of 5000, which matches the "R$ 50,00" in
    // its message.
    dias.push_back(Tarifa(0, 700, {1200, 500, 500}, 4000, 2500, fimDeSemana));
    for (int dia = 1; dia <= 5; ++dia)
        dias.push_back(Tarifa(dia, 900, {1500, 700, 600, 600}, 5000, 3000, semana));
    dias.push_back(Tarifa(6, 800, {1300, 600, 500}, 4000, 2500, fimDeSemana));
    return dias;
}

TDemonstracaoPreparada PrepararDemonstracao(IBanco& banco, int64_t empresaId, int64_t agora)
{
    TDemonstracaoPreparada feito;
    // The whole week is written on every run, so tariffs edited since the last run are
    // overwritten.
    banco.Tarifas().Salvar(empresaId, SemanaDemonstracao());

    const std::vector<TFormaPagamento> existentes = banco.FormasPagamento().Listar(empresaId, true);
    for (TFormaPagamento forma : FormasPagamentoIniciais()) {
        if (TemForma(existentes, forma))
            continue;
        forma.EmpresaId = empresaId;
        banco.FormasPagamento().Criar(forma);
        ++feito.FormasCriadas;
    }

    feito.ProdutosCriados = CriarCatalogo(banco, empresaId);
    feito.MensalistaCriado = CriarMensalista(banco, empresaId);

    for (const TVeiculoDemo& v : VeiculosDemonstracao()) {
        TTicket t;
        t.EmpresaId = empresaId;
        t.Placa = v.Placa;
        t.Marca = v.Marca;
        t.Modelo = v.Modelo;
        t.Cor = v.Cor;
        // Entries are in seconds. A 25-minute stay gives agora - 1500.
        t.Entrada = agora - v.MinutosNoPatio * 60;
        t.OperadorEntrada = "Administrador";
        t.Link = NovoLinkPublico();
        // On a conflict the existing ticket is left untouched and only the plate is reported.
        if (banco.Tickets().Entrar(t) == TDesfecho::Conflito)
            feito.JaNoPatio.push_back(v.Placa);
        else
            feito.NoPatio.push_back(t);
    }
    return feito;
}

int PrepararDemoCmd(const std::map<std::string, std::string>& opcoes, std::ostream& saida, std::ostream& erros)
{
    const auto opcao = [&opcoes](const std::string& nome, const std::string& padrao) {
        const auto it = opcoes.find(nome);
        return it == opcoes.end() ? padrao : it->second;
    };
    int64_t empresaId = 0;
    // "12abc" reads 2 of 5 characters and is rejected. An empty or non-numeric value makes stoll
    // throw. Both cases end as 0, and so does a negative id, which gives exit code 2.
    try {
        size_t lidos = 0;
        const std::string texto = opcao("empresa", "");
        empresaId = std::stoll(texto, &lidos);
        if (lidos != texto.size())
            empresaId = 0;
    } catch (const std::exception&) {
        empresaId = 0;
    }
    if (empresaId <= 0) {
        erros << "Informe --empresa com o id da empresa de demonstração.\n";
        return 2;
    }
    try {
        // Defaults to "tarvola.db". Migrar runs before any query so that the tables exist.
        const auto aberto = AbrirBanco(opcao("banco", "tarvola.db"));
        IBanco& banco = *aberto;
        banco.Migrar();
        if (!banco.Empresas().PorId(empresaId)) {
            erros << "Empresa " << empresaId << " não encontrada.\n";
            return 1;
        }
        // One clock reading serves both the entries and the printed durations. Because of that,
        // each printed stay comes out as exactly (agora - Entrada) / 60 = MinutosNoPatio.
        const int64_t agora = TRelogioSistema().Agora();
        const TDemonstracaoPreparada feito = PrepararDemonstracao(banco, empresaId, agora);
        saida << "Tarifas da semana gravadas (segunda a sexta, sábado e domingo).\n"
              << "Formas de pagamento novas: " << feito.FormasCriadas << ".\n"
              << "Produtos e serviços novos: " << feito.ProdutosCriados << ".\n";
        if (feito.MensalistaCriado)
            saida << "Mensalista criado: " << MensalistaDemonstracao().Nome << " (placas RCL1A23 e RCL4B56).\n";
        for (const TTicket& t : feito.NoPatio)
            saida << "No pátio: " << t.Placa << " (ticket " << t.Numero << ", há "
                  << DuracaoTexto((agora - t.Entrada) / 60) << ")\n";
        for (const std::string& placa : feito.JaNoPatio)
            saida << "Já estava no pátio: " << placa << "\n";
        return 0;
    } catch (const TErroBanco& e) {
        erros << "Erro no banco de dados: " << e.what() << "\n";
        return 1;
    }
}
