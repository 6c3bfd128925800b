/*
 * Translates the configuration area's records to and from the server's JSON. The readers pull each
 * key with a fallback, so a missing key gives a default rather than a failure. The body builders
 * leave out read-only and derived keys. Each public method makes one TApi call and checks the
 * reply through Falhou, either directly or via ResultadoDe or Consultar, before reading any data.
 * The logo goes up as line-wrapped Base64 and comes down through a private buffer that reaches the
 * caller only on success.
 */
#include "Rvx.Svc.Config.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <string>

#include "Rvx.Format.h"
#include "Rvx.Http.h"
#include "Rvx.Json.h"
#include "Rvx.Svc.Resposta.h"

namespace {

const char* const MsgTarifasInesperadas = "O servidor devolveu as tarifas em formato inesperado.";
// The server may take a while to reach a slow mail relay before it answers.
constexpr int TempoEmailTesteMs = 60000;
// MIME Base64 lines, which the server reads back whatever the line breaks.
constexpr int ColunasBase64 = 76;

std::string Texto(const QString& texto)
{
    return texto.toStdString();
}

// padrao is handed to JsonTexto as the text to use in place of the key's value, as in "06:00" for
// the end of the night band.
QString LerTextoOu(const TJson* obj, const char* chave, const char* padrao)
{
    return QString::fromStdString(JsonTexto(obj, chave, padrao));
}

// ("valor_%dh", 3) gives "valor_3h"; ("hora_%d_ativa", 3) gives "hora_3_ativa".
std::string ChaveFaixa(const char* formato, int faixa)
{
    return QString::asprintf(formato, faixa).toStdString();
}

// "tabela_horas": [{"hora": n, "acumulado": x}, ...]; entries for hours outside 1-6 are ignored.
void LerAcumulados(const TJson& o, TTarifa& t)
{
    // A missing or non-array table leaves every Acumulado at its zero start.
    const auto tabela = o.find("tabela_horas");
    if (tabela == o.end() || !tabela->is_array())
        return;
    for (const TJson& entrada : *tabela) {
        if (!entrada.is_object())
            continue;
        // An hour of 0 or 7 is skipped; hour 2 writes index 1; when an hour repeats, the later
        // entry wins.
        const int32_t hora = JsonInteiro(entrada, "hora");
        if (hora >= 1 && hora <= FaixasHora)
            t.Acumulado[hora - 1] = JsonNumero(entrada, "acumulado");
    }
}

TTarifa LerTarifa(const TJson& o)
{
    TTarifa t;
    t.Dia = JsonInteiro(o, "dia_semana");
    t.NomeDia = LerTexto(o, "nome_dia");
    t.Tolerancia = JsonInteiro(o, "tolerancia");
    t.ToleranciaAtiva = JsonBooleano(o, "tolerancia_ativa");
    t.V30 = JsonNumero(o, "valor_30min");
    // Band 1 reads "valor_1h" and "hora_1_ativa" into index 0, up to band 6 at index 5.
    for (int faixa = 1; faixa <= FaixasHora; ++faixa) {
        t.Valor[faixa - 1] = JsonNumero(o, ChaveFaixa("valor_%dh", faixa));
        t.Ativa[faixa - 1] = JsonBooleano(o, ChaveFaixa("hora_%d_ativa", faixa));
    }
    t.Adicional = JsonNumero(o, "valor_hora_adicional");
    t.Diaria = JsonNumero(o, "diaria");
    t.DiariaAtiva = JsonBooleano(o, "diaria_ativa");
    t.Noturno = JsonNumero(o, "valor_noturno");
    t.NoturnoAtivo = JsonBooleano(o, "noturno_ativo");
    t.FimNoturno = LerTextoOu(&o, "hora_fim_noturno", "06:00");
    t.Mensagem = LerTexto(o, "mensagem_entrada");
    // The third argument is the value taken when the key is missing, so an older reply without
    // these keys still reads as 30-minute price on and open 24 hours.
    t.V30Ativo = JsonBooleano(o, "valor_30min_ativo", true);
    t.ToleranciaHoras = JsonInteiro(o, "tolerancia_horas");
    t.Funciona24h = JsonBooleano(o, "funciona_24h", true);
    t.Abertura = LerTextoOu(&o, "hora_abertura", "07:00");
    t.Fechamento = LerTextoOu(&o, "hora_fechamento", "20:00");
    LerAcumulados(o, t);
    // A missing "horas_ativas" counts all six bands as active.
    t.HorasAtivas = JsonInteiro(o, "horas_ativas", FaixasHora);
    return t;
}

// Keys in the server's documented order; derived keys (day, name, hours table) never go.
TJson CorpoTarifa(const TTarifa& t)
{
    // Dia travels in the route, not the body; NomeDia, Adicional, Acumulado and HorasAtivas are
    // never written, so the server's values for them stay untouched.
    TJson c = TJson::object();
    c["tolerancia"] = t.Tolerancia;
    c["tolerancia_ativa"] = t.ToleranciaAtiva;
    c["valor_30min"] = t.V30;
    for (int faixa = 1; faixa <= FaixasHora; ++faixa) {
        c[ChaveFaixa("valor_%dh", faixa)] = t.Valor[faixa - 1];
        c[ChaveFaixa("hora_%d_ativa", faixa)] = t.Ativa[faixa - 1];
    }
    c["valor_30min_ativo"] = t.V30Ativo;
    c["tolerancia_horas"] = t.ToleranciaHoras;
    c["funciona_24h"] = t.Funciona24h;
    c["hora_abertura"] = Texto(t.Abertura);
    c["hora_fechamento"] = Texto(t.Fechamento);
    c["diaria"] = t.Diaria;
    c["diaria_ativa"] = t.DiariaAtiva;
    c["valor_noturno"] = t.Noturno;
    c["noturno_ativo"] = t.NoturnoAtivo;
    c["hora_fim_noturno"] = Texto(t.FimNoturno);
    c["mensagem_entrada"] = Texto(t.Mensagem);
    return c;
}

// One line per segment: the description in 46 columns (never cut), a blank, the amount in 10.
std::vector<QString> LerTrechos(const TJson* dados)
{
    // A null data pointer or a missing or non-array "trechos" gives no lines, and Ok is left to
    // the caller.
    std::vector<QString> linhas;
    if (!dados)
        return linhas;
    const auto trechos = dados->find("trechos");
    if (trechos == dados->end() || !trechos->is_array())
        return linhas;
    for (const TJson& t : *trechos)
        if (t.is_object())
            linhas.push_back(LerTexto(t, "descricao").leftJustified(46) + ' '
                + FormatarMoeda(JsonNumero(t, "valor")).rightJustified(10));
    return linhas;
}

TEmpresaCfg LerEmpresa(const TJson* o)
{
    TEmpresaCfg e;
    e.RazaoSocial = LerTexto(o, "razao_social");
    e.NomeFantasia = LerTexto(o, "nome_fantasia");
    e.CpfCnpj = LerTexto(o, "cpf_cnpj");
    e.Logradouro = LerTexto(o, "logradouro");
    e.Numero = LerTexto(o, "numero");
    e.Complemento = LerTexto(o, "complemento");
    e.Bairro = LerTexto(o, "bairro");
    e.Cidade = LerTexto(o, "cidade");
    e.Estado = LerTexto(o, "estado");
    e.Cep = LerTexto(o, "cep");
    e.Telefone = LerTexto(o, "telefone");
    e.Whatsapp = LerTexto(o, "whatsapp");
    e.Email = LerTexto(o, "email");
    e.Vagas = JsonInteiro(o, "vagas_total");
    e.ExigirCaixaAberto = JsonBooleano(o, "exigir_caixa_aberto");
    e.CodBarras = JsonBooleano(o, "flg_cod_barras");
    e.QrCode = JsonBooleano(o, "flg_qr_code");
    e.MsgRodape = JsonBooleano(o, "flg_msg_rodape");
    // Each of these fallbacks fills a field the server left out: cupom logo on, entry receipts
    // "sempre", exit receipts "perguntar", cash closing "resumido".
    e.LogoCupom = JsonBooleano(o, "flg_logo_cupom", true);
    e.ImpAvulsoEntrada = LerTextoOu(o, "imp_avulso_entrada", PoliticaSempre);
    e.ImpAvulsoSaida = LerTextoOu(o, "imp_avulso_saida", PoliticaPerguntar);
    e.ImpMensalistaEntrada = LerTextoOu(o, "imp_mensalista_entrada", PoliticaSempre);
    e.ImpMensalistaSaida = LerTextoOu(o, "imp_mensalista_saida", PoliticaPerguntar);
    e.ImpFechamentoCaixa = LerTextoOu(o, "imp_fechamento_caixa", FechamentoResumido);
    e.ConsultaPlaca = JsonBooleano(o, "consulta_placa_online");
    e.ContabEmail = LerTexto(o, "email_contabilidade");
    e.ContabResponsavel = LerTexto(o, "responsavel_contabilidade");
    e.ContabTelefone = LerTexto(o, "telefone_contabilidade");
    e.SmtpHost = LerTexto(o, "smtp_host");
    // A missing port reads as 587 and a missing SSL flag as on.
    e.SmtpPorta = JsonInteiro(o, "smtp_porta", 587);
    e.SmtpUsuario = LerTexto(o, "smtp_usuario");
    e.SmtpSsl = JsonBooleano(o, "smtp_ssl", true);
    e.TemSmtpSenha = JsonBooleano(o, "tem_smtp_senha");
    e.TemLogo = JsonBooleano(o, "tem_logo");
    e.LogoMime = LerTexto(o, "logo_mime");
    e.LogoBytes = JsonInteiro(o, "logo_bytes");
    e.LogoTamanho = LerTexto(o, "logo_tamanho");
    return e;
}

TJson CorpoEmpresa(const TEmpresaCfg& e)
{
    // ConsultaPlaca, TemSmtpSenha and the logo fields are not written, so saving the record never
    // changes them.
    TJson c = TJson::object();
    c["razao_social"] = Texto(e.RazaoSocial);
    c["nome_fantasia"] = Texto(e.NomeFantasia);
    c["cpf_cnpj"] = Texto(e.CpfCnpj);
    c["logradouro"] = Texto(e.Logradouro);
    c["numero"] = Texto(e.Numero);
    c["complemento"] = Texto(e.Complemento);
    c["bairro"] = Texto(e.Bairro);
    c["cidade"] = Texto(e.Cidade);
    c["estado"] = Texto(e.Estado);
    c["cep"] = Texto(e.Cep);
    c["telefone"] = Texto(e.Telefone);
    c["whatsapp"] = Texto(e.Whatsapp);
    c["email"] = Texto(e.Email);
    c["vagas_total"] = e.Vagas;
    c["exigir_caixa_aberto"] = e.ExigirCaixaAberto;
    c["flg_cod_barras"] = e.CodBarras;
    c["flg_qr_code"] = e.QrCode;
    c["flg_msg_rodape"] = e.MsgRodape;
    c["flg_logo_cupom"] = e.LogoCupom;
    c["imp_avulso_entrada"] = Texto(e.ImpAvulsoEntrada);
    c["imp_avulso_saida"] = Texto(e.ImpAvulsoSaida);
    c["imp_mensalista_entrada"] = Texto(e.ImpMensalistaEntrada);
    c["imp_mensalista_saida"] = Texto(e.ImpMensalistaSaida);
    c["imp_fechamento_caixa"] = Texto(e.ImpFechamentoCaixa);
    c["email_contabilidade"] = Texto(e.ContabEmail);
    c["responsavel_contabilidade"] = Texto(e.ContabResponsavel);
    c["telefone_contabilidade"] = Texto(e.ContabTelefone);
    c["smtp_host"] = Texto(e.SmtpHost);
    c["smtp_porta"] = e.SmtpPorta;
    c["smtp_usuario"] = Texto(e.SmtpUsuario);
    c["smtp_ssl"] = e.SmtpSsl;
    // The password goes as typed, blanks included, but a blank one keeps the stored password.
    if (!e.SmtpSenha.trimmed().isEmpty())
        c["smtp_senha"] = Texto(e.SmtpSenha);
    return c;
}

TConsultaCadastro LerCadastro(const TJson* o)
{
    TConsultaCadastro c;
    c.Razao = LerTexto(o, "razao_social");
    c.Fantasia = LerTexto(o, "nome_fantasia");
    c.Situacao = LerTexto(o, "situacao");
    c.Logradouro = LerTexto(o, "logradouro");
    c.Numero = LerTexto(o, "numero");
    c.Complemento = LerTexto(o, "complemento");
    c.Bairro = LerTexto(o, "bairro");
    c.Cidade = LerTexto(o, "cidade");
    c.Estado = LerTexto(o, "estado");
    c.Cep = LerTexto(o, "cep");
    c.Telefone = LerTexto(o, "telefone");
    c.Email = LerTexto(o, "email");
    return c;
}

// For calls whose reply carries nothing to read: only the status decides Ok.
TResultadoBase ResultadoDe(const TApiResposta& resposta)
{
    TResultadoBase r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    r.Ok = true;
    return r;
}

// The registry data are read only after Falhou passes; the route already carries the encoded
// argument.
TResultadoConsulta Consultar(const std::string& rota)
{
    const TApiResposta resposta = TApi::Get(rota);
    TResultadoConsulta r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    r.Ok = true;
    r.Dados = LerCadastro(resposta.Dados());
    return r;
}

std::string ParaUrl(const QString& texto)
{
    // Every character outside the unreserved set is escaped, so "12.345.678/0001-90" becomes
    // "12.345.678%2F0001-90" and its slash cannot open a new path segment.
    return QUrl::toPercentEncoding(texto).toStdString();
}

// Base64 in lines of 76 characters separated by CR LF.
std::string Base64Mime(const QByteArray& bytes)
{
    // Empty input yields an empty string, since the loop never runs.
    const QByteArray corrido = bytes.toBase64();
    std::string texto;
    // Two bytes per full line are reserved for CR LF: 100 Base64 characters reserve 102 and become
    // a 76-character line, a break and 24 characters.
    texto.reserve(corrido.size() + corrido.size() / ColunasBase64 * 2);
    for (qsizetype i = 0; i < corrido.size(); i += ColunasBase64) {
        // The break goes before each line but the first, so the text never ends with a CR LF.
        if (i > 0)
            texto += "\r\n";
        texto.append(corrido.constData() + i, std::min<qsizetype>(ColunasBase64, corrido.size() - i));
    }
    return texto;
}

// Builds a failure record (Ok left false) for checks made before any request.
TResultadoBase Falha(const char* mensagem)
{
    TResultadoBase r;
    r.Mensagem = QString::fromUtf8(mensagem);
    return r;
}

} // namespace

