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
        // Each test builds its database afresh in a folder that TearDown removes. The two inserted
        // rows get ids 1 and 2, because an INTEGER PRIMARY KEY on an empty table numbers rows in
        // insert order.
        FPasta = fs::temp_directory_path() / ("tarvola-sqlite-" + TokenAleatorio(6));
        fs::create_directories(FPasta);
        FCaminho = (FPasta / "t.db").string();
        // This connection closes at the end of SetUp, before the test opens its own.
        TSqlite db(FCaminho);
        db.Executar("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT)");
        db.Executar("INSERT INTO t (nome) VALUES ('a'), ('b')");
    }
    void TearDown() override { fs::remove_all(FPasta); }

    // Nomes prepares the same SQL text on every call, so repeated calls run the kept statement
    // again. It reads until Passo returns false.
    static std::vector<std::string> Nomes(TSqlite& db, int64_t desdeId)
    {
        auto cmd = db.Preparar("SELECT nome FROM t WHERE id >= ? ORDER BY id");
        cmd.Ligar(desdeId);
        std::vector<std::string> lista;
        while (cmd.Passo())
            lista.push_back(cmd.Texto(0));
        return lista;
    }

    fs::path FPasta;
    std::string FCaminho;
};

TEST_F(SqliteTeste, ReusoRespondeComOsParametrosDeCadaVez)
{
    TSqlite db(FCaminho);
    EXPECT_EQ(Nomes(db, 1), (std::vector<std::string>{"a", "b"}));
    // With 2 only "b" comes back. A binding left from the call with 1 would have returned both
    // rows.
    EXPECT_EQ(Nomes(db, 2), (std::vector<std::string>{"b"}));
    // A parameter left unbound is NULL again, not the previous value.
    auto cmd = db.Preparar("SELECT nome FROM t WHERE id >= ? ORDER BY id");
    // In SQL, id >= NULL is never true, so no row matches.
    EXPECT_FALSE(cmd.Passo());
}

TEST_F(SqliteTeste, MesmoTextoAninhadoTemSuaPropriaExecucao)
{
    TSqlite db(FCaminho);
    auto fora = db.Preparar("SELECT nome FROM t WHERE id >= ? ORDER BY id");
    fora.Ligar(int64_t{1});
    ASSERT_TRUE(fora.Passo());
    // Nomes runs the same text while fora is halfway through its rows. Afterwards fora must still
    // give "b" next.
    EXPECT_EQ(Nomes(db, 2), (std::vector<std::string>{"b"}));
    EXPECT_EQ(fora.Texto(0), "a");
    ASSERT_TRUE(fora.Passo());
    EXPECT_EQ(fora.Texto(0), "b");
}

TEST_F(SqliteTeste, LeituraInterrompidaNaoPrendeUmInstantaneoAntigo)
{
    TSqlite leitor(FCaminho), escritor(FCaminho);
    {
        auto cmd = leitor.Preparar("SELECT nome FROM t WHERE id >= ? ORDER BY id");
        cmd.Ligar(int64_t{1});
        ASSERT_TRUE(cmd.Passo()); // left before the end
    }
    // The reader's statement was dropped before it reached the end. The inserted "c" must still be
    // seen on the reader's next read.
    escritor.Preparar("INSERT INTO t (nome) VALUES (?)").Ligar(std::string("c")).Executar();
    EXPECT_EQ(Nomes(leitor, 1), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SqliteTeste, TransacaoDentroDeOutraEhParteDela)
{
    TSqlite db(FCaminho);
    auto inserir
        = [&](const char* nome) { db.Preparar("INSERT INTO t (nome) VALUES (?)").Ligar(std::string(nome)).Executar(); };
    {
        TTransacao fora(db);
        inserir("c");
        {
            // A TTransacao that is not confirmed is undone when it leaves scope. Here that undoes
            // "d".
            TTransacao desfeita(db);
            inserir("d");
        }
        {
            TTransacao confirmada(db);
            inserir("e");
            confirmada.Confirmar();
        }
        EXPECT_EQ(Nomes(db, 3), (std::vector<std::string>{"c", "e"})) << "só a interna sem confirmar se desfaz";
    }
    EXPECT_EQ(Nomes(db, 3), (std::vector<std::string>{})) << "a externa desfeita leva a interna confirmada";
    {
        TTransacao fora(db);
        {
            TTransacao dentro(db);
            inserir("f");
            dentro.Confirmar();
        }
        fora.Confirmar();
    }
    // The rolled-back rows left 2 as the highest id, so "f" gets id 3 and Nomes(db, 3) returns it.
    EXPECT_EQ(Nomes(db, 3), (std::vector<std::string>{"f"}));
}
} // namespace
