#include "MensalistasJson.h"

#include "Tarifa.h"
#include "Tempo.h"

namespace {
nlohmann::json Data(const std::string& Texto)
{
    return Texto.empty() ? nlohmann::json() : nlohmann::json(Texto);
}

std::string Placas(const TMensalista& M)
{
    std::string Texto;
    for (const auto& V : M.Veiculos)
        Texto += (Texto.empty() ? "" : ", ") + V.Placa;
    return Texto;
}
} // namespace

nlohmann::json MensalistaJson(const TVisaoMensalista& V)
{
    const TMensalista& M = V.Mensalista;
    nlohmann::json Veiculos = nlohmann::json::array();
    for (const auto& Carro : M.Veiculos)
        Veiculos.push_back({{"id", Carro.Id}, {"placa", Carro.Placa}, {"modelo", Carro.Modelo}, {"cor", Carro.Cor}});
    nlohmann::json Pagamentos = nlohmann::json::array();
    for (const auto& D : V.Pagamentos)
        Pagamentos.push_back({{"id", D.Id}, {"competencia", D.Competencia}, {"valor", EmReais(D.Valor)},
            {"data", Iso(D.RecebidoEm)}, {"forma", D.Forma}});
    return {{"id", M.Id}, {"nome", M.Nome}, {"cpf_cnpj", M.CpfCnpj}, {"telefone", M.Telefone}, {"whatsapp", M.Whatsapp},
        {"email", M.Email}, {"valor_mensalidade", EmReais(M.Valor)}, {"dia_vencimento", M.DiaVencimento},
        {"valido_ate", Data(M.ValidoAte)}, {"ativo", M.Ativo}, {"observacao", M.Observacao},
        {"varios_veiculos", M.VariosVeiculos}, {"limite_veiculos", M.LimiteVeiculos}, {"situacao", V.Situacao},
        {"placas", Placas(M)}, {"veiculos", Veiculos}, {"pagamentos", Pagamentos}};
}

nlohmann::json PortariaJson(const std::optional<TMensalistaNaPortaria>& P)
{
    if (!P)
        return nullptr;
    nlohmann::json Bloco{{"id", P->Contrato.Id}, {"nome", P->Contrato.Nome}, {"em_dia", P->EmVigor},
        {"data_fim", Data(P->Contrato.ValidoAte)}, {"limite_veiculos", P->Limite}, {"outro_no_patio", nullptr}};
    // Only when the limit makes this entry an ordinary one: the attendant is told who is inside.
    if (P->EmVigor && P->LimiteAtingido()) {
        const TTicket& Outro = P->Dentro.front();
        Bloco["outro_no_patio"] = {{"id", Outro.Id}, {"numero", std::to_string(Outro.Numero)}, {"placa", Outro.Placa},
            {"dentro", P->Dentro.size()}};
    }
    return Bloco;
}
