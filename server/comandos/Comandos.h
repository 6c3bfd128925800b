#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// Runs one sub-command of tarvola-servidor; returns the process exit code
// (0 done, 1 failed, 2 wrong usage).
int ExecutarComando(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros);
