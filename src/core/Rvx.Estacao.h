#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A network interface as the kernel lists it.
struct TAdaptadorRede {
    std::string Nome;
    std::vector<uint8_t> Endereco; // hardware address, any length
};

// Non-loopback interfaces with their hardware addresses, in kernel order.
std::vector<TAdaptadorRede> ListarAdaptadores();

// The first adapter with a 6-byte, non-zero address, as 12 uppercase hex
// digits; empty when none qualifies.
std::string EscolherEnderecoMac(const std::vector<TAdaptadorRede>& adaptadores);

// Host name cut to 15 characters, or "PC" when unavailable.
std::string NomeComputador();
// EscolherEnderecoMac over ListarAdaptadores().
std::string EnderecoMac();
// Name, followed by "-" and the address when there is one.
std::string MontarCodigoEstacao(const std::string& nome, const std::string& mac);
// Workstation code sent as "X-Estacao": computed on first use, then fixed.
const std::string& CodigoEstacao();
