/*
 * Runs an HTTPS server that imitates a Pix bank, on a free loopback port. The constructor writes a
 * certificate signed by the test CA, registers the routes and listens on its own thread; the
 * destructor stops that thread. Each /api/v2 route checks a bearer token from /oauth/token, then
 * reads or changes charges, received payments and webhook registrations under FTrava. Pagar plays
 * the payer: it settles an active charge and then posts the notice through Avisar once, twice,
 * never, or queued for AvisarAtrasados. All timestamps come from Agora.
 */
#include "BancoPixFalso.h"

#include <cstdio>
#include <fstream>
#include <regex>

#include "CertificadosDeTeste.h"

using nlohmann::json;

namespace {
void Gravar(const std::filesystem::path& caminho, const std::string& conteudo)
{
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

std::string Rfc3339(int64_t utc)
{
    const auto t = static_cast<std::time_t>(utc);
    std::tm dia{};
    gmtime_r(&t, &dia);
    char texto[32];
    // Milliseconds are always .000 because the clock has whole seconds; 0 gives
    // 1970-01-01T00:00:00.000Z.
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S.000Z", &dia);
    return texto;
}

int64_t DeRfc3339(const std::string& texto)
{
    std::tm t{};
    // Reads only up to the seconds, so the .000Z that Rfc3339 writes is ignored. Text that doesn't
    // match returns -1, which callers treat as invalid.
    if (!strptime(texto.c_str(), "%Y-%m-%dT%H:%M:%S", &t))
        return -1;
    // timegm reads the fields as UTC, so DeRfc3339(Rfc3339(x)) returns x.
    return timegm(&t);
}

// The standard's problem form.
void Problema(httplib::Response& res, int status, const std::string& titulo, const std::string& detalhe)
{
    res.status = status;
    res.set_content(
        json{{"title", titulo}, {"status", status}, {"detail", detalhe}}.dump(), "application/problem+json");
}

void Json(httplib::Response& res, int status, const json& corpo)
{
    res.status = status;
    res.set_content(corpo.dump(), "application/json");
}

bool TxidValido(const std::string& txid)
{
    // Must match the whole string: 26 to 35 ASCII letters or digits. The static regex is built
    // only once.
    static const std::regex formato("[a-zA-Z0-9]{26,35}");
    return std::regex_match(txid, formato);
}
} // namespace

TBancoPixFalso::TBancoPixFalso(
    const std::filesystem::path& pasta, X509* ca, EVP_PKEY* chaveCa, std::string clientId, std::string clientSecret)
    : FClientId(std::move(clientId))
    , FClientSecret(std::move(clientSecret))
    , FArquivoCa((pasta / "ca-banco-falso.crt").string())
{
    TChaveTeste chave = NovaChaveTeste();
    TCertTeste cert = EmitirTeste("127.0.0.1", chave.get(), ca, chaveCa, Em2036_06_30, false, "127.0.0.1");
    Gravar(pasta / "banco-falso.crt", PemDoCert(cert.get()));
    Gravar(pasta / "banco-falso.key", PemDaChave(chave.get()));
    Gravar(FArquivoCa, PemDoCert(ca));
    FServidor = std::make_unique<httplib::SSLServer>(
        (pasta / "banco-falso.crt").c_str(), (pasta / "banco-falso.key").c_str(), FArquivoCa.c_str());
    Registrar();
    // Binds to a free port the system chooses; Base and TokenUrl build their URLs from FPorta.
    FPorta = FServidor->bind_to_any_port("127.0.0.1");
    // Bound and listening already: connections made before the loop starts wait in the queue.
    FLinha = std::thread([this] { FServidor->listen_after_bind(); });
}

TBancoPixFalso::~TBancoPixFalso()
{
    while (!FServidor->is_running()) // stop() before the loop started would leave it running
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // stop makes listen_after_bind return, which lets the join below finish.
    FServidor->stop();
    FLinha.join();
}

std::string TBancoPixFalso::Base() const
{
    return "https://127.0.0.1:" + std::to_string(FPorta) + "/api/v2";
}

std::string TBancoPixFalso::TokenUrl() const
{
    return "https://127.0.0.1:" + std::to_string(FPorta) + "/oauth/token";
}

json TBancoPixFalso::Provedor(const std::string& nome) const
{
    // Sandbox and production point at the same Base, so either setting reaches this server.
    return {
        {"nome", nome}, {"rotulo", "Banco Falso"}, {"sandbox", Base()}, {"producao", Base()}, {"token", TokenUrl()}};
}

void TBancoPixFalso::Redirecionar(const std::string& externoPrefixo, const std::string& local)
{
    // Avisar reads these fields from other threads, so writes take the same lock.
    std::lock_guard trava(FTrava);
    FExterno = externoPrefixo;
    FLocal = local;
}

bool TBancoPixFalso::TokenValido(const httplib::Request& req)
{
    const std::string cabecalho = req.get_header_value("Authorization");
    std::lock_guard trava(FTrava);
    // Every token issued stays accepted for the life of the object; expires_in is not checked
    // here.
    for (const auto& t : FTokensValidos)
        if (cabecalho == "Bearer " + t)
            return true;
    return false;
}

void TBancoPixFalso::Registrar()
{
    FServidor->Post("/oauth/token", [this](const httplib::Request& req, httplib::Response& res) {
        // Basic auth over "id:secret". Both this header and the exact form body must match, or the
        // reply is 401.
        const std::string esperado = "Basic " + Base64Mime(FClientId + ":" + FClientSecret);
        if (req.get_header_value("Authorization") != esperado || req.body != "grant_type=client_credentials") {
            Json(res, 401, {{"error", "invalid_client"}, {"error_description", "Credenciais invalidas"}});
            return;
        }
        // FTokens is atomic, so concurrent requests get distinct tokens: tk-1, tk-2, and so on.
        const std::string token = "tk-" + std::to_string(++FTokens);
        {
            std::lock_guard trava(FTrava);
            FTokensValidos.push_back(token);
        }
        Json(res, 200, {{"access_token", token}, {"token_type", "Bearer"}, {"expires_in", 3600}});
    });

    FServidor->Put(R"(/api/v2/webhook/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!TokenValido(req))
            return Problema(res, 403, "Acesso Negado", "Token ausente ou inválido.");
        std::lock_guard trava(FTrava);
        // The key from the path and the raw body are appended, never replaced; Avisar uses the
        // last entry for a key.
        FWebhooks.push_back({req.matches[1].str(), req.body});
        res.status = 204;
    });

