/*
 * Looks up company (CNPJ) and postcode (CEP) records and vehicle plates over HTTP with libcurl.
 * Cnpj and Cep build an address on the given or default base and go through Cadastro, which
 * answers from FGuardadas while an entry is under a day old. Otherwise it fetches within the
 * registry time limit, turning 404 into not found and a 200 JSON object into a TCadastro, and
 * keeps both. Other failures are answered as unavailable and not kept. Placa asks the company's
 * provider with its token and keeps nothing.
 */
#include "ConsultasWeb.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>

namespace {
// 256 KiB: Receber stops any larger answer.
constexpr size_t RespostaMaxima = 256 * 1024;
constexpr auto Validade = std::chrono::hours(24);
// Far more companies and postcodes than one server looks up in a day.
constexpr size_t MaximoGuardadas = 10000;

struct TRespostaWeb {
    bool Respondeu = false;
    bool Esgotou = false; // the time limit ran out
    long Status = 0;
    std::string Corpo;
};

// Returning 0 makes libcurl end with a write error, so Respondeu and Esgotou are both false and
// Cadastro says the provider did not answer.
size_t Receber(char* dados, size_t tamanho, size_t itens, void* destino)
{
    auto* r = static_cast<TRespostaWeb*>(destino);
    const size_t n = tamanho * itens;
    if (r->Corpo.size() + n > RespostaMaxima)
        return 0; // ends the transfer: no registry answer is this large
    r->Corpo.append(dados, n);
    return n;
}

// One GET, ended when the limit runs out (connection included).
TRespostaWeb Buscar(const std::string& url, std::chrono::milliseconds limite, const std::string& token = "")
{
    // A failed curl_easy_init answers with Respondeu false, read as no answer.
    TRespostaWeb r;
    CURL* curl = curl_easy_init();
    if (!curl)
        return r;
    curl_slist* cabecalhos = curl_slist_append(nullptr, "Accept: application/json");
    if (!token.empty())
        cabecalhos = curl_slist_append(cabecalhos, ("Authorization: Bearer " + token).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The limit covers the whole transfer, connection included; Status is read even after a
    // failure, when it may be 0.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receber);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limite.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "tarvola-servidor");
    const CURLcode resultado = curl_easy_perform(curl);
    r.Respondeu = resultado == CURLE_OK;
    r.Esgotou = resultado == CURLE_OPERATION_TIMEDOUT;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.Status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(cabecalhos);
    return r;
}

// Removes one trailing slash only: "base//" becomes "base/".
std::string SemBarraFinal(const std::string& endereco)
{
    return !endereco.empty() && endereco.back() == '/' ? endereco.substr(0, endereco.size() - 1) : endereco;
}

// A value as text: strings as they are, numbers written out, anything else empty.
std::string Campo(const nlohmann::json& dados, const char* chave)
{
    // Numbers come out as JSON writes them, 123 as "123".
    const auto it = dados.find(chave);
    if (it == dados.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number())
        return it->dump();
    return {};
}

// Street type and name come apart in the registry ("RUA", "DAS FLORES").
std::string Logradouro(const nlohmann::json& dados)
{
    // The type is read under either field name and put before the name unless the name starts with
    // it: "RUA" and "DAS FLORES" give "RUA DAS FLORES", while "RUA DAS FLORES" stays as is.
    std::string tipo = Campo(dados, "descricao_tipo_de_logradouro");
    if (tipo.empty())
        tipo = Campo(dados, "descricao_tipo_logradouro");
    const std::string nome = Campo(dados, "logradouro");
    if (tipo.empty() || nome.empty() || nome.rfind(tipo + " ", 0) == 0)
        return nome;
    return tipo + " " + nome;
}

// The registry writes postcodes as numbers at times, losing the leading zero.
std::string Cep(const nlohmann::json& dados)
{
    // Only all-digit values shorter than 8 are padded: 1310100 becomes "01310100".
    std::string cep = Campo(dados, "cep");
    if (!cep.empty() && cep.size() < 8 && cep.find_first_not_of("0123456789") == std::string::npos)
        cep.insert(0, 8 - cep.size(), '0');
    return cep;
}

// Fields of GET {base}/cnpj/v1/{cnpj} as documented at https://brasilapi.com.br/docs#tag/CNPJ.
TCadastro LerCnpj(const nlohmann::json& d)
{
    TCadastro c;
    c.RazaoSocial = Campo(d, "razao_social");
    c.NomeFantasia = Campo(d, "nome_fantasia");
    c.Situacao = Campo(d, "descricao_situacao_cadastral");
    c.Logradouro = Logradouro(d);
    c.Numero = Campo(d, "numero");
    c.Complemento = Campo(d, "complemento");
    c.Bairro = Campo(d, "bairro");
    c.Cidade = Campo(d, "municipio");
    c.Estado = Campo(d, "uf");
    c.Cep = Cep(d);
    c.Telefone = Campo(d, "ddd_telefone_1");
    c.Email = Campo(d, "email");
    return c;
}

// Fields of GET {base}/cep/v2/{cep} as documented at https://brasilapi.com.br/docs#tag/CEP-V2.
TCadastro LerCep(const nlohmann::json& d)
{
    TCadastro c;
    c.Logradouro = Campo(d, "street");
    c.Bairro = Campo(d, "neighborhood");
    c.Cidade = Campo(d, "city");
    c.Estado = Campo(d, "state");
    c.Cep = Cep(d);
    return c;
}
} // namespace

template <typename TLer>
TResultado<TCadastro> TConsultasWeb::Cadastro(const std::string& url, const std::string& naoAchou, TLer&& ler)
{
    // Taken before the fetch, so an entry's day counts from when it was asked.
    const auto agora = std::chrono::steady_clock::now();
    {
        std::lock_guard trava(FTrava);
        const auto it = FGuardadas.find(url);
        if (it != FGuardadas.end() && it->second.Validade > agora)
            return it->second.Resposta;
    }
    // Fetched outside the lock; callers asking the same address at once each fetch, and the later
    // store wins.
    const TRespostaWeb r = Buscar(url, FLimites.Cadastros);
    if (!r.Respondeu)
        return ConsultaIndisponivel(
            r.Esgotou ? "o provedor demorou demais para responder" : "o provedor não respondeu");
    std::optional<TResultado<TCadastro>> resposta;
    // A 404 is kept like a found record, so a missing CNPJ or CEP is not asked again for a day.
    if (r.Status == 404) {
        resposta = NaoEncontrado(naoAchou);
    } else if (r.Status != 200) {
        return ConsultaIndisponivel("o provedor respondeu " + std::to_string(r.Status));
    } else {
        const auto dados = nlohmann::json::parse(r.Corpo, nullptr, false);
        if (dados.is_discarded() || !dados.is_object())
            return ConsultaIndisponivel("o provedor respondeu algo inesperado");
        resposta = ler(dados);
    }
    std::lock_guard trava(FTrava);
    // A full cache is emptied at once instead of dropping one entry, which keeps it bounded
    // without tracking age.
    if (FGuardadas.size() >= MaximoGuardadas)
        FGuardadas.clear();
    // Replaces an expired entry for the same address.
    FGuardadas.insert_or_assign(url, TGuardada{agora + Validade, *resposta});
    return *resposta;
}

// An empty base means the operator named none, so the default is used.
std::string TConsultasWeb::Base(const std::string& base) const
{
    return SemBarraFinal(base.empty() ? FBasePadrao : base);
}

TResultado<TCadastro> TConsultasWeb::Cnpj(const std::string& base, const std::string& cnpj)
{
    return Cadastro(Base(base) + "/cnpj/v1/" + cnpj, "CNPJ não encontrado na Receita.", LerCnpj);
}

TResultado<TCadastro> TConsultasWeb::Cep(const std::string& base, const std::string& cep)
{
    return Cadastro(Base(base) + "/cep/v2/" + cep, "CEP não encontrado.", LerCep);
}

std::optional<TVeiculoConsultado> TConsultasWeb::Placa(const TProvedorPlaca& provedor, const std::string& placa)
{
    // Any failure, a status other than 200, or a reply with brand, model and colour all empty
    // gives nothing, so the caller keeps what it already had.
    const TRespostaWeb r = Buscar(SemBarraFinal(provedor.Url) + "/" + placa, FLimites.Placa, provedor.Token);
    if (!r.Respondeu || r.Status != 200)
        return std::nullopt;
    const auto dados = nlohmann::json::parse(r.Corpo, nullptr, false);
    if (dados.is_discarded() || !dados.is_object())
        return std::nullopt;
    TVeiculoConsultado v{Campo(dados, "marca"), Campo(dados, "modelo"), Campo(dados, "cor")};
    if (v.Marca.empty() && v.Modelo.empty() && v.Cor.empty())
        return std::nullopt;
    return v;
}
