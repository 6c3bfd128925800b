#pragma once
// Delivers the e-mail outbox through the operator's SMTP relay (libcurl). Without a
// relay the messages simply wait in the outbox, where the operator can list them.
#include <string>

#include "Banco.h"
#include "Cripto.h"
#include "Relogio.h"

// Puts a message in the outbox with its body sealed: a reset code must not wait there readable.
void PorNaFila(IBanco& banco, const TCofre& cofre, TEmail email);

class TCarteiro {
public:
    TCarteiro(IBanco& banco, const TCofre& cofre, const IRelogio& relogio)
        : FBanco(banco)
        , FCofre(cofre)
        , FRelogio(relogio)
    {
    }
    // True when the operator set "smtp_url".
    bool RelayConfigurado();
    // Claims a batch of what is waiting and sends it; returns how many were delivered. Instances
    // sharing the database run this side by side, and each message goes out once.
    int EntregarPendentes();
    // One delivery attempt now of a message with its body in clear, outside the outbox; on failure
    // Erro holds the relay's own words.
    bool Enviar(const TEmail& email, std::string& erro);

private:
    IBanco& FBanco;
    const TCofre& FCofre;
    const IRelogio& FRelogio;
};
