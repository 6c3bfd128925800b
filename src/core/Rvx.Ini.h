#pragma once

#include <string>

// This workstation's settings file, "<program>.ini" in the workstation's folder (see
// PastaDaEstacao: beside a portable copy, ~/.config/Tarvola for an installed one). Reading a
// missing file or key gives empty; write failures are ignored. Interface thread only.
std::string ArquivoIni();
std::string LerIni(const std::string& secao, const std::string& chave);
void GravarIni(const std::string& secao, const std::string& chave, const std::string& valor);

// "Login"/"Usuario", trimmed.
std::string LerUltimoLogin();
void GravarUltimoLogin(const std::string& login);

// "Empresa"/"Chave", trimmed: the company key this workstation sends.
std::string LerChaveEmpresa();