    FServidor->Put(R"(/api/v2/cob/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!TokenValido(req))
            return Problema(res, 403, "Acesso Negado", "Token ausente ou inválido.");
        const std::string txid = req.matches[1].str();
        // With exceptions off, bad JSON parses to a discarded value, which is_object rejects
        // below.
        const json corpo = json::parse(req.body, nullptr, false);
        if (!TxidValido(txid) || !corpo.is_object() || !corpo.contains("valor") || !corpo.contains("chave"))
            return Problema(res, 400, "Cobrança inválida.", "A requisição não respeita o schema.");
        const std::string original = corpo["valor"].value("original", "");
        std::lock_guard trava(FTrava);
        // The duplicate check runs under the lock, so two concurrent PUTs with the same txid
        // cannot both create a charge.
        if (FCobrancas.count(txid))
            return Problema(res, 400, "Cobrança inválida.", "Já existe uma cobrança com esse txid.");
        json dados{{"txid", txid}, {"status", "ATIVA"}, {"revisao", 0},
            {"calendario",
                {{"criacao", Rfc3339(Agora())},
                    {"expiracao", corpo.value("calendario", json::object()).value("expiracao", 86400)}}},
            {"valor", {{"original", original}}}, {"chave", corpo["chave"]},
            {"solicitacaoPagador", corpo.value("solicitacaoPagador", "")},
            {"pixCopiaECola",
                "00020101021226830014br.gov.bcb.pix2561banco.falso/qr/v2/" + txid + "5204000053039865406" + original
                    + "5802BR6304ABCD"}};
        // New charges start with Expirada false and status ATIVA.
        FCobrancas[txid] = {dados};
        Json(res, 201, dados);
    });

    FServidor->Get(R"(/api/v2/cob/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!TokenValido(req))
            return Problema(res, 403, "Acesso Negado", "Token ausente ou inválido.");
        std::lock_guard trava(FTrava);
        const auto it = FCobrancas.find(req.matches[1].str());
        if (it == FCobrancas.end())
            return Problema(res, 404, "Cobrança não encontrada.", "Nenhuma cobrança com esse txid.");
        Json(res, 200, it->second.Dados);
    });

    FServidor->Patch(R"(/api/v2/cob/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!TokenValido(req))
            return Problema(res, 403, "Acesso Negado", "Token ausente ou inválido.");
        const json corpo = json::parse(req.body, nullptr, false);
        std::lock_guard trava(FTrava);
        const auto it = FCobrancas.find(req.matches[1].str());
        if (it == FCobrancas.end())
            return Problema(res, 404, "Cobrança não encontrada.", "Nenhuma cobrança com esse txid.");
        // Only an ATIVA charge can move, and only to REMOVIDA_PELO_USUARIO_RECEBEDOR, so a second
        // PATCH gets 400.
        if (!corpo.is_object() || corpo.value("status", "") != "REMOVIDA_PELO_USUARIO_RECEBEDOR"
            || it->second.Dados["status"] != "ATIVA")
            return Problema(res, 400, "Cobrança inválida.", "A cobrança não pode ser removida.");
        it->second.Dados["status"] = "REMOVIDA_PELO_USUARIO_RECEBEDOR";
        // revisao counts changes: a charge created at 0 reads 1 after removal.
        it->second.Dados["revisao"] = it->second.Dados["revisao"].get<int>() + 1;
        Json(res, 200, it->second.Dados);
    });

    FServidor->Get("/api/v2/pix", [this](const httplib::Request& req, httplib::Response& res) {
        if (!TokenValido(req))
            return Problema(res, 403, "Acesso Negado", "Token ausente ou inválido.");
        // A missing or unparseable parameter gives -1 and is refused below, as is fim earlier than
        // inicio.
        const int64_t inicio = DeRfc3339(req.get_param_value("inicio"));
        const int64_t fim = DeRfc3339(req.get_param_value("fim"));
        if (inicio < 0 || fim < inicio)
            return Problema(res, 400, "Consulta inválida.", "Informe inicio e fim.");
        json lista = json::array();
        std::lock_guard trava(FTrava);
        for (const auto& pix : FRecebidos) {
            const int64_t horario = DeRfc3339(pix["horario"]);
            // Both bounds are inclusive and compared in whole seconds.
            if (horario >= inicio && horario <= fim)
                lista.push_back(pix);
        }
        // Paging is fixed: one page that holds every match.
        Json(res, 200,
            {{"parametros",
                 {{"inicio", req.get_param_value("inicio")}, {"fim", req.get_param_value("fim")},
                     {"paginacao",
                         {{"paginaAtual", 0}, {"itensPorPagina", 1000}, {"quantidadeDePaginas", 1},
                             {"quantidadeTotalDeItens", lista.size()}}}}},
                {"pix", lista}});
    });
}