TResultadoTarifas TConfigService::Tarifas()
{
    const TApiResposta resposta = TApi::Get("/tarifas");
    TResultadoTarifas r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    // An array is required; a reply that is not one fails with the tariff message and no tariffs.
    const TJson* lista = resposta.Lista();
    if (!lista) {
        r.Mensagem = QString::fromUtf8(MsgTarifasInesperadas);
        return r;
    }
    r.Ok = true;
    // Non-object elements are skipped, so the result can hold fewer than seven days.
    for (const TJson& elemento : *lista)
        if (elemento.is_object())
            r.Tarifas.push_back(LerTarifa(elemento));
    return r;
}

TResultadoBase TConfigService::SalvarTarifa(const TTarifa& tarifa)
{
    // Tarifa with Dia 3 is saved by PUT to "/tarifas/3".
    return ResultadoDe(TApi::Put("/tarifas/" + std::to_string(tarifa.Dia), CorpoTarifa(tarifa)));
}

TResultadoBase TConfigService::CopiarTarifa(int32_t origem, const std::vector<int32_t>& destinos)
{
    TJson corpo = TJson::object();
    // destinos goes as a JSON array of day numbers, such as [1, 2, 3].
    corpo["para"] = destinos;
    return ResultadoDe(TApi::Post("/tarifas/" + std::to_string(origem) + "/copiar", corpo));
}

