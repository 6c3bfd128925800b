// Statements are kept between uses: each use must start clean and leave no read open.
#include <gtest/gtest.h>

#include <filesystem>

#include "Cripto.h"
#include "Sqlite.h"

namespace {
namespace fs = std::filesystem;

class SqliteTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPasta = fs::temp_directory_path() / ("tarvola-sqlite-" + TokenAleatorio(6));
        fs::create_directories(FPasta);
        FCaminho = (FPasta / "t.db").string();
        TSqlite Db(FCaminho);
        Db.Executar("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT)");
        Db.Executar("INSERT INTO t (nome) VALUES ('a'), ('b')");
    }
    void TearDown() override { fs::remove_all(FPasta); }

    static std::vector<std::string> Nomes(TSqlite& Db, int64_t DesdeId)
    {
        auto Cmd = Db.Preparar("SELECT nome FROM t WHERE id >= ? ORDER BY id");
        Cmd.Ligar(DesdeId);
        std::vector<std::string> Lista;
        while (Cmd.Passo())
            Lista.push_back(Cmd.Texto(0));
        return Lista;
    }

    fs::path FPasta;
    std::string FCaminho;
};

TEST_F(SqliteTeste, ReusoRespondeComOsParametrosDeCadaVez)
{
    TSqlite Db(FCaminho);
    EXPECT_EQ(Nomes(Db, 1), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Nomes(Db, 2), (std::vector<std::string>{"b"}));
    // A parameter left unbound is NULL again, not the previous value.
    auto Cmd = Db.Preparar("SELECT nome FROM t WHERE id >= ? ORDER BY id");
    EXPECT_FALSE(Cmd.Passo());
}

TEST_F(SqliteTeste, MesmoTextoAninhadoTemSuaPropriaExecucao)
{
    TSqlite Db(FCaminho);
    auto Fora = Db.Preparar("SELECT nome FROM t WHERE id >= ? ORDER BY id");
    Fora.Ligar(int64_t{1});
    ASSERT_TRUE(Fora.Passo());
    EXPECT_EQ(Nomes(Db, 2), (std::vector<std::string>{"b"}));
    EXPECT_EQ(Fora.Texto(0), "a");
    ASSERT_TRUE(Fora.Passo());
    EXPECT_EQ(Fora.Texto(0), "b");
}

TEST_F(SqliteTeste, LeituraInterrompidaNaoPrendeUmInstantaneoAntigo)
{
    TSqlite Leitor(FCaminho), Escritor(FCaminho);
    {
        auto Cmd = Leitor.Preparar("SELECT nome FROM t WHERE id >= ? ORDER BY id");
        Cmd.Ligar(int64_t{1});
        ASSERT_TRUE(Cmd.Passo()); // left before the end
    }
    Escritor.Preparar("INSERT INTO t (nome) VALUES (?)").Ligar(std::string("c")).Executar();
    EXPECT_EQ(Nomes(Leitor, 1), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SqliteTeste, TransacaoDentroDeOutraEhParteDela)
{
    TSqlite Db(FCaminho);
    auto Inserir
        = [&](const char* Nome) { Db.Preparar("INSERT INTO t (nome) VALUES (?)").Ligar(std::string(Nome)).Executar(); };
    {
        TTransacao Fora(Db);
        Inserir("c");
        {
            TTransacao Desfeita(Db);
            Inserir("d");
        }
        {
            TTransacao Confirmada(Db);
            Inserir("e");
            Confirmada.Confirmar();
        }
        EXPECT_EQ(Nomes(Db, 3), (std::vector<std::string>{"c", "e"})) << "só a interna sem confirmar se desfaz";
    }
    EXPECT_EQ(Nomes(Db, 3), (std::vector<std::string>{})) << "a externa desfeita leva a interna confirmada";
    {
        TTransacao Fora(Db);
        {
            TTransacao Dentro(Db);
            Inserir("f");
            Dentro.Confirmar();
        }
        Fora.Confirmar();
    }
    EXPECT_EQ(Nomes(Db, 3), (std::vector<std::string>{"f"}));
}
} // namespace