bool TBancoPixFalso::Pagar(const std::string& txid, TAviso aviso, const std::string& valor)
{
    json pix;
    std::string chave;
    {
        std::lock_guard trava(FTrava);
        const auto it = FCobrancas.find(txid);
        // Unknown, removed, paid, or marked by Expirar all refuse here; the clock check follows.
        if (it == FCobrancas.end() || it->second.Dados["status"] != "ATIVA" || it->second.Expirada)
            return false;
        json& dados = it->second.Dados;
        const int64_t criacao = DeRfc3339(dados["calendario"]["criacao"]);
        // The creation time is read back from its text. For a charge created at 1000 with
        // expiracao 3600, paying at 4600 succeeds and paying at 4601 fails.
        if (Agora() > criacao + dados["calendario"]["expiracao"].get<int64_t>())
            return false;
        char e2e[40];
        // The number is the count of received payments plus one, zero-padded to 23 digits, so each
        // payment gets a distinct id.
        std::snprintf(e2e, sizeof e2e, "E18236120%023zu", FRecebidos.size() + 1);
        chave = dados["chave"];
        // An empty valor records the original amount; otherwise the given text is recorded as
        // paid.
        pix = {{"endToEndId", e2e}, {"txid", txid}, {"valor", valor.empty() ? dados["valor"]["original"] : json(valor)},
            {"chave", chave}, {"horario", Rfc3339(Agora())}};
        // The status changes before any notice is sent, so a repeated Pagar on this txid returns
        // false.
        dados["status"] = "CONCLUIDA";
        dados["pix"] = json::array({pix});
        FRecebidos.push_back(pix);
    }
    // Notices go out after FTrava is released, because Avisar locks it again and then makes a
    // blocking HTTP call.
    switch (aviso) {
    case TAviso::Normal:
        Avisar(Aviso(pix), chave);
        break;
    case TAviso::Duas:
        Avisar(Aviso(pix), chave);
        Avisar(Aviso(pix), chave);
        break;
    case TAviso::Nunca:
        break;
    case TAviso::Atrasado: {
        std::lock_guard trava(FTrava);
        // Only the queue push needs the lock; AvisarAtrasados sends these later.
        FAtrasados.push_back({Aviso(pix), chave});
        break;
    }
    }
    return true;
}

