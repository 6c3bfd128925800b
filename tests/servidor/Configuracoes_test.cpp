// The company's logo, the footer message, the test e-mail and who may ask for the registry look-ups:
// what is accepted and refused and what is answered back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "ImagensDeTeste.h"
#include "Logo.h"
#include "ServidorTeste.h"
#include "SmtpFalso.h"

using nlohmann::json;

namespace {

// A PNG as far as its header goes: the signature and an IHDR chunk with the dimensions (no CRC).
std::string Png(uint32_t largura, uint32_t altura, size_t tamanho = 64)
{
    // Png writes 16 bytes of signature, chunk length and chunk type, then the width and height
    // big-endian. For example, Png(320, 120) puts 00 00 01 40 00 00 00 78 at bytes 16 to 23.
    std::string b("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (const uint32_t v : {largura, altura})
        for (int deslocamento = 24; deslocamento >= 0; deslocamento -= 8)
            b.push_back(static_cast<char>((v >> deslocamento) & 0xFF));
    // std::max keeps the 24 header bytes even when tamanho is smaller. Everything after the
    // dimensions is the filler byte, including the rest of the IHDR fields, so only the two
    // dimensions mean anything.
    b.resize(std::max(tamanho, b.size()), '\x42');
    return b;
}

// A JPEG with an APP0 segment before its baseline frame header.
std::string Jpeg(uint16_t largura, uint16_t altura)
{
    // The 20 bytes before the frame header are fixed. The frame header that follows keeps height
    // before width, which is why the loop visits altura first.
    std::string b("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    for (const uint16_t v : {altura, largura}) {
        b.push_back(static_cast<char>(v >> 8));
        b.push_back(static_cast<char>(v & 0xFF));
    }
    // The component entries are followed at once by the end marker, with no scan data. The
    // dimensions can be read but there are no pixels, and the test below expects this to be
    // refused as damaged.
    b += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
    return b;
}

// Base64 with CR LF every 76 characters, as the client sends it.
std::string EmLinhas(const std::string& bytes)
{
    // Each 76-character piece after the first is preceded by CR LF, so there is no trailing break.
    // A 200-character string becomes 76, CR LF, 76, CR LF, 48.
    const std::string corrido = CodificarBase64(bytes);
    std::string texto;
    for (size_t i = 0; i < corrido.size(); i += 76)
        texto += (i ? "\r\n" : "") + corrido.substr(i, 76);
    return texto;
}

// Each test gets a fresh server with company alfa, an administrator token and a token for operator
// joao, who is there to show what a non-administrator may and may not do.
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
    // ASSERT_EQ inside a void helper returns only from the helper when it fails; the calling test
    // carries on.
    void Contabilidade(const std::string& email)
    {
        ASSERT_EQ(S.Put("/configuracoes", json{{"email_contabilidade", email}}, A()).Status, 200);
    }

    // S is declared before Alfa, so the server exists when the initializer of Alfa calls
    // NovaEmpresa. Swapping the two lines would call into an unconstructed server.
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
    // The size is one byte over TamanhoMaximoLogo, so this case sits just past the cap and shows
    // the exact limit is enforced.
    const std::string grande = Png(10, 10, TamanhoMaximoLogo + 1);
    const std::vector<TCaso> casos{
        {"png", EmLinhas(PngTeste(320, 120)), 200, "image/png", "320 x 120 px", ""},
        {"jpeg", EmLinhas(JpegTeste(400, 150)), 200, "image/jpeg", "400 x 150 px", ""},
        {"gif", EmLinhas("GIF89a\x01\x00\x01\x00\x00\x00\x00;"), 422, "", "", "Use uma imagem PNG ou JPG."},
        {"texto chamado .png", EmLinhas("isto é um texto, não uma imagem\n"), 422, "", "",
            "Use uma imagem PNG ou JPG."},
        {"png sem IHDR", EmLinhas(std::string("\x89PNG\r\n\x1A\nxxxxxxxxxxxxxxxxxxxx", 28)), 422, "", "",
            "Não foi possível ler a imagem: o arquivo está danificado."},
        {"mais de 2 MB", EmLinhas(grande), 422, "", "", "A imagem passa de 2 MB. Reduza a imagem e envie de novo."},
        {"base64 quebrado", "iVBORw0KGgo*AAAA", 422, "", "", "A imagem não veio em Base64 válido."},
        {"base64 sem o fim", "iVBORw0KGgoAAA", 422, "", "", "A imagem não veio em Base64 válido."},
    };
    // These track what the server should hold after each case. Only a 200 changes them, so because
    // png and then jpeg come first, every later refusal must still find image/jpeg stored.
    std::string mimeGuardado, tamanhoGuardado;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        const auto r = S.Post("/configuracoes/logo", json{{"arquivo", c.Base64}}, A());
        ASSERT_EQ(r.Status, c.Status) << r.Bruto;
        if (c.Status == 200) {
            mimeGuardado = c.Mime;
            tamanhoGuardado = c.Tamanho;
            EXPECT_EQ(r.Corpo["data"]["tem_logo"], true);
        } else {
            EXPECT_EQ(r.Corpo["erro"]["mensagem"], c.Mensagem);
        }
        // Read back with the operator's headers: reading the record is open to any signed-in user,
        // as the last test of this file checks.
        const auto cfg = S.Get("/configuracoes", O()).Corpo["data"];
        EXPECT_EQ(cfg["logo_mime"], mimeGuardado) << "a refusal keeps the stored logo";
        EXPECT_EQ(cfg["logo_tamanho"], tamanhoGuardado);
    }
    // Three megabytes do not even fit the request body.
    const auto enorme = S.Post("/configuracoes/logo", json{{"arquivo", EmLinhas(Png(10, 10, 3 * 1024 * 1024))}}, A());
    EXPECT_EQ(enorme.Status, 413);
    EXPECT_EQ(S.Get("/configuracoes", O()).Corpo["data"]["logo_mime"], "image/jpeg");
}

