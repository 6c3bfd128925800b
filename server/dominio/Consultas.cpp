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

size_t Receber(char* Dados, size_t Tamanho, size_t Itens, void* Destino)
{
    auto* R = static_cast<TRecebido*>(Destino);
    const size_t N = Tamanho * Itens;
    if (R->Corpo.size() + N > RespostaMaxima)
        return 0; // ends the transfer: no registry answer is this large
    R->Corpo.append(Dados, N);
    return N;
}

TRecusa Indisponivel(const std::string& Motivo)
{
    return {TRecusa::TTipo::Conflito, CodigoConsultaIndisponivel,
        "Consulta indisponível: " + Motivo + ". Preencha os dados à mão."};
}

bool SoDigitos(const std::string& Texto, size_t Tamanho)
{
    return Texto.size() == Tamanho
        && std::all_of(Texto.begin(), Texto.end(), [](unsigned char C) { return std::isdigit(C); });
}

// The provider's answer for Caminho (under its base address), or why there is none.
TResultado<nlohmann::json> Perguntar(TAmbiente& A, const std::string& Caminho, const std::string& NaoAchou)
{
    const std::string Base = A.Banco.Ajustes().Ler("consulta_url").value_or("");
    if (Base.empty())
        return Indisponivel("o servidor não tem um provedor de consultas configurado");
    CURL* Curl = curl_easy_init();
    if (!Curl)
        return Indisponivel("falha interna");
    TRecebido Recebido;
    const std::string Url = (Base.back() == '/' ? Base.substr(0, Base.size() - 1) : Base) + Caminho;
    curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, Receber);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Recebido);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT, TempoConsultaSegundos);
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_USERAGENT, "tarvola-servidor");
    const CURLcode Rc = curl_easy_perform(Curl);
    long Status = 0;
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Status);
    curl_easy_cleanup(Curl);
    if (Rc != CURLE_OK)
        return Indisponivel("o provedor não respondeu");
    if (Status == 404)
        return NaoEncontrado(NaoAchou);
    if (Status != 200)
        return Indisponivel("o provedor respondeu " + std::to_string(Status));
    auto Dados = nlohmann::json::parse(Recebido.Corpo, nullptr, false);
    if (Dados.is_discarded() || !Dados.is_object())
        return Indisponivel("o provedor respondeu algo inesperado");
    return Dados;
}

// A value as text: strings as they are, numbers written out, anything else empty.
std::string Campo(const nlohmann::json& Dados, const char* Chave)
{
    const auto It = Dados.find(Chave);
    if (It == Dados.end())
        return {};
    if (It->is_string())
        return It->get<std::string>();
    if (It->is_number())
        return It->dump();
    return {};
}

// Street type and name come apart in the registry ("RUA", "DAS FLORES").
std::string Logradouro(const nlohmann::json& Dados)
{
    const std::string Tipo = Campo(Dados, "descricao_tipo_de_logradouro");
    const std::string Nome = Campo(Dados, "logradouro");
    if (Tipo.empty() || Nome.empty() || Nome.rfind(Tipo + " ", 0) == 0)
        return Nome;
    return Tipo + " " + Nome;
}
} // namespace

TResultado<TCadastro> ConsultarCnpj(TAmbiente& A, const std::string& Cnpj)
{
    if (!SoDigitos(Cnpj, 14))
        return Invalido("Informe o CNPJ com 14 dígitos.", "cnpj_invalido");
    const auto Resposta = Perguntar(A, "/cnpj/v1/" + Cnpj, "CNPJ não encontrado na Receita.");
    if (!Resposta.Ok())
        return Resposta.Recusa();
    const nlohmann::json& D = Resposta.Valor();
    TCadastro C;
    C.RazaoSocial = Campo(D, "razao_social");
    C.NomeFantasia = Campo(D, "nome_fantasia");
    C.Situacao = Campo(D, "descricao_situacao_cadastral");
    C.Logradouro = Logradouro(D);
    C.Numero = Campo(D, "numero");
    C.Complemento = Campo(D, "complemento");
    C.Bairro = Campo(D, "bairro");
    C.Cidade = Campo(D, "municipio");
    C.Estado = Campo(D, "uf");
    C.Cep = Campo(D, "cep");
    C.Telefone = Campo(D, "ddd_telefone_1");
    C.Email = Campo(D, "email");
    return C;
}

TResultado<TCadastro> ConsultarCep(TAmbiente& A, const std::string& Cep)
{
    if (!SoDigitos(Cep, 8))
        return Invalido("Informe o CEP com 8 dígitos.", "cep_invalido");
    const auto Resposta = Perguntar(A, "/cep/v1/" + Cep, "CEP não encontrado.");
    if (!Resposta.Ok())
        return Resposta.Recusa();
    const nlohmann::json& D = Resposta.Valor();
    TCadastro C;
    C.Logradouro = Campo(D, "street");
    C.Bairro = Campo(D, "neighborhood");
    C.Cidade = Campo(D, "city");
    C.Estado = Campo(D, "state");
    C.Cep = Campo(D, "cep");
    return C;
}
