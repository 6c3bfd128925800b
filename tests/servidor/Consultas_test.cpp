// The look-ups against a local fake of each provider (BrasilAPI's CNPJ and CEP answers, a plate
// provider): found, not found, too slow, down and nonsense, over the real routes.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "ServidorTeste.h"
#include "SmtpFalso.h"

using nlohmann::json;

namespace {

// Answers as the providers do; a path it does not know is a 404, as theirs are.
class TProvedorFalso {
public:
    // Each route answers a fixed status and body, optionally after a delay in seconds. The
    // 4-second answers are the too-slow cases, and the 3-second plate is expected to give no
    // result.
    TProvedorFalso()
    {
        Servir("/api/cnpj/v1/11222333000181", 200,
            R"({"cnpj": "11222333000181", "razao_social": "ACME ESTACIONAMENTOS LTDA", "nome_fantasia": "ACME",
            "descricao_situacao_cadastral": "ATIVA", "descricao_tipo_de_logradouro": "RUA",
            "logradouro": "DAS FLORES", "numero": "10", "complemento": null, "bairro": "CENTRO",
            "municipio": "SAO PAULO", "uf": "SP", "cep": "01001000", "ddd_telefone_1": "1133334444",
            "email": null})");
        Servir("/api/cnpj/v1/11444777000161", 404,
            R"({"message": "CNPJ 11444777000161 não encontrado.", "type": "not_found", "name": "NotFoundError"})");
        Servir("/outro/cnpj/v1/11222333000181", 200, R"({"razao_social": "ACME PELO OUTRO PROVEDOR"})");
        Servir("/api/cnpj/v1/22333444000172", 200, R"({"razao_social": "LENTA LTDA"})", 4);
        Servir("/api/cnpj/v1/33444555000183", 200, "<html>manutenção</html>");
        Servir("/api/cep/v2/01001000", 200,
            R"({"cep": "01001000", "state": "SP", "city": "São Paulo", "neighborhood": "Sé",
            "street": "Praça da Sé", "service": "viacep",
            "location": {"type": "Point", "coordinates": {}}})");
        Servir("/api/cep/v2/77777777", 200, R"({"street": "Rua Lenta"})", 4);
        Servir("/api/cep/v2/88888888", 502, "Bad Gateway");
        Servir(
            "/placas/ABC1D23", 200, R"({"placa": "ABC1D23", "marca": "Chevrolet", "modelo": "Onix", "cor": "Prata"})");
        Servir("/placas/SLO1W11", 200, R"({"marca": "Fiat", "modelo": "Uno", "cor": "Azul"})", 3);
        Servir("/placas/LIX0A00", 200, R"(["Chevrolet", "Onix"])");
        // Paths with no route, such as CEP 99999999 or plate XYZ9Z99, get a JSON not-found body
        // like the provider's own 404s instead of an empty one.
        FServidor.set_error_handler([](const httplib::Request&, httplib::Response& r) {
            if (r.status == 404)
                r.set_content(R"({"message": "Não encontrado.", "type": "not_found", "name": "NotFoundError"})",
                    "application/json");
        });
        // The port is bound before the thread starts, and the loop waits until the server runs, so
        // the first request of a test cannot arrive before the fake listens.
        Porta = FServidor.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServidor.listen_after_bind(); });
        while (!FServidor.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // stop comes before join; joining first would wait forever on listen_after_bind.
    ~TProvedorFalso()
    {
        FServidor.stop();
        FThread.join();
    }
    std::string Endereco(const std::string& caminho = "") const
    {
        return "http://127.0.0.1:" + std::to_string(Porta) + caminho;
    }
    int Pedidos(const std::string& caminho)
    {
        std::lock_guard trava(FTrava);
        // operator[] inserts zero for a path never asked, so Pedidos returns 0 rather than
        // failing.
        return FPedidos[caminho];
    }
    std::string Credencial(const std::string& caminho)
    {
        std::lock_guard trava(FTrava);
        return FCredenciais[caminho];
    }

    int Porta = 0;

private:
    void Servir(const std::string& caminho, int status, const std::string& corpo, int segundos = 0)
    {
        // The handler captures caminho, status, corpo and segundos by copy, because Servir's
        // arguments are gone when a request arrives.
        FServidor.Get(caminho, [=, this](const httplib::Request& q, httplib::Response& r) {
            {
                std::lock_guard trava(FTrava);
                ++FPedidos[caminho];
                // Only the last request's Authorization header is kept per path.
                FCredenciais[caminho] = q.get_header_value("Authorization");
            }
            // The delay runs outside the lock, so a slow answer does not hold up counting on other
            // paths.
            std::this_thread::sleep_for(std::chrono::seconds(segundos));
            r.status = status;
            r.set_content(corpo, "application/json");
        });
    }

    httplib::Server FServidor;
    std::thread FThread;
    std::mutex FTrava;
    std::map<std::string, int> FPedidos;
    std::map<std::string, std::string> FCredenciais;
};

