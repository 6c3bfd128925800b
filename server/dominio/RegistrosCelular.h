#pragma once
// The phones of the companion app and the company's phone key, as the domain and its storage
// exchange them. Times are seconds since the Unix epoch (UTC).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// "pendente" until the administrator decides; "cancelado" when a new key dropped the request.
struct TCelular {
    int64_t Id = 0;
    int64_t EmpresaId = 0;
    std::string Modelo, Versao;
    std::string Status = "pendente"; // pendente, aprovado, recusado, revogado, cancelado
    std::string TokenHash; // the phone's own secret, kept as a digest
    int64_t PedidoEm = 0;
    std::optional<int64_t> ResolvidoEm;
    std::string ResolvidoPor;
    std::optional<int64_t> UltimoUso;
};

// The key is looked up by its digest and shown to administrators from its sealed copy.
struct TChaveCelular {
    int64_t EmpresaId = 0;
    std::string Hash, Selada;
};

class ICelulares {
public:
    virtual ~ICelulares() = default;
    virtual std::optional<TChaveCelular> Chave(int64_t empresaId) = 0;
    virtual std::optional<TChaveCelular> ChavePorHash(const std::string& hash) = 0;
    // Replaces the company's key and cancels the requests still waiting, both or neither.
    virtual void TrocarChave(const TChaveCelular& chave, int64_t agora) = 0;
    // Only the first call for a company without a key stores it; false when another was there.
    virtual bool CriarChave(const TChaveCelular& chave) = 0;
    virtual int64_t Pedir(const TCelular& celular) = 0;
    virtual int64_t Pendentes(int64_t empresaId) = 0;
    // Every phone of the company but the cancelled requests, oldest first.
    virtual std::vector<TCelular> Listar(int64_t empresaId) = 0;
    virtual std::optional<TCelular> PorId(int64_t empresaId, int64_t id) = 0;
    virtual std::optional<TCelular> PorToken(const std::string& tokenHash) = 0;
    // Moves the phone from StatusAntes to its new status; false when it was no longer StatusAntes.
    virtual bool Decidir(const TCelular& celular, const std::string& statusAntes) = 0;
    virtual void MarcarUso(int64_t id, int64_t agora) = 0;
};
