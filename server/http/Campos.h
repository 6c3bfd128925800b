#pragma once
// Reads the fields of a JSON request body with their types checked; the first
// problem becomes a 422 reply naming the field.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Resposta.h"

class TCampos {
public:
    explicit TCampos(const nlohmann::json& corpo)
        : FCorpo(corpo)
    {
    }
    // Absent (or null) optional fields give an empty optional without a problem.
    std::optional<std::string> Texto(const char* chave, bool obrigatorio = true);
    // Base64 as files travel (MIME lines broken by CR LF), so line breaks are not refused here:
    // decoding it refuses whatever is not Base64.
    std::optional<std::string> TextoBase64(const char* chave, bool obrigatorio = true);
    std::optional<int64_t> Inteiro(const char* chave, bool obrigatorio = true);
    std::optional<bool> Booleano(const char* chave, bool obrigatorio = true);
    void Recusar(const std::string& mensagem);
    bool Ok() const { return FProblema.empty(); }
    TResposta Falha() const;
    TRecusa Recusa() const;

private:
    template <typename T>
    std::optional<T> Ler(const char* chave, bool obrigatorio, bool (nlohmann::json::*doTipo)() const noexcept);
    const nlohmann::json* Valor(const char* chave, bool obrigatorio);
    void Invalido(const char* chave);
    const nlohmann::json& FCorpo;
    std::string FProblema;
};
