#pragma once

#include <string>

// Fixed identity of this build.
inline constexpr char VersaoApp[] = "1.5.4";
inline constexpr char NomeApp[] = "Tarvola";
inline constexpr char AgenteUsuario[] = "Tarvola/1.5.4";

// Base URL of the server, ending in "/api/v1" without a trailing slash: the
// built-in default, or TARVOLA_URL_BASE from the environment read on first use,
// or whatever DefinirUrlBase set last. Thread-safe.
std::string UrlBase();

// Points the client at another server (test fakes, a lab server). A trailing
// slash is removed.
void DefinirUrlBase(const std::string& url);

// PEM file of the authorities trusted for the server's certificate in place of the system's
// bundle: a company's own CA, or a test CA. Empty (the default) trusts the system's bundle;
// TARVOLA_CA_ARQUIVO from the environment read on first use, or whatever DefinirArquivoCa set
// last. Thread-safe.
std::string ArquivoCa();
void DefinirArquivoCa(const std::string& caminho);

// Company key sent as "X-App-Key"; empty means the header is left out. Set once
// at start from the settings file, read by every request. Thread-safe.
std::string ChaveEmpresa();
void DefinirChaveEmpresa(const std::string& chave);
