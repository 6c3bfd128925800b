#pragma once
// The look-ups over the web: the registries in BrasilAPI's form (CNPJ and CEP) and a plate
// provider. Registry answers, found or not, are kept for a day (CNPJ and CEP data change rarely
// and the public providers limit their callers); a provider that does not answer in time is
// reported as unavailable.
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "Consultas.h"

struct TLimitesConsultas {
    std::chrono::milliseconds Cadastros{3000}; // CNPJ and CEP
    std::chrono::milliseconds Placa{2000}; // an entry never waits longer for it
};

// BrasilAPI (https://brasilapi.com.br/docs): public, free and without a key.
inline constexpr char ProvedorCadastrosPadrao[] = "https://brasilapi.com.br/api";

class TConsultasWeb : public IConsultas {
public:
    // BasePadrao answers when the operator named no provider.
    explicit TConsultasWeb(std::string basePadrao = ProvedorCadastrosPadrao, TLimitesConsultas limites = {})
        : FBasePadrao(std::move(basePadrao))
        , FLimites(limites)
    {
    }
    TResultado<TCadastro> Cnpj(const std::string& base, const std::string& cnpj) override;
    TResultado<TCadastro> Cep(const std::string& base, const std::string& cep) override;
    std::optional<TVeiculoConsultado> Placa(const TProvedorPlaca& provedor, const std::string& placa) override;

private:
    template <typename TLer>
    TResultado<TCadastro> Cadastro(const std::string& url, const std::string& naoAchou, TLer&& ler);

    struct TGuardada {
        std::chrono::steady_clock::time_point Validade;
        TResultado<TCadastro> Resposta;
    };
    std::string Base(const std::string& base) const;

    std::string FBasePadrao;
    TLimitesConsultas FLimites;
    std::mutex FTrava;
    std::map<std::string, TGuardada> FGuardadas; // by address asked
};