TResultadoSimulacao TConfigService::Simular(int32_t dia, int32_t minutos, const QString& hora)
{
    TJson corpo = TJson::object();
    corpo["dia_semana"] = dia;
    corpo["minutos"] = minutos;
    // An empty hora leaves the key out.
    if (!hora.isEmpty())
        corpo["hora"] = Texto(hora);
    const TApiResposta resposta = TApi::Post("/tarifas/simular", corpo);
    TResultadoSimulacao r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    // Ok does not depend on the reply carrying data.
    r.Ok = true;
    const TJson* dados = resposta.Dados();
    r.Valor = JsonNumero(dados, "valor");
    r.Permanencia = LerTexto(dados, "permanencia");
    r.Entrada = LerTexto(dados, "entrada");
    r.Saida = LerTexto(dados, "saida");
    r.Trechos = LerTrechos(dados);
    return r;
}

TResultadoEstacao TConfigService::Estacao()
{
    const TApiResposta resposta = TApi::Get("/estacao");
    TResultadoEstacao r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    r.Ok = true;
    const TJson* dados = resposta.Dados();
    r.Estacao.Apelido = LerTexto(dados, "apelido");
    r.Estacao.Impressora = LerTexto(dados, "impressora_ticket");
    // A missing paper width reads as "80".
    r.Estacao.Papel = LerTextoOu(dados, "papel", "80");
    return r;
}

