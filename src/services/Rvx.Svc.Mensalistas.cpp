/*
 * Maps the monthly customers' endpoints into records. Every call that returns one customer
 * (detail, save, adding or removing a vehicle, receiving a payment) goes through LerResultado, so
 * each yields the customer as the server's reply describes it. A failed payment also reports
 * whether the server's code was "competencia_recebida". LerMensalista builds the record, nesting
 * vehicles and payments through the LerLista template. Salvar and Receber round money to centavos
 * before sending it.
 */
#include "Rvx.Svc.Mensalistas.h"

#include <QUrl>
#include <cmath>
#include <string>

#include "Rvx.Http.h"
#include "Rvx.Json.h"
#include "Rvx.Svc.Resposta.h"

namespace {

const char* const MsgFalha = "Não foi possível concluir. Tente de novo.";

// Rota(7) gives "/mensalistas/7" and Rota(7, "/veiculos") gives "/mensalistas/7/veiculos".
std::string Rota(int32_t id, const std::string& resto = "")
{
    return "/mensalistas/" + std::to_string(id) + resto;
}

// Every object element of an array member, in order; anything else is skipped.
template <class Item> std::vector<Item> LerLista(const TJson& obj, const char* chave, Item (*ler)(const TJson&))
{
    std::vector<Item> itens;
    // An absent or non-array member gives an empty list.
    const auto membro = obj.find(chave);
    if (membro == obj.end() || !membro->is_array())
        return itens;
    for (const TJson& elemento : *membro)
        if (elemento.is_object())
            itens.push_back(ler(elemento));
    return itens;
}

TVeiculoMensalista LerVeiculo(const TJson& o)
{
    return {JsonInteiro(o, "id"), LerTexto(o, "placa"), LerTexto(o, "modelo"), LerTexto(o, "cor")};
}

TPagamentoMensalista LerPagamento(const TJson& o)
{
    return {LerTexto(o, "competencia"), JsonNumero(o, "valor"), LerTexto(o, "data"), LerTexto(o, "forma")};
}

// Several cars are allowed unless the server says otherwise with a JSON boolean: a key present
// with anything else (null included) reads as not allowed.
bool LerVariosVeiculos(const TJson& o)
{
    // Missing key gives true, true gives true; false, null or "sim" all give false.
    const auto valor = o.find("varios_veiculos");
    if (valor == o.end())
        return true;
    return valor->is_boolean() && valor->get<bool>();
}

TMensalista LerMensalista(const TJson& o)
{
    TMensalista m;
    m.Id = JsonInteiro(o, "id");
    m.Nome = LerTexto(o, "nome");
    m.CpfCnpj = LerTexto(o, "cpf_cnpj");
    m.Telefone = LerTexto(o, "telefone");
    m.Whatsapp = LerTexto(o, "whatsapp");
    m.Email = LerTexto(o, "email");
    m.Valor = JsonNumero(o, "valor_mensalidade");
    // A missing due day reads as 10.
    m.DiaVencimento = JsonInteiro(o, "dia_vencimento", 10);
    m.ValidoAte = LerTexto(o, "valido_ate");
    m.Ativo = JsonBooleano(o, "ativo");
    m.Observacao = LerTexto(o, "observacao");
    m.VariosVeiculos = LerVariosVeiculos(o);
    m.LimiteVeiculos = JsonInteiro(o, "limite_veiculos");
    m.Situacao = LerTexto(o, "situacao");
    m.Placas = LerTexto(o, "placas");
    m.Veiculos = LerLista(o, "veiculos", &LerVeiculo);
    m.Pagamentos = LerLista(o, "pagamentos", &LerPagamento);
    return m;
}

TResultadoMensalista LerResultado(const TApiResposta& resposta)
{
    TResultadoMensalista r;
    if (Falhou(r, resposta, MsgFalha)) {
        // Set only on the failure path, so a caller can offer to repeat the payment with repetir
        // set.
        r.CompetenciaJaRecebida = resposta.Codigo == "competencia_recebida";
        return r;
    }
    r.Ok = true;
    // When the reply has no data, Mensalista keeps its defaults while Ok is true.
    if (const TJson* dados = resposta.Dados())
        r.Mensalista = LerMensalista(*dados);
    return r;
}

// The server keeps money in centavos; never send it a fraction of one.
double EmCentavos(double valor)
{
    // 19.999 becomes 1999.9, rounds to 2000 and returns 20.0; halves round away from zero.
    return std::round(valor * 100.0) / 100.0;
}

} // namespace

