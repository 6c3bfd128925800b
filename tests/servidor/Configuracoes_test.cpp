// The company's logo, the test e-mail and the registry look-ups: what is accepted and refused,
// what is answered back, and who may ask.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "Logo.h"
#include "ServidorTeste.h"

using nlohmann::json;

namespace {

// A PNG as far as its header goes: the signature and an IHDR chunk with the dimensions.
std::string Png(uint32_t Largura, uint32_t Altura, size_t Tamanho = 64)
{
    std::string B("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (const uint32_t V : {Largura, Altura})
        for (int Deslocamento = 24; Deslocamento >= 0; Deslocamento -= 8)
            B.push_back(static_cast<char>((V >> Deslocamento) & 0xFF));
    B.resize(std::max(Tamanho, B.size()), '\x42');
    return B;
}

// A JPEG with an APP0 segment before its baseline frame header.
std::string Jpeg(uint16_t Largura, uint16_t Altura)
{
    std::string B("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    B += std::string("\xFF\xC0\x00\x11\x08", 5);
    for (const uint16_t V : {Altura, Largura}) {
        B.push_back(static_cast<char>(V >> 8));
        B.push_back(static_cast<char>(V & 0xFF));
    }
    B += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
    return B;
}

// Base64 with CR LF every 76 characters, as the client sends it.
std::string EmLinhas(const std::string& Bytes)
{
    const std::string Corrido = CodificarBase64(Bytes);
    std::string Texto;
    for (size_t I = 0; I < Corrido.size(); I += 76)
        Texto += (I ? "\r\n" : "") + Corrido.substr(I, 76);
    return Texto;
}

// Just enough SMTP to take one message at a time: records what arrives, refuses a recipient
// when told to.
class TSmtpFalso {
public:
    TSmtpFalso()
    {
        FEscuta = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in End{};
        End.sin_family = AF_INET;
        End.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FEscuta, reinterpret_cast<sockaddr*>(&End), sizeof End);
        listen(FEscuta, 4);
        socklen_t Tam = sizeof End;
        getsockname(FEscuta, reinterpret_cast<sockaddr*>(&End), &Tam);
        Porta = ntohs(End.sin_port);
        FThread = std::thread([this] { Atender(); });
    }
    ~TSmtpFalso()
    {
        shutdown(FEscuta, SHUT_RDWR);
        close(FEscuta);
        FThread.join();
    }
    std::vector<std::string> Mensagens()
    {
        std::lock_guard L(FTrava);
        return FMensagens;
    }
    std::string RecusarDestino; // RCPT of this address gets a 550
    int Porta = 0;

private:
    static void Enviar(int C, const std::string& Linha) { (void)!write(C, Linha.data(), Linha.size()); }
    // One line (without CR LF), or nothing when the peer closed.
    static std::optional<std::string> Linha(int C, std::string& Pendente)
    {
        for (;;) {
            const auto Fim = Pendente.find("\r\n");
            if (Fim != std::string::npos) {
                std::string L = Pendente.substr(0, Fim);
                Pendente.erase(0, Fim + 2);
                return L;
            }
            char Bloco[4096];
            const ssize_t N = read(C, Bloco, sizeof Bloco);
            if (N <= 0)
                return std::nullopt;
            Pendente.append(Bloco, static_cast<size_t>(N));
        }
    }
    void Atender()
    {
        for (;;) {
            const int C = accept(FEscuta, nullptr, nullptr);
            if (C < 0)
                return;
            Conversar(C);
            close(C);
        }
    }
    void Conversar(int C)
    {
        std::string Pendente;
        Enviar(C, "220 sink ESMTP\r\n");
        while (auto L = Linha(C, Pendente)) {
            const std::string Verbo = L->substr(0, 4);
            if (Verbo == "EHLO" || Verbo == "HELO")
                Enviar(C, "250 sink\r\n");
            else if (Verbo == "RCPT" && !RecusarDestino.empty() && L->find(RecusarDestino) != std::string::npos)
                Enviar(C, "550 5.1.1 Mailbox unavailable\r\n");
            else if (Verbo == "DATA") {
                Enviar(C, "354 go on\r\n");
                std::string Texto;
                while (auto D = Linha(C, Pendente)) {
                    if (*D == ".")
                        break;
                    Texto += *D + "\n";
                }
                {
                    std::lock_guard G(FTrava);
                    FMensagens.push_back(Texto);
                }
                Enviar(C, "250 queued\r\n");
            } else if (Verbo == "QUIT") {
                Enviar(C, "221 bye\r\n");
                return;
            } else
                Enviar(C, "250 ok\r\n");
        }
    }
    int FEscuta = -1;
    std::thread FThread;
    std::mutex FTrava;
    std::vector<std::string> FMensagens;
};

// A port with nobody behind it.
int PortaFechada()
{
    const int S = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in End{};
    End.sin_family = AF_INET;
    End.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(S, reinterpret_cast<sockaddr*>(&End), sizeof End);
    socklen_t Tam = sizeof End;
    getsockname(S, reinterpret_cast<sockaddr*>(&End), &Tam);
    close(S);
    return ntohs(End.sin_port);
}

class Configuracoes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Admin = S.EntrarETrocar(Alfa)["access_token"];
        S.NovoUsuario(Alfa.EmpresaId, "joao", "1234", "operador");
        Operador = S.Entrar(Alfa.Chave, "joao", "1234")["access_token"];
    }
    TCabecalhos A() { return S.Com(Alfa.Chave, Admin); }
    TCabecalhos O() { return S.Com(Alfa.Chave, Operador); }
    void Contabilidade(const std::string& Email)
    {
        ASSERT_EQ(S.Put("/configuracoes", json{{"email_contabilidade", Email}}, A()).Status, 200);
    }

