#pragma once
// The banks the server can receive Pix through. A fresh server knows the main banks' documented
// addresses (ProvedoresPadrao); the server setting pix_provedores replaces that list:
//
//   tarvola-servidor ajustar pix_provedores '[{"nome": "inter", "rotulo": "Banco Inter",
//       "sandbox": "https://cdpj-sandbox.partners.uatinter.co/pix/v2",
//       "producao": "https://cdpj.partners.bancointer.com.br/pix/v2",
//       "token_sandbox": "https://cdpj-sandbox.partners.uatinter.co/oauth/v2/token",
//       "token_producao": "https://cdpj.partners.bancointer.com.br/oauth/v2/token"}]'
//
// Every entry names where its tokens are asked ("token" for both environments, or one per
// environment): banks put it in different places, so it is never guessed from the base address.
// The setting pix_ca_arquivo names a CA bundle to trust instead of the system's.
#include <optional>
#include <string>
#include <vector>

#include "Banco.h"

struct TProvedorPix {
    std::string Nome, Rotulo, Sandbox, Producao, TokenSandbox, TokenProducao;
};

// The providers written in the setting's text; nullopt with Erro filled when the text is not a
// list of providers each with a name, a label and https:// addresses for both environments.
std::optional<std::vector<TProvedorPix>> LerProvedoresPix(const std::string& texto, std::string& erro);
// The list a server has before its operator writes one.
const std::vector<TProvedorPix>& ProvedoresPadrao();
// The providers of the server's setting, or the default list when unset; none when unreadable.
std::vector<TProvedorPix> ProvedoresPix(IAjustes& ajustes);