TResultadoMensalistas TMensalistasService::Listar(const QString& busca)
{
    std::string rota = "/mensalistas";
    // The term is trimmed and escaped: "Ana Maria" becomes "?q=Ana%20Maria"; a blank search lists
    // without a filter.
    const QString termo = busca.trimmed();
    if (!termo.isEmpty())
        rota += "?q=" + QUrl::toPercentEncoding(termo).toStdString();
    const TApiResposta resposta = TApi::Get(rota);
    TResultadoMensalistas r;
    if (Falhou(r, resposta, MsgFalha))
        return r;
    const TJson* lista = resposta.Lista();
    if (!lista) {
        r.Mensagem = QStringLiteral("O servidor devolveu os mensalistas em formato inesperado.");
        return r;
    }
    // Non-object elements are skipped; Ok is set only after the array was found.
    for (const TJson& elemento : *lista)
        if (elemento.is_object())
            r.Lista.push_back(LerMensalista(elemento));
    r.Ok = true;
    return r;
}

TResultadoMensalista TMensalistasService::Detalhe(int32_t id)
{
    return LerResultado(TApi::Get(Rota(id)));
}

TResultadoMensalista TMensalistasService::Salvar(const TMensalista& m)
{
    TJson corpo = TJson::object();
    corpo["nome"] = m.Nome.toStdString();
    corpo["cpf_cnpj"] = m.CpfCnpj.toStdString();
    corpo["telefone"] = m.Telefone.toStdString();
    corpo["whatsapp"] = m.Whatsapp.toStdString();
    corpo["email"] = m.Email.toStdString();
    corpo["valor_mensalidade"] = EmCentavos(m.Valor);
    corpo["dia_vencimento"] = m.DiaVencimento;
    // An empty ValidoAte leaves the key out instead of sending an empty date.
    if (!m.ValidoAte.isEmpty())
        corpo["valido_ate"] = m.ValidoAte.toStdString();
    corpo["observacao"] = m.Observacao.toStdString();
    corpo["varios_veiculos"] = m.VariosVeiculos;
    corpo["limite_veiculos"] = m.LimiteVeiculos;
    // Any nonzero Id, negative included, updates by PUT and sends the active flag; only Id 0
    // creates by POST, without "ativo".
    if (m.Id != 0) {
        corpo["ativo"] = m.Ativo;
        return LerResultado(TApi::Put(Rota(m.Id), corpo));
    }
    return LerResultado(TApi::Post("/mensalistas", corpo));
}

TResultadoMensalista TMensalistasService::AdicionarVeiculo(
    int32_t id, const QString& placa, const QString& modelo, const QString& cor)
{
    TJson corpo = TJson::object();
    corpo["placa"] = placa.toStdString();
    corpo["modelo"] = modelo.toStdString();
    corpo["cor"] = cor.toStdString();
    return LerResultado(TApi::Post(Rota(id, "/veiculos"), corpo));
}

TResultadoMensalista TMensalistasService::RemoverVeiculo(int32_t id, int32_t veiculoId)
{
    return LerResultado(TApi::Delete(Rota(id, "/veiculos/" + std::to_string(veiculoId))));
}

TResultadoMensalista TMensalistasService::Receber(
    int32_t id, const QString& competencia, double valor, int32_t formaId, const QString& chave, bool repetir)
{
    TJson corpo = TJson::object();
    corpo["competencia"] = competencia.toStdString();
    corpo["valor"] = EmCentavos(valor);
    corpo["forma_pagamento_id"] = formaId;
    // The repeat flag goes only when set, so an ordinary payment's body has no such key.
    if (repetir)
        corpo["repetir_competencia"] = true;
    // Unlike the other calls here, the payment hands chave to TApi::Post as its last argument.
    return LerResultado(TApi::Post(Rota(id, "/pagamentos"), corpo, true, 0, chave.toStdString()));
}