    TServidorTeste S;
    TContaCriada Alfa = S.NovaEmpresa("alfa");
    std::string Admin, Operador;
};

TEST_F(Configuracoes, LogoAceitaPngEJpegERecusaORestoSemMexerNaGuardada)
{
    struct TCaso {
        const char* Nome;
        std::string Base64;
        int Status;
        std::string Mime, Tamanho, Mensagem;
    };
    const std::string Grande = Png(10, 10, TamanhoMaximoLogo + 1);
    const std::vector<TCaso> Casos{
        {"png", EmLinhas(Png(320, 120)), 200, "image/png", "320 x 120 px", ""},
        {"jpeg", EmLinhas(Jpeg(640, 480)), 200, "image/jpeg", "640 x 480 px", ""},
        {"gif", EmLinhas("GIF89a\x01\x00\x01\x00\x00\x00\x00;"), 422, "", "", "Use uma imagem PNG ou JPG."},
        {"texto chamado .png", EmLinhas("isto é um texto, não uma imagem\n"), 422, "", "",
            "Use uma imagem PNG ou JPG."},
        {"png sem IHDR", EmLinhas(std::string("\x89PNG\r\n\x1A\nxxxxxxxxxxxxxxxxxxxx", 28)), 422, "", "",
            "Não foi possível ler a imagem: o arquivo está danificado."},
        {"mais de 2 MB", EmLinhas(Grande), 422, "", "", "A imagem passa de 2 MB. Reduza a imagem e envie de novo."},
        {"base64 quebrado", "iVBORw0KGgo*AAAA", 422, "", "", "A imagem não veio em Base64 válido."},
        {"base64 sem o fim", "iVBORw0KGgoAAA", 422, "", "", "A imagem não veio em Base64 válido."},
    };
    std::string MimeGuardado, TamanhoGuardado;
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        const auto R = S.Post("/configuracoes/logo", json{{"arquivo", C.Base64}}, A());
        ASSERT_EQ(R.Status, C.Status) << R.Bruto;
        if (C.Status == 200) {
            MimeGuardado = C.Mime;
            TamanhoGuardado = C.Tamanho;
            EXPECT_EQ(R.Corpo["data"]["tem_logo"], true);
        } else {
            EXPECT_EQ(R.Corpo["erro"]["mensagem"], C.Mensagem);
        }
        const auto Cfg = S.Get("/configuracoes", O()).Corpo["data"];
        EXPECT_EQ(Cfg["logo_mime"], MimeGuardado) << "a refusal keeps the stored logo";
        EXPECT_EQ(Cfg["logo_tamanho"], TamanhoGuardado);
    }
    // Three megabytes do not even fit the request body.
    const auto Enorme = S.Post("/configuracoes/logo", json{{"arquivo", EmLinhas(Png(10, 10, 3 * 1024 * 1024))}}, A());
    EXPECT_EQ(Enorme.Status, 413);
    EXPECT_EQ(S.Get("/configuracoes", O()).Corpo["data"]["logo_mime"], "image/jpeg");
}

