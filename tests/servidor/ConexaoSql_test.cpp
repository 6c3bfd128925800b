// The engine under the storage areas: the same statements, transactions and schema steps behave
// alike on SQLite and on PostgreSQL (this file runs on whichever the tests were given).
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "BancoDeTeste.h"
#include "Cripto.h"
#include "Migracoes.h"
#include "Postgres.h"

namespace {
namespace fs = std::filesystem;

// Each '?' outside quotes becomes $1, $2 and so on, numbered in order of the rewritten
// placeholders only. Marks inside single-quoted literals, including a doubled '' inside them, and
// inside double-quoted identifiers stay as they are. A backslash does not escape the closing
// quote, so '\' ends the literal.
TEST(NumerarParametros, SoOsDeForaDasAspasViramNumerados)
{
    const std::vector<std::pair<std::string, std::string>> casos{
        {"SELECT 1", "SELECT 1"},
        {"WHERE a = ? AND b = ?", "WHERE a = $1 AND b = $2"},
        {"WHERE a = '?' AND b = ?", "WHERE a = '?' AND b = $1"},
        {"WHERE a = 'it''s ?' AND b = ?", "WHERE a = 'it''s ?' AND b = $1"},
        {R"(SELECT "col?" FROM t WHERE x LIKE ? ESCAPE '\')", R"(SELECT "col?" FROM t WHERE x LIKE $1 ESCAPE '\')"},
        {"VALUES (?, ?, ?)", "VALUES ($1, $2, $3)"},
    };
    for (const auto& [entrada, esperado] : casos)
        EXPECT_EQ(NumerarParametros(entrada), esperado) << entrada;
}

// Fresh database per test with one table t whose name column is unique. Db is reset before the
// folder is removed, so the connection closes before its files go.
class ConexaoSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPasta = fs::temp_directory_path() / ("tarvola-conexao-" + TokenAleatorio(6));
        fs::create_directories(FPasta);
        Endereco = EnderecoDeTeste(FPasta);
        Db = AbrirConexao(Endereco);
        Db->Executar(Db->Ddl("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT NOT NULL UNIQUE)"));
    }
    void TearDown() override
    {
        Db.reset();
        fs::remove_all(FPasta);
    }
    int64_t Inserir(const std::string& nome)
    {
        // RETURNING id lets Id() read the generated key on both engines.
        return Db->Preparar("INSERT INTO t (nome) VALUES (?) RETURNING id").Ligar(nome).Id();
    }
    std::vector<std::string> Nomes(const std::string& ordem = "id")
    {
        // The ordem text is concatenated into the SQL, so it must only ever receive fragments
        // written in code.
        auto cmd = Db->Preparar("SELECT nome FROM t ORDER BY " + ordem);
        std::vector<std::string> lista;
        while (cmd.Passo())
            lista.push_back(cmd.Texto(0));
        return lista;
    }

    fs::path FPasta;
    std::string Endereco;
    std::unique_ptr<TConexaoSql> Db;
};

TEST_F(ConexaoSql, InsercaoDevolveIdEAlteracaoContaLinhas)
{
    const int64_t a = Inserir("a");
    const int64_t b = Inserir("b");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    // The lock is held across each statement and the Alteradas that follows, so the count read
    // belongs to that statement.
    auto trava = Db->Travar();
    Db->Preparar("UPDATE t SET nome = nome || '!' WHERE id >= ?").Ligar(a).Executar();
    EXPECT_EQ(Db->Alteradas(), 2);
    // An id of -1 matches no row, so the count is 0, not the 2 left over from the previous update.
    Db->Preparar("UPDATE t SET nome = 'x' WHERE id = ?").Ligar(int64_t{-1}).Executar();
    EXPECT_EQ(Db->Alteradas(), 0);
}