TResultadoBase TConfigService::SalvarEstacao(const TEstacaoCfg& estacao)
{
    TJson corpo = TJson::object();
    corpo["apelido"] = Texto(estacao.Apelido);
    corpo["impressora_ticket"] = Texto(estacao.Impressora);
    corpo["papel"] = Texto(estacao.Papel);
    return ResultadoDe(TApi::Put("/estacao", corpo));
}

TResultadoEmpresa TConfigService::Empresa()
{
    const TApiResposta resposta = TApi::Get("/configuracoes");
    TResultadoEmpresa r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    r.Ok = true;
    r.Empresa = LerEmpresa(resposta.Dados());
    return r;
}

TResultadoBase TConfigService::SalvarEmpresa(const TEmpresaCfg& empresa)
{
    return ResultadoDe(TApi::Put("/configuracoes", CorpoEmpresa(empresa)));
}

TResultadoBase TConfigService::EnviarLogo(const QString& arquivo)
{
    // A missing path or a directory fails here, before any file is opened or request made.
    if (!QFileInfo(arquivo).isFile())
        return Falha("Arquivo de imagem não encontrado.");
    QFile imagem(arquivo);
    // If open fails, bytes stay empty and the file's error is set, so the check below reports it
    // with the system's reason.
    const QByteArray bytes = imagem.open(QIODevice::ReadOnly) ? imagem.readAll() : QByteArray();
    if (imagem.error() != QFileDevice::NoError) {
        TResultadoBase r;
        r.Mensagem = QString::fromUtf8("Não foi possível ler a imagem: ") + imagem.errorString();
        return r;
    }
    TJson corpo = TJson::object();
    // The whole image is read into memory and sent Base64-encoded in the JSON body.
    corpo["arquivo"] = Base64Mime(bytes);
    return ResultadoDe(TApi::Post("/configuracoes/logo", corpo));
}

