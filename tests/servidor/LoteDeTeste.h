/*
 * Fixture for calling the parking rules directly. SetUp creates a temporary directory holding a
 * test database and migrates it, then builds the environment from the fixture's own clock, Senhas,
 * Cofre and BancoPix members. It then creates one company, loads its admin, saves a seven-day
 * tariff of 1000 per hour and maps each payment type to its id. Tests pass time by moving
 * Relogio.Momento, and Estacionado enters a vehicle and then moves the clock. TearDown releases
 * the database before deleting the directory.
 */
#pragma once
// The rules called directly, without HTTP: a temporary database (BancoDeTeste.h), a clock the test
// moves, and one company whose hours cost R$ 10,00 each, with its payment methods by type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BancoDeTeste.h"
#include "BancoPixHttp.h"
#include "Contas.h"
#include "Patio.h"

// The time is whatever the test last set in Momento; it never moves by itself.
class TRelogioParado : public IRelogio {
public:
    int64_t Agora() const override { return Momento; }
    int64_t Momento = 1'800'000'000;
};

class TLoteDeTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        IniciarCripto();
        // mkdtemp replaces the trailing Xs of this writable array in place, so it cannot be a
        // string literal.
        char modelo[] = "/tmp/tarvola-regras-XXXXXX";
        Pasta = mkdtemp(modelo);
        Banco = BancoDeTeste(Pasta);
        Banco->Migrar();
        // The environment holds the database, clock and the other members listed, so those must be
        // set up before this line.
        Ambiente.reset(new TAmbiente{*Banco, Relogio, Senhas, Cofre, BancoPix, {}, ""});
        std::string erro;
        EmpresaId = CriarEmpresa(*Banco, Senhas, {"Lote", "", "lote@exemplo.com", "admin"}, erro)->EmpresaId;
        Admin = *Banco->Usuarios().PorLogin(EmpresaId, "admin");
        std::vector<TTarifa> semana(7);
        for (int dia = 0; dia < 7; ++dia) {
            semana[static_cast<size_t>(dia)].Dia = dia;
            semana[static_cast<size_t>(dia)].Valor30Ativo = false;
            // 1000 in the first hour slot with the half-hour price off gives the R$ 10,00 per hour
            // the fixture promises.
            semana[static_cast<size_t>(dia)].Horas[0] = 1000;
        }
        Banco->Tarifas().Salvar(EmpresaId, semana);
        // Only payment methods that exist for the new company end up in the map; a type is found
        // by name, for example Formas["dinheiro"].
        for (const auto& forma : Banco->FormasPagamento().Listar(EmpresaId, false))
            Formas[forma.Tipo] = forma.Id;
    }
    void TearDown() override
    {
        Banco.reset();
        std::filesystem::remove_all(Pasta);
    }

    std::string Caminho() const { return (Pasta / "t.db").string(); }

    // A vehicle entered by `quem` that came in 50 minutes ago.
    TTicket Estacionado(const std::string& placa, const TUsuario& quem)
    {
        // The entry is checked with EXPECT_TRUE, so a failure is recorded, and the ticket is still
        // read afterwards.
        const auto entrada = Entrar(*Ambiente, {EmpresaId, placa, "", "", "", std::nullopt, Estacao, quem});
        EXPECT_TRUE(entrada.Ok());
        // Advanced after the entry, so by the time the ticket is returned it has been parked 50
        // minutes.
        Relogio.Momento += 50 * 60;
        return entrada->Ticket;
    }

    std::filesystem::path Pasta;
    TRelogioParado Relogio;
    TSenhas Senhas{TCustoSenha::Minimo()};
    TCofre Cofre{std::vector<unsigned char>(32, 7)};
    TBancoPixHttp BancoPix;
    std::unique_ptr<TBancoSql> Banco;
    std::unique_ptr<TAmbiente> Ambiente;
    int64_t EmpresaId = 0;
    TUsuario Admin;
    std::map<std::string, int64_t> Formas;
    const std::string Estacao = "CAIXA1-001122334455";
};