TEST_F(Configuracoes, LogoBaixadaComOsMesmosBytesESaiNoComprovante)
{
    const std::string Imagem = Png(200, 80, 5000);
    ASSERT_EQ(S.Post("/configuracoes/logo", json{{"arquivo", EmLinhas(Imagem)}}, A()).Status, 200);
    const auto Cfg = S.Get("/configuracoes", O()).Corpo["data"];
    EXPECT_EQ(Cfg["logo_bytes"], 5000);

    httplib::Client Cliente("127.0.0.1", S.Porta);
    const auto Baixada = Cliente.Get("/api/v1/configuracoes/logo", O());
    ASSERT_TRUE(Baixada);
    EXPECT_EQ(Baixada->status, 200);
    EXPECT_EQ(Baixada->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(Baixada->body, Imagem);

    const auto Entrada = S.Post("/patio", json{{"placa", "ABC1D23"}, {"modelo", "Onix"}}, O());
    ASSERT_EQ(Entrada.Status, 201) << Entrada.Bruto;
    const std::string Rota
        = "/patio/" + std::to_string(Entrada.Corpo["data"]["ticket"]["id"].get<int64_t>()) + "/impressao?tipo=entrada";
    const auto Comprovante = S.Get(Rota, O()).Corpo["data"];
    EXPECT_EQ(Comprovante["flags"]["logo"], true);
    EXPECT_EQ(DecodificarBase64(Comprovante["logo_base64"]), Imagem);

    ASSERT_EQ(S.Put("/configuracoes", json{{"flg_logo_cupom", false}}, A()).Status, 200);
    EXPECT_EQ(S.Get(Rota, O()).Corpo["data"]["logo_base64"], "") << "not printed, not sent";
    EXPECT_EQ(S.Get("/configuracoes", O()).Corpo["data"]["tem_logo"], true) << "a settings save keeps the logo";

    ASSERT_EQ(S.Delete("/configuracoes/logo", A()).Status, 200);
    EXPECT_EQ(S.Get("/configuracoes", O()).Corpo["data"]["tem_logo"], false);
    EXPECT_EQ(S.Get("/configuracoes/logo", O()).Status, 404);
}

TEST_F(Configuracoes, EmailDeTesteSoDizEnviadoQuandoORelayAceitou)
{
    TSmtpFalso Smtp;
    const std::string Relay = "smtp://127.0.0.1:" + std::to_string(Smtp.Porta);
    struct TCaso {
        const char* Nome;
        std::string Relay; // empty: no relay set
        json Corpo;
        int Status;
        std::string Trecho; // of the message, or the destination on success
        size_t Entregues; // messages the sink holds afterwards
    };
    const std::vector<TCaso> Casos{
        {"sem relay", "", json::object(), 409, "não tem um servidor de e-mail configurado", 0},
        {"entregue à contabilidade", Relay, json::object(), 200, "contab@exemplo.com.br", 1},
        {"destino gravado, outra caixa", Relay, json{{"destino", " CONTAB@exemplo.com.br "}}, 200,
            "CONTAB@exemplo.com.br", 2},
        {"estranho", Relay, json{{"destino", "alguem@fora.com"}}, 422, "só para o e-mail gravado", 2},
        {"relay recusa", Relay, json{{"destino", "recusa@exemplo.com.br"}}, 502, "550", 2},
        {"relay fora do ar", "smtp://127.0.0.1:" + std::to_string(PortaFechada()), json::object(), 502, "ficou na fila",
            2},
    };
    Contabilidade("contab@exemplo.com.br");
    ASSERT_EQ(S.Put("/configuracoes", json{{"email", "recusa@exemplo.com.br"}}, A()).Status, 200);
    Smtp.RecusarDestino = "recusa@";
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        if (!C.Relay.empty())
            S.Banco->Ajustes().Definir("smtp_url", C.Relay);
        const auto R = S.Post("/configuracoes/email-teste", C.Corpo, A());
        ASSERT_EQ(R.Status, C.Status) << R.Bruto;
        if (C.Status == 200)
            EXPECT_EQ(R.Corpo["data"]["destino"], C.Trecho);
        else
            EXPECT_NE(R.Corpo["erro"]["mensagem"].get<std::string>().find(C.Trecho), std::string::npos)
                << R.Corpo["erro"]["mensagem"];
        EXPECT_EQ(Smtp.Mensagens().size(), C.Entregues);
    }
    EXPECT_NE(Smtp.Mensagens().at(0).find("To: contab@exemplo.com.br"), std::string::npos);
    // Nothing was queued without a relay; every failed delivery waits in the outbox.
    EXPECT_EQ(S.Banco->Correio().Pendentes(10).size(), 2u);
}

