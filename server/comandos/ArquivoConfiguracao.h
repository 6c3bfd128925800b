#pragma once
// The server's configuration file (/etc/tarvola/servidor.conf when installed): one
// "nome = valor" per line, the names being the command line's long options without "--";
// blank lines and lines starting with '#' are ignored.

#include <map>
#include <optional>
#include <string>

using TOpcoesArquivo = std::map<std::string, std::string>;

// The file's options, or nothing with `erro` saying which line is wrong (or that the file
// could not be read). A name given twice is an error: one of the two would be silently lost.
std::optional<TOpcoesArquivo> LerArquivoConfiguracao(const std::string& caminho, std::string& erro);