TResultadoBase TConfigService::RemoverLogo()
{
    return ResultadoDe(TApi::Delete("/configuracoes/logo"));
}

TResultadoBase TConfigService::BaixarLogo(QIODevice& destino)
{
    // Held apart so that an error page never lands in the caller's stream.
    QBuffer recebido;
    // The buffer must be open for writing before the download can fill it.
    recebido.open(QIODevice::WriteOnly);
    const TApiResposta resposta = TApi::Baixar("/configuracoes/logo", recebido);
    TResultadoBase r;
    // Only status 200 counts: a 204 or any redirect left unfollowed is also a failure, and destino
    // gets nothing.
    if (!resposta.Conectou || resposta.Status != 200)
        return FalhaDe(resposta, QString::fromUtf8(MsgFalhaDownload));
    // A write returning fewer bytes than received, or -1, is reported as a failed download.
    if (destino.write(recebido.data()) != recebido.data().size()) {
        r.Mensagem = QString::fromUtf8(MsgFalhaDownload);
        return r;
    }
    r.Ok = true;
    return r;
}

TResultadoEmailTeste TConfigService::TestarEmail(const QString& destino)
{
    TJson corpo = TJson::object();
    // The address is sent trimmed; blank leaves the key out.
    if (!destino.trimmed().isEmpty())
        corpo["destino"] = Texto(destino.trimmed());
    // The longer timeout lets the server finish its SMTP attempt before the client gives up.
    const TApiResposta resposta = TApi::Post("/configuracoes/email-teste", corpo, true, TempoEmailTesteMs);
    TResultadoEmailTeste r;
    if (Falhou(r, resposta, MsgFalhaGenerica))
        return r;
    r.Ok = true;
    r.Destino = LerTexto(resposta.Dados(), "destino");
    return r;
}

TResultadoConsulta TConfigService::ConsultarCnpj(const QString& cnpj)
{
    // The CNPJ goes in as typed, punctuation included; only URL-unsafe characters are escaped.
    return Consultar("/consultas/cnpj/" + ParaUrl(cnpj));
}

TResultadoConsulta TConfigService::ConsultarCep(const QString& cep)
{
    return Consultar("/consultas/cep/" + ParaUrl(cep));
}
