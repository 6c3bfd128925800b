#pragma once

#include <string>

// The settings file beside the program: its path with the extension replaced
// by ".ini". Reading a missing file or key gives empty; write failures are
// ignored. Interface thread only.
std::string ArquivoIni();
std::string LerIni(const std::string& secao, const std::string& chave);
void GravarIni(const std::string& secao, const std::string& chave, const std::string& valor);

// "Login"/"Usuario", trimmed.
std::string LerUltimoLogin();
void GravarUltimoLogin(const std::string& login);
