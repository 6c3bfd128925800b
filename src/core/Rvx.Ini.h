#pragma once

#include <string>

// The settings file beside the program: its path with the extension replaced
// by ".ini". Reading a missing file or key gives empty; write failures are
// ignored. Interface thread only.
std::string ArquivoIni();
std::string LerIni(const std::string& Secao, const std::string& Chave);
void GravarIni(const std::string& Secao, const std::string& Chave, const std::string& Valor);

// "Login"/"Usuario", trimmed.
std::string LerUltimoLogin();
void GravarUltimoLogin(const std::string& Login);
