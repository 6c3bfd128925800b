#include "Consultas.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace {
constexpr long TempoConsultaSegundos = 10;
constexpr size_t RespostaMaxima = 256 * 1024;

struct TRecebido {
    std::string Corpo;
};

size_t Receber(char* dados, size_t tamanho, size_t itens, void* destino)
{
    auto* r = static_cast<TRecebido*>(destino);
    const size_t n = tamanho * itens;
    if (r->Corpo.size() + n > RespostaMaxima)
        return 0; // ends the transfer: no registry answer is this large
    r->Corpo.append(dados, n);
    return n;
}

TRecusa Indisponivel(const std::string& motivo)
{
    return {TRecusa::TTipo::Conflito, CodigoConsultaIndisponivel,
        "Consulta indisponível: " + motivo + ". Preencha os dados à mão."};
}

bool SoDigitos(const std::string& texto, size_t tamanho)
{
    return texto.size() == tamanho
        && std::all_of(texto.begin(), texto.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The provider's answer for caminho (under its base address), or why there is none.
TResultado<nlohmann::json> Perguntar(TAmbiente& a, const std::string& caminho, const std::string& naoAchou)
{
    const std::string base = a.Banco.Ajustes().Ler("consulta_url").value_or("");
    if (base.empty())
        return Indisponivel("o servidor não tem um provedor de consultas configurado");
    CURL* curl = curl_easy_init();
    if (!curl)
        return Indisponivel("falha interna");
    TRecebido recebido;
    const std::string url = (base.back() == '/' ? base.substr(0, base.size() - 1) : base) + caminho;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receber);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &recebido);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, TempoConsultaSegundos);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "tarvola-servidor");
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK)
        return Indisponivel("o provedor não respondeu");
    if (status == 404)
        return NaoEncontrado(naoAchou);
    if (status != 200)
        return Indisponivel("o provedor respondeu " + std::to_string(status));
    auto dados = nlohmann::json::parse(recebido.Corpo, nullptr, false);
    if (dados.is_discarded() || !dados.is_object())
        return Indisponivel("o provedor respondeu algo inesperado");
    return dados;
}

// A value as text: strings as they are, numbers written out, anything else empty.
std::string Campo(const nlohmann::json& dados, const char* chave)
{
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
    const std::string tipo = Campo(dados, "descricao_tipo_de_logradouro");
    const std::string nome = Campo(dados, "logradouro");
    if (tipo.empty() || nome.empty() || nome.rfind(tipo + " ", 0) == 0)
        return nome;
    return tipo + " " + nome;
}
} // namespace

TResultado<TCadastro> ConsultarCnpj(TAmbiente& a, const std::string& cnpj)
{
    if (!SoDigitos(cnpj, 14))
        return Invalido("Informe o CNPJ com 14 dígitos.", "cnpj_invalido");
    const auto resposta = Perguntar(a, "/cnpj/v1/" + cnpj, "CNPJ não encontrado na Receita.");
    if (!resposta.Ok())
        return resposta.Recusa();
    const nlohmann::json& d = resposta.Valor();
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
    c.Cep = Campo(d, "cep");
    c.Telefone = Campo(d, "ddd_telefone_1");
    c.Email = Campo(d, "email");
    return c;
}

TResultado<TCadastro> ConsultarCep(TAmbiente& a, const std::string& cep)
{
    if (!SoDigitos(cep, 8))
        return Invalido("Informe o CEP com 8 dígitos.", "cep_invalido");
    const auto resposta = Perguntar(a, "/cep/v1/" + cep, "CEP não encontrado.");
    if (!resposta.Ok())
        return resposta.Recusa();
    const nlohmann::json& d = resposta.Valor();
    TCadastro c;
    c.Logradouro = Campo(d, "street");
    c.Bairro = Campo(d, "neighborhood");
    c.Cidade = Campo(d, "city");
    c.Estado = Campo(d, "state");
    c.Cep = Campo(d, "cep");
    return c;
}
