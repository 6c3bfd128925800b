#pragma once
#include <string>

// Compares dotted versions number by number ("1.10" is newer than "1.9"; a missing
// part counts as 0). Negative, zero or positive like strcmp.
int CompararVersoes(const std::string& a, const std::string& b);
// True for one to four dot-separated groups of decimal digits.
bool VersaoValida(const std::string& texto);
