#include "EmailTeste.h"

#include <algorithm>
#include <cctype>

#include "Carteiro.h"

namespace {
std::string Aparado(const std::string& Texto)
{
    const auto Inicio = Texto.find_first_not_of(" \t\r\n");
    if (Inicio == std::string::npos)
        return {};
    return Texto.substr(Inicio, Texto.find_last_not_of(" \t\r\n") - Inicio + 1);
}

bool MesmoEndereco(const std::string& A, const std::string& B)
{
    return !A.empty() && A.size() == B.size()
        && std::equal(A.begin(), A.end(), B.begin(),
            [](unsigned char X, unsigned char Y) { return std::tolower(X) == std::tolower(Y); });
}
} // namespace

TResultado<TEmailTesteEnviado> EnviarEmailTeste(TAmbiente& A, int64_t EmpresaId, const nlohmann::json& Corpo)
{
    const auto Empresa = A.Banco.Empresas().PorId(EmpresaId);
    if (!Empresa)
        return NaoEncontrado("Empresa não encontrada.");
    const TConfigEmpresa& Cfg = Empresa->Cfg;
    const auto Pedido = Corpo.find("destino");
    std::string Destino = Pedido != Corpo.end() && Pedido->is_string() ? Aparado(Pedido->get<std::string>()) : "";
    if (Destino.empty())
        Destino = Aparado(Cfg.EmailContabilidade);
    if (Destino.empty())
        return Invalido("Informe e salve o e-mail da contabilidade antes de testar.");
    if (!MesmoEndereco(Destino, Aparado(Cfg.EmailContabilidade)) && !MesmoEndereco(Destino, Aparado(Cfg.Email)))
        return Invalido("O teste vai só para o e-mail gravado da contabilidade ou da empresa.");

    TCarteiro Carteiro(A.Banco, A.Cofre, A.Relogio);
    if (!Carteiro.RelayConfigurado())
        return Conflito("email_sem_relay",
            "Este servidor ainda não tem um servidor de e-mail configurado; nada foi enviado. Fale com o suporte.");
    TEmail Email;
    Email.EmpresaId = EmpresaId;
    Email.Destino = Destino;
    Email.Assunto = "Teste de e-mail - " + Cfg.NomeFantasia;
    Email.Corpo = "Este é um e-mail de teste de " + Cfg.NomeFantasia
        + ".\r\nSe ele chegou, os documentos do sistema também chegarão a este endereço.";
    Email.CriadoEm = A.Relogio.Agora();
    std::string Erro;
    const bool Entregue = Carteiro.Enviar(Email, Erro);
    // Kept in the outbox either way: delivered as a record, or pending for the next round.
    const int64_t Id = A.Banco.Correio().Enfileirar(Email);
    if (Entregue) {
        A.Banco.Correio().MarcarEnviado(Id, A.Relogio.Agora());
        return TEmailTesteEnviado{Destino};
    }
    A.Banco.Correio().MarcarErro(Id, Erro);
    return Conflito(CodigoRelayFalhou,
        "O servidor de e-mail não aceitou a mensagem: " + Erro
            + ". Ela ficou na fila e será tentada de novo; confira a caixa de entrada mais tarde.");
}