// The whole file is decoded: what does not decode, or would decode to more pixels than the cap, is
// refused (the cap before any pixel is allocated); what decodes is kept no larger than a receipt
// prints it (576 x 192 dots), in proportion, as PNG.
TEST_F(Configuracoes, LogoDecodificadaInteiraComTetoDePixels)
{
    const std::string png = PngTeste(64, 64);
    std::string crcErrado = png;
    // The offset from the chunk type is 4 to reach the data, plus 4 more, so one bit of the
    // compressed data flips. The chunk's CRC then no longer matches.
    crcErrado[crcErrado.find("IDAT") + 8] ^= 0x01;
    const std::string jpeg = JpegTeste(64, 64);
    std::string jpegEnorme = JpegTeste(16, 16);
    // After the SOF0 marker come two length bytes and one precision byte, so offset 5 is where
    // height and width start. 0xEA60 is 60000.
    jpegEnorme.replace(jpegEnorme.find("\xFF\xC0") + 5, 4, "\xEA\x60\xEA\x60"); // 60000 x 60000
    const std::string danificada = "Não foi possível ler a imagem: o arquivo está danificado.";
    const auto grande = [](const char* tamanho) {
        return "A imagem tem " + std::string(tamanho)
            + " pixels, mais do que o servidor aceita. Reduza a imagem e envie de novo.";
    };
    const std::vector<std::pair<const char*, std::pair<std::string, std::string>>> recusadas{
        {"png cortado ao meio", {png.substr(0, png.size() / 2), danificada}},
        {"png sem o fim", {png.substr(0, png.size() - 12), danificada}},
        {"png com CRC errado", {crcErrado, danificada}},
        {"png só com cabeçalho de 4294967295 x 1", {Png(4294967295u, 1), danificada}},
        {"jpeg cortado", {jpeg.substr(0, jpeg.size() * 2 / 3), danificada}},
        {"jpeg só com cabeçalho", {Jpeg(640, 480), danificada}},
        {"png de 30000 x 30000", {InicioDePng(30000, 30000), grande("30000 x 30000")}},
        {"png de 5000 x 4000 inteiro",
            {PngTeste(5000, 4000, std::vector<uint8_t>(5000 * 4000, 0x80), PNG_FORMAT_GRAY), grande("5000 x 4000")}},
        {"jpeg de 60000 x 60000", {jpegEnorme, grande("60000 x 60000")}},
    };
    for (const auto& [nome, caso] : recusadas) {
        const auto r = S.Post("/configuracoes/logo", json{{"arquivo", EmLinhas(caso.first)}}, A());
        EXPECT_EQ(r.Status, 422) << nome << ": " << r.Bruto;
        EXPECT_EQ(r.Corpo["erro"]["mensagem"], caso.second) << nome;
    }
    // Only refusals have been sent in this test, and each test starts on a fresh server, so no
    // logo may exist.
    EXPECT_EQ(S.Get("/configuracoes", O()).Corpo["data"]["tem_logo"], false);

    struct TReduzida {
        const char* Nome;
        std::string Bytes;
        uint32_t Largura, Altura;
    };
    // Each size is the source scaled by the smaller of 576/width and 192/height. For 1152x384 both
    // ratios are 0.5, giving 576x192. For 100x400 the ratio is 0.48, giving 48x192. For 1000x100
    // it is 0.576, giving 576x57.6, rounded to 58. For 1280x960 it is 0.2, giving 256x192.
    const std::vector<TReduzida> reduzidas{
        {"png largo em duas cores", PngTeste(1152, 384), 576, 192},
        {"png alto", PngTeste(100, 400), 48, 192},
        {"png cinza de 16 bits", PngTeste(1000, 100, std::vector<uint8_t>(1000 * 100 * 2, 0x55), PNG_FORMAT_LINEAR_Y),
            576, 58},
        {"jpeg cinza de 1280 x 960", JpegTeste(1280, 960, true), 256, 192},
        {"png de 4096 x 4096, no teto", PngTeste(4096, 4096, std::vector<uint8_t>(4096 * 4096, 0x80), PNG_FORMAT_GRAY),
            192, 192},
    };
    // The download is binary, so it goes through a plain client with the full path and the
    // operator's headers. The body is not parsed as JSON.
    httplib::Client cliente("127.0.0.1", S.Porta);
    for (const auto& c : reduzidas) {
        SCOPED_TRACE(c.Nome);
        const auto r = S.Post("/configuracoes/logo", json{{"arquivo", EmLinhas(c.Bytes)}}, A());
        ASSERT_EQ(r.Status, 200) << r.Bruto;
        const auto cfg = S.Get("/configuracoes", O()).Corpo["data"];
        EXPECT_EQ(cfg["logo_mime"], "image/png");
        EXPECT_EQ(cfg["logo_tamanho"], std::to_string(c.Largura) + " x " + std::to_string(c.Altura) + " px");
        const auto baixada = cliente.Get("/api/v1/configuracoes/logo", O());
        ASSERT_TRUE(baixada);
        const TPngLido lido = LerPngTeste(baixada->body);
        EXPECT_EQ(lido.Largura, c.Largura);
        EXPECT_EQ(lido.Altura, c.Altura);
        // The sample points x=10 and x=565 of 576, at y=100 of 192, are far from the colour
        // boundary. Resampling may blend colours near the boundary but must not at these points.
        if (c.Nome == reduzidas.front().Nome) {
            EXPECT_EQ(lido.Pixel(10, 100), 0xFF0000FFu) << "the left half stays red";
            EXPECT_EQ(lido.Pixel(565, 100), 0x0000FFFFu) << "the right half stays blue";
        }
    }
}

