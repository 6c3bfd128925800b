/*
 * Runs the command named by the arguments after the program name; its result is the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "Comandos.h"

int main(int argc, char** argv)
{
    return ExecutarComando(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
