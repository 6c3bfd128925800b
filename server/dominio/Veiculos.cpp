#include "Veiculos.h"

#include <algorithm>

#include "Patio.h"

namespace {
const std::vector<std::string> ModelosComuns = {"Gol", "Onix", "HB20", "Argo", "Kwid", "Mobi", "Polo", "Strada",
    "Corolla", "Civic", "Compass", "Renegade", "T-Cross", "Creta", "Kicks", "Toro", "Hilux"};
const std::vector<std::string> CoresComuns = {"Branco", "Preto", "Prata", "Cinza", "Vermelho", "Azul", "Marrom", "Bege",
    "Verde", "Amarelo", "Dourado", "Laranja", "Vinho"};
} // namespace

TConsultaPlaca ConsultarPlaca(TAmbiente& A, int64_t EmpresaId, const std::string& Texto)
{
    TConsultaPlaca C;
    C.Placa = NormalizarPlaca(Texto);
    if (const auto T = A.Banco.Tickets().UltimoDaPlaca(EmpresaId, C.Placa)) {
        C.Origem = "cadastro";
        C.Marca = T->Marca;
        C.Modelo = T->Modelo;
        C.Cor = T->Cor;
        if (T->Status == "aberto")
            C.NoPatio = *T;
    }
    C.Mensalista = MensalistaNaPortaria(A, EmpresaId, C.Placa);
    // A monthly customer's car never seen in the yard is known from its contract.
    if (C.Origem.empty() && C.Mensalista)
        for (const auto& veiculo : C.Mensalista->Contrato.Veiculos)
            if (veiculo.Placa == C.Placa) {
                C.Origem = "cadastro";
                C.Modelo = veiculo.Modelo;
                C.Cor = veiculo.Cor;
            }
    return C;
}

std::vector<std::string> Sugestoes(TAmbiente& A, int64_t EmpresaId, TAtributoVeiculo Atributo)
{
    const bool Modelo = Atributo == TAtributoVeiculo::Modelo;
    std::vector<std::string> Lista = A.Banco.Tickets().Sugestoes(EmpresaId, Modelo ? "modelo" : "cor");
    for (const auto& Item : Modelo ? ModelosComuns : CoresComuns)
        if (std::find(Lista.begin(), Lista.end(), Item) == Lista.end())
            Lista.push_back(Item);
    return Lista;
}
