#pragma once
// The companion app's phones: the company's phone key, the requests phones make with it and
// the administrator's decisions on them. A phone joins only when an administrator accepts it;
// a new key cancels the requests still waiting and leaves accepted phones as they are.
#include <string>
#include <vector>

#include "Ambiente.h"
#include "Registros.h"
#include "Resultado.h"

inline constexpr size_t TamanhoChaveCelular = 10;

// What the administrator's screen shows: the key, the text of its QR code, where the app is
// downloaded from (server settings celular_download_url and celular_publicado) and the phones.
struct TPainelCelular {
    std::string Chave; // without hyphens
    std::string Qr;
    std::string DownloadUrl; // empty when the operator set none
    bool DownloadDisponivel = false;
    std::vector<TCelular> Lista;
};

// The key as people type it: hyphens and spaces dropped, letters in upper case.
std::string NormalizarChaveCelular(const std::string& texto);

// The company's key is made on first use.
TResultado<TPainelCelular> PainelCelular(TAmbiente& a, int64_t empresaId);
TResultado<TPainelCelular> TrocarChaveCelular(TAmbiente& a, int64_t empresaId);

enum class TDecisaoCelular { Aprovar, Recusar, Revogar };
// The company's phones after the decision; a phone of another company is not found.
TResultado<std::vector<TCelular>> DecidirCelular(
    TAmbiente& a, int64_t empresaId, int64_t celularId, TDecisaoCelular decisao, const TUsuario& quem);

// What a phone sends to join: the key it was given, its model and the app's version.
struct TPedidoCelular {
    std::string Chave, Modelo, Versao;
};
// The request as stored, with the phone's secret, given once: the phone shows it to ask how it stands.
struct TCelularPedido {
    TCelular Celular;
    std::string Token;
};
TResultado<TCelularPedido> PedirAtivacao(TAmbiente& a, const TPedidoCelular& pedido);
// The phone holding that secret; an accepted phone's use is noted.
TResultado<TCelular> SituacaoDoCelular(TAmbiente& a, const std::string& token);
