#pragma once
// Records of the monthly customers' area exchanged between the domain and its storage.
// Money is centavos; dates are "yyyy-mm-dd" texts, a month "yyyy-mm"; times are UTC seconds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TVeiculoMensalista {
    int64_t Id = 0, EmpresaId = 0, MensalistaId = 0;
    std::string Placa, Modelo, Cor; // the plate normalised like a ticket's
};

struct TMensalista {
    int64_t Id = 0, EmpresaId = 0;
    std::string Nome, CpfCnpj, Telefone, Whatsapp, Email, Observacao;
    int64_t Valor = 0; // the monthly fee
    int64_t DiaVencimento = 10;
    std::string ValidoAte; // empty: the contract has no end
    bool Ativo = true;
    bool VariosVeiculos = true;
    int64_t LimiteVeiculos = 0; // with VariosVeiculos, how many at once; 0 = no limit
    std::vector<TVeiculoMensalista> Veiculos;
};

// One fee received.
struct TMensalidade {
    int64_t Id = 0, EmpresaId = 0, MensalistaId = 0;
    std::string Competencia;
    int64_t Valor = 0;
    int64_t FormaId = 0;
    std::string Forma, Tipo;
    int64_t RecebidoEm = 0;
    std::string Estacao, Operador;
    std::optional<int64_t> CaixaId;
    std::string NomeMensalista; // filled when read back for a drawer
};