TEST_F(ConexaoSql, FragmentosDoMotorOrdenamSemCaixaEJuntamTextos)
{
    for (const char* nome : {"banana", "Abacate", "caju"})
        Inserir(nome);
    EXPECT_EQ(Nomes(Db->SemCaixa("nome")), (std::vector<std::string>{"Abacate", "banana", "caju"}));
    auto juntos = Db->Preparar("SELECT " + Db->JuntarTextos("nome") + " FROM (SELECT nome FROM t) AS n");
    ASSERT_TRUE(juntos.Passo());
    // Only the length is compared because the order of the joined names is not fixed; the
    // separator is ", ".
    EXPECT_EQ(juntos.Texto(0).size(), std::string("banana, Abacate, caju").size());
    auto agora = Db->Preparar("SELECT " + Db->Agora());
    ASSERT_TRUE(agora.Passo());
    // Agora yields an integer number of seconds since the epoch.
    EXPECT_GT(agora.Inteiro(0), 1'700'000'000);
    // Comparisons read as numbers on both engines; NULL is told apart from 0.
    auto valores = Db->Preparar("SELECT 1 = 1, 1 = 2, NULL, CAST(? AS BIGINT) IS NOT DISTINCT FROM NULL");
    // An empty optional binds NULL. The CAST gives that parameter a type, and IS NOT DISTINCT FROM
    // NULL then yields 1.
    valores.Ligar(std::optional<int64_t>{});
    ASSERT_TRUE(valores.Passo());
    EXPECT_EQ(valores.Inteiro(0), 1);
    EXPECT_EQ(valores.Inteiro(1), 0);
    EXPECT_TRUE(valores.Nulo(2));
    EXPECT_FALSE(valores.Nulo(1));
    EXPECT_EQ(valores.Inteiro(3), 1);
}

// Nested TTransacao objects act as savepoints. An inner one destroyed without Confirmar undoes
// only its own work ("b"). A confirmed inner one ("c") survives only because the outer one is
// confirmed. A top-level transaction abandoned without Confirmar ("d") is rolled back.
TEST_F(ConexaoSql, TransacaoInternaDesfeitaNaoLevaAExterna)
{
    {
        TTransacao fora(*Db);
        Inserir("a");
        {
            TTransacao desfeita(*Db);
            Inserir("b");
        }
        {
            // A statement refused inside a savepoint leaves the outer transaction usable (PostgreSQL
            // would otherwise refuse everything until the end).
            TTransacao recusada(*Db);
            EXPECT_THROW(Inserir("a"), TErroBanco);
        }
        {
            TTransacao confirmada(*Db);
            Inserir("c");
            confirmada.Confirmar();
        }
        fora.Confirmar();
    }
    {
        TTransacao abandonada(*Db);
        Inserir("d");
    }
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"a", "c"}));
}

// Two connections migrate at once. Each step recorded exactly once makes the row count equal to
// the highest step number, and there must be at least 10 steps.
TEST_F(ConexaoSql, DuasInstanciasMigrandoAoMesmoTempoAplicamCadaPassoUmaVez)
{
    auto migrar = [&] {
        auto outra = AbrirConexao(Endereco);
        AplicarMigracoes(*outra);
    };
    auto primeira = std::async(std::launch::async, migrar);
    auto segunda = std::async(std::launch::async, migrar);
    EXPECT_NO_THROW(primeira.get());
    EXPECT_NO_THROW(segunda.get());
    auto passos = Db->Preparar("SELECT COUNT(*), MAX(numero) FROM schema_versao");
    ASSERT_TRUE(passos.Passo());
    EXPECT_EQ(passos.Inteiro(0), passos.Inteiro(1));
    EXPECT_GE(passos.Inteiro(0), 10);
}

TEST_F(ConexaoSql, CadaThreadTemSuaConexaoDuranteAOperacao)
{
    // On SQLite one connection serves every thread under the lock; this is the pool's promise.
    if (!TestandoPostgres())
        GTEST_SKIP() << "só com TARVOLA_TESTE_PG";
    auto processo = [&] {
        auto cmd = Db->Preparar("SELECT pg_backend_pid()");
        cmd.Passo();
        return cmd.Inteiro(0);
    };
    auto trava = Db->Travar();
    TTransacao tx(*Db);
    const int64_t meu = processo();
    EXPECT_EQ(processo(), meu) << "a reserva aninhada usa a mesma conexão";
    Inserir("so-nesta-transacao");
    // Another thread gets a different backend process and, without the commit, sees an empty
    // table.
    auto outra = std::async(std::launch::async, [&] { return std::make_pair(processo(), Nomes()); }).get();
    EXPECT_NE(outra.first, meu);
    EXPECT_TRUE(outra.second.empty()) << "outra thread não vê o que esta transação ainda não confirmou";
}
} // namespace
