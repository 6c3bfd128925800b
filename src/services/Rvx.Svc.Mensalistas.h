#pragma once
// The server's monthly-customer area: list and search, one customer, create or update, add and
// remove a vehicle, and receive a monthly fee. Every operation is one blocking exchange (run it
// through TAsync::Run) mapped into a plain record; failures are records, never exceptions.

#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Resultado.h"

struct TVeiculoMensalista {
    int32_t Id = 0;
    QString Placa;
    QString Modelo;
    QString Cor;
};

struct TPagamentoMensalista {
    QString Competencia; // "yyyy-mm"
    double Valor = 0;
    QString Data; // when it was received
    QString Forma;
};

struct TMensalista {
    int32_t Id = 0; // 0: not created yet
    QString Nome;
    QString CpfCnpj;
    QString Telefone;
    QString Whatsapp;
    QString Email;
    double Valor = 0; // monthly fee in reais
    int32_t DiaVencimento = 10;
    QString ValidoAte; // "yyyy-mm-dd"; empty: no end
    bool Ativo = false;
    QString Observacao;
    bool VariosVeiculos = true; // several of its cars may be in the yard at once
    int32_t LimiteVeiculos = 0; // how many at once; 0 = no limit
    QString Situacao; // "vencido", "vencendo", "inativo" or anything else for up to date
    QString Placas; // the plates as one display text
    std::vector<TVeiculoMensalista> Veiculos;
    std::vector<TPagamentoMensalista> Pagamentos; // the latest receipts, as the server chose them
};

struct TResultadoMensalista : TResultadoBase {
    TMensalista Mensalista;
    bool CompetenciaJaRecebida = false; // Receber: that month was paid already (ask before repeating)
};

struct TResultadoMensalistas : TResultadoBase {
    std::vector<TMensalista> Lista;
};

class TMensalistasService {
public:
    // A blank search lists every customer.
    static TResultadoMensalistas Listar(const QString& busca);
    static TResultadoMensalista Detalhe(int32_t id);
    // POST for a new customer (Id 0), PUT of the whole record otherwise.
    static TResultadoMensalista Salvar(const TMensalista& m);
    static TResultadoMensalista AdicionarVeiculo(
        int32_t id, const QString& placa, const QString& modelo, const QString& cor);
    static TResultadoMensalista RemoverVeiculo(int32_t id, int32_t veiculoId);
    // Fee money: `chave` goes as "Idempotency-Key", so a receipt retried after a lost reply is
    // booked once. `repetir` asks for a second receipt of a month already paid.
    static TResultadoMensalista Receber(int32_t id, const QString& competencia, double valor, int32_t formaId,
        const QString& chave = {}, bool repetir = false);
};