class Consultas : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    // The plate switch is written straight into the company's config. Through the route only the
    // support user can turn it on, as the last test shows.
    void ConsultaDePlaca(bool ligada)
    {
        TConfigEmpresa cfg = S.Banco->Empresas().PorId(Alfa.EmpresaId)->Cfg;
        cfg.ConsultaPlaca = ligada;
        S.Banco->Empresas().SalvarConfig(Alfa.EmpresaId, cfg);
    }

    // Provedor is declared before S, so the fake is built first and destroyed last, after the
    // server that may still be calling it.
    TProvedorFalso Provedor;
    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin, Operador;
};

const std::string Indisponivel = "Consulta indisponível: ";
const std::string AMao = ". Preencha os dados à mão.";

TEST_F(Consultas, CnpjECepNoProvedorDoOperadorOuNoPadrao)
{
    // A closed port stands for a provider that is down.
    const std::string fora = "http://127.0.0.1:" + std::to_string(PortaFechada()) + "/api";
    struct TCaso {
        const char* Rota;
        std::string Provedor; // consulta_url; empty: the default provider
        int Status;
        json Esperado; // keys of the data, or {"mensagem": ...} of the failure
    };
    const std::vector<TCaso> casos{
        {"/consultas/cnpj/11222333000181", Provedor.Endereco("/outro/"), 200,
            {{"razao_social", "ACME PELO OUTRO PROVEDOR"}, {"nome_fantasia", ""}}},
        {"/consultas/cnpj/11222333000181", "", 200,
            {{"razao_social", "ACME ESTACIONAMENTOS LTDA"}, {"nome_fantasia", "ACME"}, {"situacao", "ATIVA"},
                {"logradouro", "RUA DAS FLORES"}, {"numero", "10"}, {"complemento", ""}, {"cidade", "SAO PAULO"},
                {"estado", "SP"}, {"cep", "01001000"}, {"telefone", "1133334444"}, {"email", ""}}},
        {"/consultas/cnpj/11444777000161", "", 404, {{"mensagem", "CNPJ não encontrado na Receita."}}},
        {"/consultas/cnpj/22333444000172", "", 503,
            {{"mensagem", Indisponivel + "o provedor demorou demais para responder" + AMao}}},
        {"/consultas/cnpj/33444555000183", "", 503,
            {{"mensagem", Indisponivel + "o provedor respondeu algo inesperado" + AMao}}},
        {"/consultas/cnpj/11222333000181", fora, 503, {{"mensagem", Indisponivel + "o provedor não respondeu" + AMao}}},
        {"/consultas/cep/01001000", "", 200,
            {{"logradouro", "Praça da Sé"}, {"bairro", "Sé"}, {"cidade", "São Paulo"}, {"estado", "SP"},
                {"cep", "01001000"}, {"razao_social", ""}}},
        {"/consultas/cep/99999999", "", 404, {{"mensagem", "CEP não encontrado."}}},
        {"/consultas/cep/77777777", "", 503,
            {{"mensagem", Indisponivel + "o provedor demorou demais para responder" + AMao}}},
        {"/consultas/cep/88888888", "", 503, {{"mensagem", Indisponivel + "o provedor respondeu 502" + AMao}}},
        {"/consultas/cep/01001000", fora, 503, {{"mensagem", Indisponivel + "o provedor não respondeu" + AMao}}},
        {"/consultas/cep/0100100", "", 422, {{"mensagem", "Informe o CEP com 8 dígitos."}}},
        {"/consultas/cnpj/1122233300018A", "", 422, {{"mensagem", "Informe o CNPJ com 14 dígitos."}}},
    };
    // A fresh server asks its default provider, here the fake.
    TConsultasWeb padrao(Provedor.Endereco("/api"));
    // With consulta_url empty, the server asks this provider. The paths show the base gets
    // cnpj/v1/<number> or cep/v2/<number> appended.
    S.Ambiente->Consultas = &padrao;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Rota + (" em " + c.Provedor));
        S.Banco->Ajustes().Definir("consulta_url", c.Provedor);
        const auto r = S.Get(c.Rota, A());
        ASSERT_EQ(r.Status, c.Status) << r.Bruto;
        // Successes compare keys under data and failures under erro, so each case lists only the
        // fields it cares about.
        for (const auto& [chave, valor] : c.Esperado.items())
            EXPECT_EQ(c.Status == 200 ? r.Corpo["data"][chave] : r.Corpo["erro"][chave], valor) << chave;
    }
    // Answers, found or not, are kept; failures are not.
    S.Banco->Ajustes().Definir("consulta_url", "");
    for (const char* rota :
        {"/consultas/cnpj/11222333000181", "/consultas/cnpj/11444777000161", "/consultas/cnpj/33444555000183"})
        S.Get(rota, A());
    EXPECT_EQ(Provedor.Pedidos("/outro/cnpj/v1/11222333000181"), 1);
    EXPECT_EQ(Provedor.Pedidos("/api/cnpj/v1/11222333000181"), 1);
    EXPECT_EQ(Provedor.Pedidos("/api/cnpj/v1/11444777000161"), 1);
    EXPECT_EQ(Provedor.Pedidos("/api/cnpj/v1/33444555000183"), 2);
}

