/*
 * Keeps one Pix bank account record per company. Each action starts from the stored record, or
 * from a fresh one naming the first configured provider. Saving, uploading a certificate and
 * registering the notice each overwrite only what changed, store the record, and answer with a
 * view saying whether enough is stored and whether the certificate has expired. AcessoPix opens
 * the sealed secret and key into the credentials the bank client needs. TestarBanco and
 * RegistrarAvisoPix both go through it before contacting the bank.
 */
#include "ContaBancaria.h"

#include <sodium.h>

#include <algorithm>
#include <ctime>
#include <tuple>

#include "CertificadoPix.h"
#include "Patio.h"
#include "Texto.h"

namespace {
// The certificate's validity is a UTC day, so today is read in UTC too.
std::string DataIsoUtc(int64_t momento)
{
    // The "%Y-%m-%d" form makes string comparison follow date order; for example, moment 0 gives
    // "1970-01-01".
    const auto t = static_cast<std::time_t>(momento);
    std::tm dia{};
    gmtime_r(&t, &dia);
    char texto[16];
    std::strftime(texto, sizeof texto, "%Y-%m-%d", &dia);
    return texto;
}

const TProvedorPix* Provedor(const std::vector<TProvedorPix>& lista, const std::string& nome)
{
    // Returns the first provider with that exact name, or null when the name is not in the list.
    const auto it = std::find_if(lista.begin(), lista.end(), [&nome](const TProvedorPix& p) { return p.Nome == nome; });
    return it == lista.end() ? nullptr : &*it;
}

TContaBancaria ContaGuardada(TAmbiente& a, int64_t empresaId, const std::vector<TProvedorPix>& provedores)
{
    if (auto conta = a.Banco.ContasBancarias().Ler(empresaId))
        return *conta;
    // A fresh record is not stored here; only callers that change it save it.
    TContaBancaria nova;
    nova.EmpresaId = empresaId;
    if (!provedores.empty())
        nova.Provedor = provedores.front().Nome;
    return nova;
}

TVisaoBanco Visao(TAmbiente& a, TContaBancaria conta, std::vector<TProvedorPix> provedores)
{
    TVisaoBanco v;
    v.Configurado = Provedor(provedores, conta.Provedor) && !conta.ClientId.empty() && !conta.SecretSelado.empty()
        && !conta.CertificadoPem.empty() && !conta.ChavePix.empty();
    // Compares the validity day with today as ISO strings, so a certificate valid through today is
    // not expired. With no certificate stored, it never counts as expired.
    v.CertificadoVencido = !conta.CertificadoPem.empty() && conta.CertValidade < DataIsoUtc(a.Relogio.Agora());
    v.Conta = std::move(conta);
    v.Provedores = std::move(provedores);
    return v;
}

std::string Aparado(const std::string& texto)
{
    // Only spaces and tabs are trimmed, not newlines; a text made only of those becomes empty.
    const auto inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string::npos)
        return {};
    return texto.substr(inicio, texto.find_last_not_of(" \t") - inicio + 1);
}

// MIME Base64 (lines broken by CR LF) as the client sends files.
std::optional<std::string> DeBase64(const std::string& texto)
{
    // Decoded bytes are never more than the input characters, so a buffer of the input's size is
    // enough. CR, LF and space are skipped while decoding.
    std::string bytes(texto.size(), '\0');
    size_t tamanho = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), texto.c_str(), texto.size(),
            "\r\n ", &tamanho, nullptr, sodium_base64_VARIANT_ORIGINAL)
        != 0)
        return std::nullopt;
    bytes.resize(tamanho);
    return bytes;
}

} // namespace

