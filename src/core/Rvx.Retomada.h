#pragma once

#include <functional>
#include <string>

#include <QDateTime>

// Where the resume file and the per-user key live, and what time it is.
// Replaceable so that the time window and another user's key can be tried.
struct TAmbienteRetomada {
    std::string Arquivo; // the resume file
    std::string ArquivoChave; // this user's 32-byte key, created on first save
    std::function<QDateTime()> Agora;
};

// Program path with ".retomada"; key under the user's data folder; local clock.
TAmbienteRetomada AmbienteRetomadaPadrao();

std::string ArquivoRetomada();

// Writes "yyyyMMddHHmmss|Codigo" sealed with the user's key; nothing when
// Codigo is empty or sealing fails.
void SalvarRetomada(const std::string& codigo);
void SalvarRetomada(const std::string& codigo, const TAmbienteRetomada& ambiente);

// The code when the file opens with the user's key and was written at most
// 10 minutes ago and at most 1 minute ahead; else empty. The file is removed
// in every case.
// Seals Texto as it is and writes it as the resume file; false when the key
// cannot be had or the file cannot be written.
bool GravarTextoRetomada(const std::string& texto, const TAmbienteRetomada& ambiente);

std::string LerRetomada();
std::string LerRetomada(const TAmbienteRetomada& ambiente);
