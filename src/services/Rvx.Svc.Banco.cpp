/*
 * Moves the company's bank settings between the server and TBancoConfig. Obter, Salvar,
 * EnviarCertificado and RegistrarWebhook all end in LerResultado, which reads the whole config
 * from the reply's "data" when it is present. Testar instead reads the server's message and the
 * webhook that the bank reports. The calls that make the server talk to the bank wait up to 60 s.
 */
#include "Rvx.Svc.Banco.h"

#include "Rvx.Svc.Resposta.h"

namespace {

constexpr int LimiteComOBanco = 60000; // the server talks to the bank meanwhile

TBancoConfig LerConfig(const TJson& o)
{
    TBancoConfig c;
    c.Configurado = JsonBooleano(o, "configurado");
    // A missing provider or environment defaults to "inter" and "sandbox", and the charge lifetime
    // defaults to 3600 s.
    c.Provedor = QString::fromStdString(JsonTexto(o, "provedor", "inter"));
    c.Ambiente = QString::fromStdString(JsonTexto(o, "ambiente", "sandbox"));
    c.Ativo = JsonBooleano(o, "ativo");
    c.ClientId = LerTexto(o, "client_id");
    c.ChavePix = LerTexto(o, "chave_pix");
    c.ContaCorrente = LerTexto(o, "conta_corrente");
    c.TemSecret = JsonBooleano(o, "tem_secret");
    c.TemCertificado = JsonBooleano(o, "tem_certificado");
    c.CertValidade = LerTexto(o, "cert_validade");
    c.CertVencido = JsonBooleano(o, "cert_vencido");
    c.WebhookUrl = LerTexto(o, "webhook_url");
    c.WebhookRegistradoEm = LerTexto(o, "webhook_registrado_em");
    c.ExpiracaoPadrao = JsonInteiro(o, "expiracao_padrao", 3600);
    // Provider entries that are not objects are skipped, so the list holds only named providers.
    if (const auto lista = o.find("provedores"); lista != o.end() && lista->is_array())
        for (const TJson& p : *lista)
            if (p.is_object())
                c.Provedores.push_back({LerTexto(p, "nome"), LerTexto(p, "rotulo")});
    return c;
}

TResultadoBanco LerResultado(const TApiResposta& resposta)
{
    TResultadoBanco r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    // A success without data keeps the default config, in which Configurado is false.
    if (const TJson* dados = resposta.Dados())
        r.Config = LerConfig(*dados);
    r.Ok = true;
    return r;
}

std::string Texto(const QString& texto)
{
    return texto.toStdString();
}

} // namespace

TResultadoBanco TBancoService::Obter()
{
    return LerResultado(TApi::Get("/banco"));
}

TResultadoBanco TBancoService::Salvar(const TBancoConfig& c, const QString& segredo)
{
    // The body never carries Configurado, the certificate flags or the webhook fields; they are
    // only ever read from the server.
    TJson corpo = TJson::object();
    corpo["provedor"] = Texto(c.Provedor);
    corpo["ambiente"] = Texto(c.Ambiente);
    corpo["client_id"] = Texto(c.ClientId);
    corpo["chave_pix"] = Texto(c.ChavePix);
    corpo["conta_corrente"] = Texto(c.ContaCorrente);
    corpo["expiracao_padrao"] = c.ExpiracaoPadrao;
    corpo["ativo"] = c.Ativo;
    if (!segredo.isEmpty())
        corpo["client_secret"] = Texto(segredo);
    return LerResultado(TApi::Put("/banco", corpo));
}

TResultadoBanco TBancoService::EnviarCertificado(
    const QString& tipo, const QString& arquivoB64, const QString& chaveB64, const QString& senha)
{
    TJson corpo = TJson::object();
    corpo["tipo"] = Texto(tipo);
    corpo["arquivo"] = Texto(arquivoB64);
    if (!chaveB64.isEmpty())
        corpo["chave"] = Texto(chaveB64);
    if (!senha.isEmpty())
        corpo["senha"] = Texto(senha);
    return LerResultado(TApi::Post("/banco/certificado", corpo, true, LimiteComOBanco));
}

TResultadoTesteBanco TBancoService::Testar()
{
    const TApiResposta resposta = TApi::Post("/banco/testar", TJson::object(), true, LimiteComOBanco);
    TResultadoTesteBanco r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    const TJson* dados = resposta.Dados();
    // A success that brings no message shows a fixed confirmation text instead.
    r.Resposta = QString::fromStdString(JsonTexto(dados, "mensagem", "Conexão com o banco funcionando."));
    r.WebhookNoBanco = LerTexto(dados, "webhook_no_banco");
    r.Ok = true;
    return r;
}

TResultadoBanco TBancoService::RegistrarWebhook()
{
    return LerResultado(TApi::Post("/banco/webhook", TJson::object(), true, LimiteComOBanco));
}
