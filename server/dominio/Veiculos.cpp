#include "Veiculos.h"

#include <algorithm>

#include "Consultas.h"
#include "Patio.h"

namespace {
const std::vector<std::string> ModelosComuns = {"Gol", "Onix", "HB20", "Argo", "Kwid", "Mobi", "Polo", "Strada",
    "Corolla", "Civic", "Compass", "Renegade", "T-Cross", "Creta", "Kicks", "Toro", "Hilux"};
const std::vector<std::string> CoresComuns = {"Branco", "Preto", "Prata", "Cinza", "Vermelho", "Azul", "Marrom", "Bege",
    "Verde", "Amarelo", "Dourado", "Laranja", "Vinho"};
} // namespace

TConsultaPlaca ConsultarPlaca(TAmbiente& a, int64_t empresaId, const std::string& texto)
{
    TConsultaPlaca c;
    c.Placa = NormalizarPlaca(texto);
    if (const auto t = a.Banco.Tickets().UltimoDaPlaca(empresaId, c.Placa)) {
        c.Origem = "cadastro";
        c.Marca = t->Marca;
        c.Modelo = t->Modelo;
        c.Cor = t->Cor;
        if (t->Status == "aberto")
            c.NoPatio = *t;
    }
    c.Mensalista = MensalistaNaPortaria(a, empresaId, c.Placa);
    // A monthly customer's car never seen in the yard is known from its contract.
    if (c.Origem.empty() && c.Mensalista)
        for (const auto& veiculo : c.Mensalista->Contrato.Veiculos)
            if (veiculo.Placa == c.Placa) {
                c.Origem = "cadastro";
                c.Modelo = veiculo.Modelo;
                c.Cor = veiculo.Cor;
            }
    // A plate never seen here is asked at the company's plate provider, when it has one; a Brazilian
    // plate has 7 letters and digits, anything else is not worth the wait.
    if (c.Origem.empty() && c.Placa.size() == 7)
        if (const auto provedor = ProvedorDePlaca(a, empresaId))
            if (const auto v = a.Consultas->Placa(*provedor, c.Placa)) {
                c.Origem = "consulta";
                c.Marca = v->Marca;
                c.Modelo = v->Modelo;
                c.Cor = v->Cor;
            }
    return c;
}

std::vector<std::string> Sugestoes(TAmbiente& a, int64_t empresaId, TAtributoVeiculo atributo)
{
    const bool modelo = atributo == TAtributoVeiculo::Modelo;
    std::vector<std::string> lista = a.Banco.Tickets().Sugestoes(empresaId, modelo ? "modelo" : "cor");
    for (const auto& item : modelo ? ModelosComuns : CoresComuns)
        if (std::find(lista.begin(), lista.end(), item) == lista.end())
            lista.push_back(item);
    return lista;
}
