#include "Campos.h"

const nlohmann::json* TCampos::Valor(const char* Chave, bool Obrigatorio) {
  const auto It = FCorpo.find(Chave);
  if (It == FCorpo.end() || It->is_null()) {
    if (Obrigatorio && FProblema.empty()) FProblema = std::string("Informe o campo \"") + Chave + "\".";
    return nullptr;
  }
  return &*It;
}

void TCampos::Invalido(const char* Chave) {
  if (FProblema.empty()) FProblema = std::string("O campo \"") + Chave + "\" tem um valor inválido.";
}

void TCampos::Recusar(const std::string& Mensagem) {
  if (FProblema.empty()) FProblema = Mensagem;
}

std::optional<std::string> TCampos::Texto(const char* Chave, bool Obrigatorio) {
  const auto* V = Valor(Chave, Obrigatorio);
  if (!V) return std::nullopt;
  if (!V->is_string()) {
    Invalido(Chave);
    return std::nullopt;
  }
  return V->get<std::string>();
}

std::optional<int64_t> TCampos::Inteiro(const char* Chave, bool Obrigatorio) {
  const auto* V = Valor(Chave, Obrigatorio);
  if (!V) return std::nullopt;
  if (!V->is_number_integer()) {
    Invalido(Chave);
    return std::nullopt;
  }
  return V->get<int64_t>();
}

std::optional<bool> TCampos::Booleano(const char* Chave, bool Obrigatorio) {
  const auto* V = Valor(Chave, Obrigatorio);
  if (!V) return std::nullopt;
  if (!V->is_boolean()) {
    Invalido(Chave);
    return std::nullopt;
  }
  return V->get<bool>();
}

TResposta TCampos::Falha() const { return ::Falha(422, "dados_invalidos", FProblema); }