TEST_F(Configuracoes, ConsultasPeloProvedorConfigurado)
{
    httplib::Server Provedor;
    Provedor.Get("/api/cnpj/v1/11222333000181", [](const httplib::Request&, httplib::Response& R) {
        R.set_content(R"({"razao_social": "ACME ESTACIONAMENTOS LTDA", "nome_fantasia": "ACME",
            "descricao_situacao_cadastral": "ATIVA", "descricao_tipo_de_logradouro": "RUA",
            "logradouro": "DAS FLORES", "numero": "10", "complemento": null, "bairro": "CENTRO",
            "municipio": "SAO PAULO", "uf": "SP", "cep": 1001000, "ddd_telefone_1": "1133334444",
            "email": null})",
            "application/json");
    });
    Provedor.Get("/api/cep/v1/01001000", [](const httplib::Request&, httplib::Response& R) {
        R.set_content(R"({"cep": "01001000", "state": "SP", "city": "São Paulo", "neighborhood": "Sé",
            "street": "Praça da Sé"})",
            "application/json");
    });
    Provedor.Get("/api/cep/v1/99999999", [](const httplib::Request&, httplib::Response& R) { R.status = 404; });
    Provedor.Get("/api/cep/v1/88888888",
        [](const httplib::Request&, httplib::Response& R) { R.set_content("<html>erro</html>", "text/html"); });
    const int Porta = Provedor.bind_to_any_port("127.0.0.1");
    std::thread Ouvinte([&] { Provedor.listen_after_bind(); });
    while (!Provedor.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    struct TCaso {
        const char* Rota;
        bool ComProvedor;
        int Status;
        json Esperado; // keys checked in the data, or {"mensagem": ...} of the failure
    };
    const std::vector<TCaso> Casos{
        {"/consultas/cnpj/11222333000181", false, 503,
            {{"mensagem",
                "Consulta indisponível: o servidor não tem um provedor de consultas configurado. Preencha os "
                "dados à mão."}}},
        {"/consultas/cnpj/11222333000181", true, 200,
            {{"razao_social", "ACME ESTACIONAMENTOS LTDA"}, {"nome_fantasia", "ACME"}, {"situacao", "ATIVA"},
                {"logradouro", "RUA DAS FLORES"}, {"numero", "10"}, {"complemento", ""}, {"cidade", "SAO PAULO"},
                {"estado", "SP"}, {"cep", "1001000"}, {"telefone", "1133334444"}, {"email", ""}}},
        {"/consultas/cep/01001000", true, 200,
            {{"logradouro", "Praça da Sé"}, {"bairro", "Sé"}, {"cidade", "São Paulo"}, {"estado", "SP"},
                {"razao_social", ""}}},
        {"/consultas/cep/99999999", true, 404, {{"mensagem", "CEP não encontrado."}}},
        {"/consultas/cep/88888888", true, 503,
            {{"mensagem", "Consulta indisponível: o provedor respondeu algo inesperado. Preencha os dados à mão."}}},
        {"/consultas/cep/0100100", true, 422, {{"mensagem", "Informe o CEP com 8 dígitos."}}},
        {"/consultas/cnpj/1122233300018A", true, 422, {{"mensagem", "Informe o CNPJ com 14 dígitos."}}},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Rota);
        S.Banco->Ajustes().Definir(
            "consulta_url", C.ComProvedor ? "http://127.0.0.1:" + std::to_string(Porta) + "/api" : "");
        const auto R = S.Get(C.Rota, A());
        ASSERT_EQ(R.Status, C.Status) << R.Bruto;
        for (const auto& [Chave, Valor] : C.Esperado.items())
            EXPECT_EQ(C.Status == 200 ? R.Corpo["data"][Chave] : R.Corpo["erro"][Chave], Valor) << Chave;
    }
    Provedor.stop();
    Ouvinte.join();
}

TEST_F(Configuracoes, EscritasEConsultasSaoDoAdministrador)
{
    const std::vector<std::pair<const char*, std::function<TResultadoHttp()>>> Casos{
        {"logo",
            [&] {
                return S.Post("/configuracoes/logo", json{{"arquivo", EmLinhas(Png(1, 1))}}, O());
            }},
        {"remover logo", [&] { return S.Delete("/configuracoes/logo", O()); }},
        {"e-mail de teste", [&] { return S.Post("/configuracoes/email-teste", json::object(), O()); }},
        {"cnpj", [&] { return S.Get("/consultas/cnpj/11222333000181", O()); }},
        {"cep", [&] { return S.Get("/consultas/cep/01001000", O()); }},
    };
    for (const auto& [Nome, Pedir] : Casos) {
        SCOPED_TRACE(Nome);
        EXPECT_EQ(Pedir().Status, 403);
    }
    EXPECT_EQ(S.Get("/configuracoes", O()).Status, 200) << "any signed-in user reads the record";
    EXPECT_FALSE(S.Get("/configuracoes", O()).Corpo["data"].contains("smtp_senha"));
}

} // namespace