TResultado<TAcessoPix> AcessoPix(TAmbiente& a, const TVisaoBanco& v)
{
    const TContaBancaria& c = v.Conta;
    const TProvedorPix* p = Provedor(v.Provedores, c.Provedor);
    // The checks run in this order and the first missing piece is the one reported.
    if (!p)
        return Invalido("O banco escolhido não está disponível neste servidor. Escolha outro e salve.");
    if (c.ClientId.empty() || c.SecretSelado.empty())
        return Invalido("Informe o Client ID e o Client Secret e salve antes de falar com o banco.");
    if (c.CertificadoPem.empty())
        return Invalido("Envie o certificado do banco antes de falar com ele.");
    const auto segredo = a.Cofre.Abrir(c.SecretSelado);
    const auto chave = a.Cofre.Abrir(c.ChavePrivadaSelada);
    if (!segredo || !chave)
        return Invalido("As credenciais guardadas não abrem neste servidor. Envie-as de novo.");
    TAcessoPix acesso;
    // Any environment other than "producao" uses the provider's sandbox endpoints.
    acesso.Base = c.Ambiente == "producao" ? p->Producao : p->Sandbox;
    acesso.TokenUrl = c.Ambiente == "producao" ? p->TokenProducao : p->TokenSandbox;
    acesso.ClientId = c.ClientId;
    acesso.ClientSecret = *segredo;
    acesso.CertificadoPem = c.CertificadoPem;
    acesso.ChavePem = *chave;
    acesso.CaArquivo = a.Banco.Ajustes().Ler("pix_ca_arquivo").value_or("");
    return acesso;
}

TResultado<TVisaoBanco> ContaBancaria(TAmbiente& a, int64_t empresaId)
{
    auto provedores = ProvedoresPix(a.Banco.Ajustes());
    TContaBancaria conta = ContaGuardada(a, empresaId, provedores);
    return Visao(a, std::move(conta), std::move(provedores));
}

TResultado<TVisaoBanco> SalvarContaBancaria(TAmbiente& a, int64_t empresaId, const TAlteracaoBanco& d)
{
    auto provedores = ProvedoresPix(a.Banco.Ajustes());
    TContaBancaria c = ContaGuardada(a, empresaId, provedores);
    // Every length check runs before anything changes, so a refused body leaves the record
    // untouched and unsaved.
    for (const auto& [valor, campo, maximo] :
        {std::tuple{&d.ClientId, "client_id", size_t{120}}, std::tuple{&d.ClientSecret, "client_secret", size_t{200}},
            std::tuple{&d.ChavePix, "chave_pix", size_t{80}},
            std::tuple{&d.ContaCorrente, "conta_corrente", size_t{30}}})
        if (const auto problema = *valor ? ProblemaDoTexto(**valor, campo, maximo) : std::nullopt)
            return Invalido(*problema);
    // A provider the operator dropped from the list stays stored until the administrator picks another.
    if (d.Provedor && *d.Provedor != c.Provedor && !Provedor(provedores, *d.Provedor))
        return Invalido("Banco desconhecido neste servidor.");
    if (d.Ambiente && *d.Ambiente != "sandbox" && *d.Ambiente != "producao")
        return Invalido("O ambiente deve ser \"sandbox\" ou \"producao\".");
    // Seconds, inclusive: 300 and 86400 pass, while 299 or 86401 are refused.
    if (d.ExpiracaoPadrao && (*d.ExpiracaoPadrao < 300 || *d.ExpiracaoPadrao > 86400))
        return Invalido("A cobrança deve expirar entre 5 minutos e 24 horas.");
    c.Provedor = d.Provedor.value_or(c.Provedor);
    c.Ambiente = d.Ambiente.value_or(c.Ambiente);
    // Identifiers are stored trimmed; the client secret is sealed exactly as sent.
    c.ClientId = d.ClientId ? Aparado(*d.ClientId) : c.ClientId;
    c.ChavePix = d.ChavePix ? Aparado(*d.ChavePix) : c.ChavePix;
    c.ContaCorrente = d.ContaCorrente ? Aparado(*d.ContaCorrente) : c.ContaCorrente;
    c.ExpiracaoPadrao = d.ExpiracaoPadrao.value_or(c.ExpiracaoPadrao);
    c.Ativo = d.Ativo.value_or(c.Ativo);
    // An empty secret keeps the sealed one already stored.
    if (d.ClientSecret && !d.ClientSecret->empty())
        c.SecretSelado = a.Cofre.Selar(*d.ClientSecret);
    a.Banco.ContasBancarias().Salvar(c);
    return Visao(a, std::move(c), std::move(provedores));
}

