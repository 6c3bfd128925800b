/*
 * Picks where each test keeps its data. When TARVOLA_TESTE_PG is set, every call makes a new empty
 * schema on that PostgreSQL server and returns the server URL pinned to it. Otherwise it returns
 * the path of t.db inside the test's folder. ConexaoDeTeste and BancoDeTeste open that address.
 */
#include "BancoDeTeste.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {
std::string UrlDoServidor()
{
    const char* url = std::getenv("TARVOLA_TESTE_PG");
    return url ? url : "";
}

std::string NovoSchema(const std::string& url)
{
    // Static and atomic, so two calls in one process never get the same suffix, even from
    // different threads.
    static std::atomic<int> contador{0};
    // Test programs run side by side: the process id keeps their names apart.
    const std::string nome = "teste_" + std::to_string(getpid()) + "_" + std::to_string(++contador);
    auto admin = AbrirConexao(url);
    // Dropping first clears a leftover schema from an earlier process that happened to have the
    // same pid.
    admin->Executar("DROP SCHEMA IF EXISTS " + nome + " CASCADE");
    admin->Executar("CREATE SCHEMA " + nome);
    // Joins with & when the URL already has a query, so a URL ending in ?sslmode=disable gets
    // &options=-csearch_path%3Dteste_<pid>_<n>.
    const char separador = url.find('?') == std::string::npos ? '?' : '&';
    return url + separador + "options=-csearch_path%3D" + nome;
}
} // namespace

bool TestandoPostgres()
{
    return !UrlDoServidor().empty();
}

std::string EnderecoDeTeste(const std::filesystem::path& pasta)
{
    return TestandoPostgres() ? NovoSchema(UrlDoServidor()) : (pasta / "t.db").string();
}

std::unique_ptr<TConexaoSql> ConexaoDeTeste(const std::filesystem::path& pasta)
{
    return AbrirConexao(EnderecoDeTeste(pasta));
}

std::unique_ptr<TBancoSql> BancoDeTeste(const std::filesystem::path& pasta)
{
    return AbrirBanco(EnderecoDeTeste(pasta));
}
