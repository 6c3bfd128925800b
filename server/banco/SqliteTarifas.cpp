#include "SqliteTarifas.h"

#include <nlohmann/json.hpp>

std::array<TTarifa, 7> TSqliteTarifas::Semana(int64_t EmpresaId)
{
    std::array<TTarifa, 7> Dias;
    for (int D = 0; D < 7; ++D)
        Dias[static_cast<size_t>(D)].Dia = D;
    auto Trava = FDb.Travar();
    auto Cmd = FDb.Preparar("SELECT dia_semana, dados FROM tarifas WHERE empresa_id = ?");
    Cmd.Ligar(EmpresaId);
    while (Cmd.Passo()) {
        TTarifa& T = Dias[static_cast<size_t>(Cmd.Inteiro(0))];
        AplicarTarifa(nlohmann::json::parse(Cmd.Texto(1), nullptr, false), T);
    }
    return Dias;
}

void TSqliteTarifas::Salvar(int64_t EmpresaId, const std::vector<TTarifa>& Dias)
{
    auto Trava = FDb.Travar();
    TTransacao Tx(FDb);
    for (const auto& T : Dias)
        FDb.Preparar("INSERT INTO tarifas (empresa_id, dia_semana, dados) VALUES (?, ?, ?) "
                     "ON CONFLICT (empresa_id, dia_semana) DO UPDATE SET dados = excluded.dados")
            .Ligar(EmpresaId, T.Dia, TarifaJson(T).dump())
            .Executar();
    Tx.Confirmar();
}
