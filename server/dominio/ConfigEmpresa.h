#pragma once
// The company settings record, and one table of its fields that drives both the
// JSON keys and the storage columns (they share names), so neither can drift.
#include <cstdint>
#include <string>
#include <vector>

struct TConfigEmpresa {
    std::string RazaoSocial, NomeFantasia, CpfCnpj, Logradouro, Numero, Complemento, Bairro, Cidade, Estado, Cep,
        Telefone, Whatsapp, Email;
    int64_t VagasTotal = 0;
    bool ExigirCaixaAberto = false, CodBarras = false, QrCode = false, MsgRodape = false, LogoCupom = true;
    std::string ImpAvulsoEntrada = "sempre", ImpAvulsoSaida = "perguntar", ImpMensalistaEntrada = "sempre",
                ImpMensalistaSaida = "perguntar", ImpFechamentoCaixa = "resumido";
    bool ConsultaPlaca = false;
    std::string EmailContabilidade, ResponsavelContabilidade, TelefoneContabilidade;
    std::string SmtpHost;
    int64_t SmtpPorta = 587;
    std::string SmtpUsuario;
    bool SmtpSsl = true;
    // Sealed with the server's key; never sent on the wire.
    std::string SmtpSenhaCifrada;
    std::string LogoMime;
    int64_t LogoBytes = 0;
    std::string LogoTamanho;
};

// Which values a field may take; empty means free text.
struct TCampoTexto {
    const char* Nome;
    std::string TConfigEmpresa::*Membro;
    bool Gravavel;
    std::vector<std::string> Permitidos;
};
struct TCampoInteiro {
    const char* Nome;
    int64_t TConfigEmpresa::*Membro;
    bool Gravavel;
    int64_t Minimo;
    int64_t Maximo;
};
struct TCampoBooleano {
    const char* Nome;
    bool TConfigEmpresa::*Membro;
    bool Gravavel;
};

const std::vector<TCampoTexto>& CamposTexto();
const std::vector<TCampoInteiro>& CamposInteiros();
const std::vector<TCampoBooleano>& CamposBooleanos();