TResultado<TVisaoBanco> EnviarCertificadoBanco(TAmbiente& a, int64_t empresaId, const TEnvioCertificado& envio)
{
    if (envio.Tipo != "pfx" && envio.Tipo != "crt_key")
        return Invalido("O tipo do certificado deve ser \"pfx\" ou \"crt_key\".");
    const auto arquivo = DeBase64(envio.Arquivo);
    const auto chave = DeBase64(envio.Chave);
    // The key may decode to empty for "pfx", but the certificate file itself must not be empty.
    if (!arquivo || arquivo->empty() || !chave)
        return Invalido("O arquivo do certificado não veio em Base64.");
    if (envio.Tipo == "crt_key" && chave->empty())
        return Invalido("Envie também o arquivo da chave privada do certificado.");
    // Senha is passed to whichever reader the type selects.
    const auto lido = envio.Tipo == "pfx" ? LerPkcs12(*arquivo, envio.Senha) : LerParPem(*arquivo, *chave, envio.Senha);
    if (!lido.Ok())
        return lido.Recusa();
    auto provedores = ProvedoresPix(a.Banco.Ajustes());
    TContaBancaria c = ContaGuardada(a, empresaId, provedores);
    c.CertificadoPem = lido->CertificadoPem;
    // Only the private key is sealed; the certificate PEM and its validity day are stored as read.
    c.ChavePrivadaSelada = a.Cofre.Selar(lido->ChavePem);
    c.CertValidade = lido->Validade;
    a.Banco.ContasBancarias().Salvar(c);
    return Visao(a, std::move(c), std::move(provedores));
}

TResultado<std::string> TestarBanco(TAmbiente& a, int64_t empresaId)
{
    const auto visao = ContaBancaria(a, empresaId);
    const auto acesso = AcessoPix(a, visao.Valor());
    if (!acesso.Ok())
        return acesso.Recusa();
    const auto r = a.BancoPix.Conectar(acesso.Valor());
    if (!r.Ok())
        return Invalido(r.Erro, "banco_recusou");
    return std::string("Conexão com o banco funcionando.");
}

TResultado<TVisaoBanco> RegistrarAvisoPix(TAmbiente& a, int64_t empresaId)
{
    auto visao = ContaBancaria(a, empresaId).Valor();
    const auto acesso = AcessoPix(a, visao);
    if (!acesso.Ok())
        return acesso.Recusa();
    if (visao.Conta.ChavePix.empty())
        return Invalido("Informe a chave Pix recebedora e salve antes de registrar o aviso.");
    const std::string endereco = EnderecoPublico(a.Banco.Ajustes());
    if (endereco.rfind("https://", 0) != 0)
        return Invalido("O servidor ainda não tem um endereço público https (ajuste url_publica): o banco não teria "
                        "para onde avisar.");
    TContaBancaria& c = visao.Conta;
    // The notice's address carries a secret of the company's own, so nobody else can post to it; it is
    // kept while the public address stays the same.
    const std::string caminho = "/api/v1/pix/aviso/";
    // If url_publica and the token still produce the stored URL, the token is reused. Otherwise a
    // new 24-character token replaces it, and the bank is given the new address.
    const bool manter = !c.TokenAviso.empty() && c.WebhookUrl == endereco + caminho + c.TokenAviso;
    const std::string token = manter ? c.TokenAviso : TokenAleatorio(24);
    const std::string url = endereco + caminho + token;
    const auto r = a.BancoPix.RegistrarAviso(acesso.Valor(), c.ChavePix, url);
    if (!r.Ok())
        return Invalido(r.Erro, "banco_recusou");
    // The record changes only after the bank accepted the registration, so a refusal keeps the
    // previous notice data.
    c.WebhookUrl = url;
    c.TokenAviso = token;
    c.WebhookRegistradoEm = a.Relogio.Agora();
    a.Banco.ContasBancarias().Salvar(c);
    return visao;
}