TEST_F(Configuracoes, LogoBaixadaComOsMesmosBytesESaiNoComprovante)
{
    // At 200x80 the image already fits in 576x192, so the test expects the stored, downloaded and
    // printed bytes to equal the upload exactly.
    const std::string imagem = PngTeste(200, 80);
    ASSERT_EQ(S.Post("/configuracoes/logo", json{{"arquivo", EmLinhas(imagem)}}, A()).Status, 200);
    const auto cfg = S.Get("/configuracoes", O()).Corpo["data"];
    EXPECT_EQ(cfg["logo_bytes"], imagem.size());

    httplib::Client cliente("127.0.0.1", S.Porta);
    const auto baixada = cliente.Get("/api/v1/configuracoes/logo", O());
    ASSERT_TRUE(baixada);
    EXPECT_EQ(baixada->status, 200);
    EXPECT_EQ(baixada->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(baixada->body, imagem);

    // A ticket entry is needed so there is a receipt whose print data can carry the logo.
    const auto entrada = S.Post("/patio", json{{"placa", "ABC1D23"}, {"modelo", "Onix"}}, O());
    ASSERT_EQ(entrada.Status, 201) << entrada.Bruto;
    const std::string rota
        = "/patio/" + std::to_string(entrada.Corpo["data"]["ticket"]["id"].get<int64_t>()) + "/impressao?tipo=entrada";
    const auto comprovante = S.Get(rota, O()).Corpo["data"];
    EXPECT_EQ(comprovante["flags"]["logo"], true);
    EXPECT_EQ(DecodificarBase64(comprovante["logo_base64"]), imagem);

    // With the receipt flag off, the receipt still comes back but with an empty logo, and the logo
    // itself must survive the settings PUT.
    ASSERT_EQ(S.Put("/configuracoes", json{{"flg_logo_cupom", false}}, A()).Status, 200);
    EXPECT_EQ(S.Get(rota, O()).Corpo["data"]["logo_base64"], "") << "not printed, not sent";
    EXPECT_EQ(S.Get("/configuracoes", O()).Corpo["data"]["tem_logo"], true) << "a settings save keeps the logo";

    ASSERT_EQ(S.Delete("/configuracoes/logo", A()).Status, 200);
    EXPECT_EQ(S.Get("/configuracoes", O()).Corpo["data"]["tem_logo"], false);
    // After removal the download route answers 404, not an empty image.
    EXPECT_EQ(S.Get("/configuracoes/logo", O()).Status, 404);
}

TEST_F(Configuracoes, MensagemDoDiaSoSaiNoComprovanteComORodapeLigado)
{
    // The message is set on all seven tariffs, d = 0 to 6, so the receipt carries it whatever
    // weekday the ticket falls on.
    for (int d = 0; d < 7; ++d)
        ASSERT_EQ(S.Put("/tarifas/" + std::to_string(d), json{{"mensagem_entrada", "Volte sempre"}}, A()).Status, 200);
    const auto entrada = S.Post("/patio", json{{"placa", "ABC1D23"}, {"modelo", "Onix"}}, O());
    ASSERT_EQ(entrada.Status, 201) << entrada.Bruto;
    const std::string rota
        = "/patio/" + std::to_string(entrada.Corpo["data"]["ticket"]["id"].get<int64_t>()) + "/impressao?tipo=entrada";
    // The footer goes off, on, then off again, so the test shows that switching it back off
    // removes the message and does not keep it from the earlier print.
    for (const auto& [rodape, mensagem] : {std::pair{false, ""}, {true, "Volte sempre"}, {false, ""}}) {
        SCOPED_TRACE(rodape);
        ASSERT_EQ(S.Put("/configuracoes", json{{"flg_msg_rodape", rodape}}, A()).Status, 200);
        EXPECT_EQ(S.Get(rota, O()).Corpo["data"]["mensagem"], mensagem);
    }
}

TEST_F(Configuracoes, EmailDeTesteSoDizEnviadoQuandoORelayAceitou)
{
    TSmtpFalso smtp;
    const std::string relay = "smtp://127.0.0.1:" + std::to_string(smtp.Porta);
    struct TCaso {
        const char* Nome;
        std::string Relay; // empty: no relay set
        json Corpo;
        int Status;
        std::string Trecho; // of the message, or the destination on success
        // Entregues counts cumulatively across the cases, because the same sink lives through the
        // whole loop.
        size_t Entregues; // messages the sink holds afterwards
    };
    const std::vector<TCaso> casos{
        {"sem relay", "", json::object(), 409, "não tem um servidor de e-mail configurado", 0},
        {"entregue à contabilidade", relay, json::object(), 200, "contab@exemplo.com.br", 1},
        {"destino gravado, outra caixa", relay, json{{"destino", " CONTAB@exemplo.com.br "}}, 200,
            "CONTAB@exemplo.com.br", 2},
        {"estranho", relay, json{{"destino", "alguem@fora.com"}}, 422, "só para o e-mail gravado", 2},
        {"relay recusa", relay, json{{"destino", "recusa@exemplo.com.br"}}, 502, "550", 2},
        {"relay fora do ar", "smtp://127.0.0.1:" + std::to_string(PortaFechada()), json::object(), 502, "ficou na fila",
            2},
    };
    Contabilidade("contab@exemplo.com.br");
    ASSERT_EQ(S.Put("/configuracoes", json{{"email", "recusa@exemplo.com.br"}}, A()).Status, 200);
    smtp.RecusarDestino = "recusa@";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // The first case relies on no relay being set yet. Each later case overwrites smtp_url,
        // and an empty Relay would leave the previous one in place.
        if (!c.Relay.empty())
            S.Banco->Ajustes().Definir("smtp_url", c.Relay);
        const auto r = S.Post("/configuracoes/email-teste", c.Corpo, A());
        ASSERT_EQ(r.Status, c.Status) << r.Bruto;
        if (c.Status == 200)
            EXPECT_EQ(r.Corpo["data"]["destino"], c.Trecho);
        else
            EXPECT_NE(r.Corpo["erro"]["mensagem"].get<std::string>().find(c.Trecho), std::string::npos)
                << r.Corpo["erro"]["mensagem"];
        EXPECT_EQ(smtp.Mensagens().size(), c.Entregues);
    }
    EXPECT_NE(smtp.Mensagens().at(0).find("To: contab@exemplo.com.br"), std::string::npos);
    // Nothing was queued without a relay; every failed delivery waits in the outbox, and what was
    // delivered is stored as sent, so no sender picks it up again.
    const auto fila = S.Banco->Correio().Recentes(10);
    EXPECT_EQ(fila.size(), 4u);
    EXPECT_EQ(std::count_if(fila.begin(), fila.end(), [](const TEmail& e) { return !e.EnviadoEm; }), 2);
    EXPECT_EQ(S.Banco->Correio().Reservar(10, S.Relogio.Agora(), S.Relogio.Agora() + 60).size(), 2u);
}

TEST_F(Configuracoes, EscritasEConsultasSaoDoAdministrador)
{
    const std::vector<std::pair<const char*, std::function<TResultadoHttp()>>> casos{
        {"logo",
            [&] {
                // A valid 1x1 PNG makes the 403 depend only on the operator's role, not on the
                // body.
                return S.Post("/configuracoes/logo", json{{"arquivo", EmLinhas(Png(1, 1))}}, O());
            }},
        {"remover logo", [&] { return S.Delete("/configuracoes/logo", O()); }},
        {"e-mail de teste", [&] { return S.Post("/configuracoes/email-teste", json::object(), O()); }},
        {"cnpj", [&] { return S.Get("/consultas/cnpj/11222333000181", O()); }},
        {"cep", [&] { return S.Get("/consultas/cep/01001000", O()); }},
    };
    for (const auto& [nome, pedir] : casos) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(pedir().Status, 403);
    }
    EXPECT_EQ(S.Get("/configuracoes", O()).Status, 200) << "any signed-in user reads the record";
    // The record is readable by an operator, but the SMTP password must never be part of it.
    EXPECT_FALSE(S.Get("/configuracoes", O()).Corpo["data"].contains("smtp_senha"));
}

} // namespace
