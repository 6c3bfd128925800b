/*
 * Sends the company's test e-mail. The destination is the one in the body or the saved accounting
 * address, trimmed, and must match the saved accounting or company address ignoring case. Nothing
 * is queued when no relay is configured. Otherwise one delivery is attempted and the message is
 * queued with its outcome: sent time when delivered, the relay's error when not.
 */
#include "EmailTeste.h"

#include <algorithm>
#include <cctype>

#include "Carteiro.h"

namespace {
std::string Aparado(const std::string& texto)
{
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos)
        return {};
    // Trims spaces, tabs and line breaks at both ends; a text of only those becomes "".
    return texto.substr(inicio, texto.find_last_not_of(" \t\r\n") - inicio + 1);
}

bool MesmoEndereco(const std::string& esquerda, const std::string& direita)
{
    // An empty left side never matches, so an empty saved address cannot authorise an empty
    // destination.
    return !esquerda.empty() && esquerda.size() == direita.size()
        && std::equal(esquerda.begin(), esquerda.end(), direita.begin(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}
} // namespace

TResultado<TEmailTesteEnviado> EnviarEmailTeste(TAmbiente& a, int64_t empresaId, const nlohmann::json& corpo)
{
    const auto empresa = a.Banco.Empresas().PorId(empresaId);
    if (!empresa)
        return NaoEncontrado("Empresa não encontrada.");
    const TConfigEmpresa& cfg = empresa->Cfg;
    const auto pedido = corpo.find("destino");
    // A missing or non-string "destino" counts as absent and falls back to the saved accounting
    // address.
    std::string destino = pedido != corpo.end() && pedido->is_string() ? Aparado(pedido->get<std::string>()) : "";
    if (destino.empty())
        destino = Aparado(cfg.EmailContabilidade);
    if (destino.empty())
        return Invalido("Informe e salve o e-mail da contabilidade antes de testar.");
    if (!MesmoEndereco(destino, Aparado(cfg.EmailContabilidade)) && !MesmoEndereco(destino, Aparado(cfg.Email)))
        return Invalido("O teste vai só para o e-mail gravado da contabilidade ou da empresa.");

    TCarteiro carteiro(a.Banco, a.Cofre, a.Relogio);
    if (!carteiro.RelayConfigurado())
        return Conflito("email_sem_relay",
            "Este servidor ainda não tem um servidor de e-mail configurado; nada foi enviado. Fale com o suporte.");
    TEmail email;
    email.EmpresaId = empresaId;
    email.Destino = destino;
    email.Assunto = "Teste de e-mail - " + cfg.NomeFantasia;
    email.Corpo = "Este é um e-mail de teste de " + cfg.NomeFantasia
        + ".\r\nSe ele chegou, os documentos do sistema também chegarão a este endereço.";
    // CriadoEm and EnviadoEm are separate clock reads, so the send time follows the delivery
    // attempt.
    email.CriadoEm = a.Relogio.Agora();
    std::string erro;
    const bool entregue = carteiro.Enviar(email, erro);
    // Kept in the outbox either way: delivered as a record, or pending for the next round. Stored with
    // its outcome in one go, so that no sender finds a delivered message pending in between.
    if (entregue)
        email.EnviadoEm = a.Relogio.Agora();
    else
        email.Erro = erro;
    PorNaFila(a.Banco, a.Cofre, email);
    if (entregue)
        return TEmailTesteEnviado{destino};
    // The relay's error text is passed on inside the message under CodigoRelayFalhou.
    return Conflito(CodigoRelayFalhou,
        "O servidor de e-mail não aceitou a mensagem: " + erro
            + ". Ela ficou na fila e será tentada de novo; confira a caixa de entrada mais tarde.");
}