json TBancoPixFalso::Aviso(const json& pix)
{
    // Notice body shape: {"pix": [that one pix]}.
    return {{"pix", json::array({pix})}};
}

void TBancoPixFalso::AvisarAtrasados()
{
    std::vector<std::pair<json, std::string>> atrasados;
    {
        std::lock_guard trava(FTrava);
        // Swaps the queue for an empty one under the lock, then posts without holding it. Notices
        // queued meanwhile wait for the next call.
        atrasados.swap(FAtrasados);
    }
    for (const auto& [corpo, chave] : atrasados)
        Avisar(corpo, chave);
}

int TBancoPixFalso::Avisar(const json& corpo, const std::string& chave)
{
    std::string url;
    {
        std::lock_guard trava(FTrava);
        // The latest registration for the key is the one in force.
        for (const auto& [chaveRegistrada, registro] : FWebhooks)
            if (chaveRegistrada == chave)
                url = json::parse(registro).value("webhookUrl", "");
        // With no registration for the key nothing is posted, and the result is 0.
        if (url.empty())
            return 0;
        if (!FExterno.empty() && url.rfind(FExterno, 0) == 0)
            url = FLocal + url.substr(FExterno.size());
    }
    // The standard's banks add "/pix" to the registered address.
    url += "/pix";
    const auto fimDoHost = url.find('/', url.find("://") + 3);
    httplib::Client cliente(url.substr(0, fimDoHost));
    const auto r = cliente.Post(url.substr(fimDoHost), corpo.dump(), "application/json");
    // 0 means no reply, for example a refused connection; otherwise this is the receiver's HTTP
    // status.
    return r ? r->status : 0;
}

void TBancoPixFalso::Expirar(const std::string& txid)
{
    std::lock_guard trava(FTrava);
    // An unknown txid is ignored.
    if (const auto it = FCobrancas.find(txid); it != FCobrancas.end())
        it->second.Expirada = true;
}

std::optional<json> TBancoPixFalso::Cobranca(const std::string& txid)
{
    std::lock_guard trava(FTrava);
    const auto it = FCobrancas.find(txid);
    if (it == FCobrancas.end())
        return std::nullopt;
    // The charge is copied while the lock is still held.
    return it->second.Dados;
}

std::vector<std::pair<std::string, std::string>> TBancoPixFalso::Webhooks()
{
    std::lock_guard trava(FTrava);
    // Returns a copy, so the caller reads it without holding the lock.
    return FWebhooks;
}
