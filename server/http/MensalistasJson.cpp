/*
 * Turns monthly-customer views into the nlohmann trees the routes send. MensalistaJson gives a
 * customer with its vehicles and received fees, and PortariaJson gives the plate look-up's block.
 * Money goes through EmReais and times through Iso, and empty stored dates become null.
 */
#include "MensalistasJson.h"

#include "Tarifa.h"
#include "Tempo.h"

namespace {
// An empty stored date becomes JSON null; any other text is passed on as a string.
nlohmann::json Data(const std::string& texto)
{
    return texto.empty() ? nlohmann::json() : nlohmann::json(texto);
}

// Plates are joined in vehicle order with ", ", e.g. "ABC1D23, XYZ9K88", and the result is empty
// when there are no vehicles.
std::string Placas(const TMensalista& m)
{
    std::string texto;
    for (const auto& v : m.Veiculos)
        texto += (texto.empty() ? "" : ", ") + v.Placa;
    return texto;
}
} // namespace

nlohmann::json MensalistaJson(const TVisaoMensalista& v)
{
    const TMensalista& m = v.Mensalista;
    // This stays an empty array, not null, when the customer has no vehicles; the same holds for
    // pagamentos.
    nlohmann::json veiculos = nlohmann::json::array();
    for (const auto& carro : m.Veiculos)
        veiculos.push_back({{"id", carro.Id}, {"placa", carro.Placa}, {"modelo", carro.Modelo}, {"cor", carro.Cor}});
    nlohmann::json pagamentos = nlohmann::json::array();
    for (const auto& d : v.Pagamentos)
        pagamentos.push_back({{"id", d.Id}, {"competencia", d.Competencia}, {"valor", EmReais(d.Valor)},
            {"data", Iso(d.RecebidoEm)}, {"forma", d.Forma}});
    return {{"id", m.Id}, {"nome", m.Nome}, {"cpf_cnpj", m.CpfCnpj}, {"telefone", m.Telefone}, {"whatsapp", m.Whatsapp},
        {"email", m.Email}, {"valor_mensalidade", EmReais(m.Valor)}, {"dia_vencimento", m.DiaVencimento},
        {"valido_ate", Data(m.ValidoAte)}, {"ativo", m.Ativo}, {"observacao", m.Observacao},
        {"varios_veiculos", m.VariosVeiculos}, {"limite_veiculos", m.LimiteVeiculos}, {"situacao", v.Situacao},
        {"placas", Placas(m)}, {"veiculos", veiculos}, {"pagamentos", pagamentos}};
}

nlohmann::json PortariaJson(const std::optional<TMensalistaNaPortaria>& p)
{
    // When no contract was found, the whole block is null.
    if (!p)
        return nullptr;
    nlohmann::json bloco{{"id", p->Contrato.Id}, {"nome", p->Contrato.Nome}, {"em_dia", p->EmVigor},
        {"data_fim", Data(p->Contrato.ValidoAte)}, {"limite_veiculos", p->Limite}, {"outro_no_patio", nullptr}};
    // Only when the limit makes this entry an ordinary one: the attendant is told who is inside.
    if (p->EmVigor && p->LimiteAtingido()) {
        // The first ticket in Dentro stands for whoever is inside, and "dentro" carries how many
        // there are.
        const TTicket& outro = p->Dentro.front();
        bloco["outro_no_patio"] = {{"id", outro.Id}, {"numero", std::to_string(outro.Numero)}, {"placa", outro.Placa},
            {"dentro", p->Dentro.size()}};
    }
    return bloco;
}