TEST_F(Consultas, PlacaDesconhecidaVemDoProvedorQuandoAEmpresaAssina)
{
    S.Banco->Ajustes().Definir("consulta_placa_url", Provedor.Endereco("/placas"));
    // The token is stored sealed. The fake receiving Bearer tk-123 shows the server opens it
    // before sending.
    S.Banco->Ajustes().Definir("consulta_placa_token", S.Cofre->Selar("tk-123"));
    struct TCaso {
        const char* Nome;
        const char* Placa;
        bool Assina;
        std::string Origem, Modelo;
    };
    // ABC-1d23 is expected to reach the provider as /placas/ABC1D23. The lower case and hyphen are
    // normalised, so both the count and the credential are found under that path.
    const std::vector<TCaso> casos{
        {"não assina", "ABC1D23", false, "", ""},
        {"achou", "ABC-1d23", true, "consulta", "Onix"},
        {"não achou", "XYZ9Z99", true, "", ""},
        {"lento", "SLO1W11", true, "", ""},
        {"sem sentido", "LIX0A00", true, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        ConsultaDePlaca(c.Assina);
        const auto r = S.Get(std::string("/placas/") + c.Placa, O());
        ASSERT_EQ(r.Status, 200) << r.Bruto;
        EXPECT_EQ(r.Corpo["data"]["origem"], c.Origem);
        EXPECT_EQ(r.Corpo["data"]["modelo"], c.Modelo);
    }
    EXPECT_EQ(Provedor.Pedidos("/placas/ABC1D23"), 1) << "a company that did not subscribe asks nobody";
    EXPECT_EQ(Provedor.Credencial("/placas/ABC1D23"), "Bearer tk-123");
    // This look-up asks the provider again, which brings the count to 2. The one after the patio
    // entry is answered from the lot's own record and adds none.
    const auto achada = S.Get("/placas/ABC1D23", O()).Corpo["data"];
    EXPECT_EQ(achada["marca"], "Chevrolet");
    EXPECT_EQ(achada["cor"], "Prata");

    // A plate the lot already knows is not asked again; a provider that is down is no provider.
    ASSERT_EQ(S.Post("/patio", json{{"placa", "ABC1D23"}, {"modelo", "Onix Plus"}}, O()).Status, 201);
    EXPECT_EQ(S.Get("/placas/ABC1D23", O()).Corpo["data"]["origem"], "cadastro");
    EXPECT_EQ(Provedor.Pedidos("/placas/ABC1D23"), 2);
    // With the provider down the route still answers 200 and only origem stays empty.
    S.Banco->Ajustes().Definir("consulta_placa_url", "http://127.0.0.1:" + std::to_string(PortaFechada()));
    EXPECT_EQ(S.Get("/placas/DEF2G34", O()).Corpo["data"]["origem"], "");
}

// The paid plate look-up is switched on by whoever runs the server: the command line or the support
// user's session, never the company's own administrator.
TEST_F(Consultas, SoOSuporteLigaAConsultaDePlacaPelaSessao)
{
    std::string erro;
    auto suporte = CriarSuporte(*S.Banco, S.Senhas, "sup", "Suporte", "", erro);
    ASSERT_TRUE(suporte) << erro;
    // The support account is pointed at alfa's key so its session acts on this company.
    suporte->Chave = Alfa.Chave;
    const std::string tokenSuporte = S.EntrarETrocar(*suporte)["access_token"];
    const auto ligada = [&] { return S.Banco->Empresas().PorId(Alfa.EmpresaId)->Cfg.ConsultaPlaca; };

    ASSERT_EQ(S.Put("/configuracoes", json{{"consulta_placa_online", true}}, A()).Status, 200);
    EXPECT_FALSE(ligada()) << "the administrator's body key is ignored";
    ASSERT_EQ(
        S.Put("/configuracoes", json{{"consulta_placa_online", true}}, S.Com(Alfa.Chave, tokenSuporte)).Status, 200);
    EXPECT_TRUE(ligada());
    // Saving another field as the administrator must not turn the support's switch back off.
    ASSERT_EQ(S.Put("/configuracoes", json{{"vagas_total", 40}}, A()).Status, 200);
    EXPECT_TRUE(ligada()) << "a later save by the administrator keeps it";
}

} // namespace
