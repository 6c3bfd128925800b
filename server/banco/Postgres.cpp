/*
 * Runs the PostgreSQL engine: a per-thread pool of connections, commands that take SQLite-style ?
 * parameters and return rows through IExecucao, and the rewriting of schema steps. A thread's
 * first Travar takes a free connection or opens a new one, up to FMaximo. Nested Travar calls only
 * deepen that lease, and the last release returns the connection. A prepared command holds its own
 * lease for its whole life, renumbers its placeholders, runs on its first Passo and leaves the
 * changed-row count on the connection. Atual finds the connection by thread id, so every call of
 * one operation must stay on one thread.
 */
#include "Postgres.h"

#include <charconv>
#include <regex>

#include <pqxx/pqxx>

// Conexao is declared before Sessao, so it is open before Sessao binds to it.
struct TPostgres::TLigacao {
    explicit TLigacao(const std::string& url)
        : Conexao(url)
        , Sessao(Conexao)
    {
    }
    pqxx::connection Conexao;
    // Statements run one by one, outside libpqxx's transaction classes: BEGIN, SAVEPOINT and COMMIT
    // are the connection's own, as on SQLite.
    pqxx::nontransaction Sessao;
    // Kept on the connection, not the thread; Devolver discards a connection that is returned with
    // this above zero.
    int Transacoes = 0;
    int Alteradas = 0;
};

// Replaces each ? outside quotes with $1, $2 and so on, left to right. For example, SELECT ? WHERE
// a = '?' AND b = ? becomes SELECT $1 WHERE a = '?' AND b = $2.
std::string NumerarParametros(const std::string& sql)
{
    std::string saida;
    saida.reserve(sql.size() + 16);
    int numero = 0;
    char aspas = 0;
    for (char c : sql) {
        if (aspas) {
            // A doubled quote closes and reopens, which leaves the state as it was.
            if (c == aspas)
                aspas = 0;
        } else if (c == '\'' || c == '"') {
            aspas = c;
        } else if (c == '?') {
            saida += '$' + std::to_string(++numero);
            continue;
        }
        saida += c;
    }
    return saida;
}

namespace {
[[noreturn]] void Falhar(const std::string& onde, const std::exception& erro)
{
    throw TErroBanco(onde + ": " + erro.what());
}
} // namespace

// The lease is taken at construction and released at destruction, so binding, running and reading
// rows all use the calling thread's connection.
class TExecucaoPostgres : public IExecucao {
public:
    TExecucaoPostgres(TPostgres& dono, const std::string& sql)
        : FDono(dono)
        , FTrava(dono.Travar())
        , FSql(NumerarParametros(sql))
    {
    }

    void LigarInteiro(int64_t valor) override { FValores.emplace_back(std::to_string(valor)); }
    void LigarTexto(const std::string& valor) override { FValores.emplace_back(valor); }
    void LigarNulo() override { FValores.emplace_back(std::nullopt); }

    // The first call runs the statement and buffers every row, and later calls move on by one.
    // With two rows the calls return true, true, false. A statement with no rows returns false at
    // once.
    bool Passo() override
    {
        if (!FExecutado)
            Executar();
        else
            ++FLinha;
        return FLinha < FResultado.size();
    }

    int64_t Inteiro(int coluna) const override
    {
        const auto campo = Campo(coluna);
        if (campo.is_null())
            return 0;
        const char* texto = campo.c_str();
        // A comparison read as a number, like SQLite's 0 and 1.
        if (texto[0] == 't' || texto[0] == 'f')
            return texto[0] == 't';
        int64_t valor = 0;
        std::from_chars(texto, texto + campo.size(), valor);
        return valor;
    }
    std::string Texto(int coluna) const override
    {
        const auto campo = Campo(coluna);
        return campo.is_null() ? std::string() : std::string(campo.c_str(), campo.size());
    }
    std::vector<unsigned char> Blob(int coluna) const override
    {
        const auto campo = Campo(coluna);
        if (campo.is_null())
            return {};
        const pqxx::binarystring bytes(campo);
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }
    bool Nulo(int coluna) const override { return Campo(coluna).is_null(); }

private:
    void Executar()
    {
        FExecutado = true;
        std::vector<const char*> parametros;
        parametros.reserve(FValores.size());
        // An empty optional becomes a null pointer, which libpq sends as SQL NULL.
        for (const auto& valor : FValores)
            parametros.push_back(valor ? valor->c_str() : nullptr);
        auto& ligacao = FDono.Atual();
        try {
            FResultado = ligacao.Sessao.exec_params(FSql, pqxx::prepare::make_dynamic_params(parametros));
        } catch (const std::exception& erro) {
            Falhar("executar", erro);
        }
        // Stored on the connection, so Alteradas can still read it after this command is
        // destroyed.
        ligacao.Alteradas = static_cast<int>(FResultado.affected_rows());
    }
    pqxx::field Campo(int coluna) const { return FResultado[static_cast<pqxx::result::size_type>(FLinha)][coluna]; }

    TPostgres& FDono;
    TTrava FTrava;
    std::string FSql;
    std::vector<std::optional<std::string>> FValores;
    pqxx::result FResultado;
    size_t FLinha = 0;
    bool FExecutado = false;
};

TPostgres::TPostgres(std::string url, size_t maximoConexoes)
    : FUrl(std::move(url))
    , FMaximo(maximoConexoes)
{
    // Opening one now reports a wrong address at start, not at the first request.
    auto trava = Travar();
}

TPostgres::~TPostgres() = default;

// A thread that already holds a connection only raises its depth. Otherwise the call waits until a
// connection is free or fewer than FMaximo exist, and it reuses the most recently returned one
// first. Each TTrava calls Devolver once.
TTrava TPostgres::Travar()
{
    const auto eu = std::this_thread::get_id();
    std::unique_lock trava(FTravaPool);
    if (auto it = FAlugadas.find(eu); it != FAlugadas.end()) {
        ++it->second.Profundidade;
        return TTrava([this] { Devolver(); });
    }
    FLiberada.wait(trava, [this] { return !FLivres.empty() || FCriadas < FMaximo; });
    TLigacao* ligacao = nullptr;
    if (!FLivres.empty()) {
        ligacao = FLivres.back().release();
        FLivres.pop_back();
    } else {
        // The count is raised before unlocking, so racing threads cannot open more than FMaximo.
        // The connect runs without the mutex, so a slow connect does not hold up other leases.
        ++FCriadas;
        trava.unlock();
        try {
            ligacao = new TLigacao(FUrl);
        } catch (const std::exception& erro) {
            trava.lock();
            --FCriadas;
            FLiberada.notify_one();
            Falhar("conectar", erro);
        }
        trava.lock();
    }
    FAlugadas[eu] = TAluguel{ligacao, 1};
    return TTrava([this] { Devolver(); });
}

void TPostgres::Devolver()
{
    std::lock_guard trava(FTravaPool);
    const auto it = FAlugadas.find(std::this_thread::get_id());
    if (it == FAlugadas.end() || --it->second.Profundidade > 0)
        return;
    // A connection returned with Transacoes above zero is also destroyed when this pointer leaves
    // scope, so an open transaction never reaches the next lease.
    std::unique_ptr<TLigacao> ligacao(it->second.Ligacao);
    FAlugadas.erase(it);
    // A connection the server dropped is not handed out again; the next lease opens a fresh one.
    if (ligacao->Conexao.is_open() && ligacao->Transacoes == 0)
        FLivres.push_back(std::move(ligacao));
    else
        --FCriadas;
    FLiberada.notify_one();
}

TPostgres::TLigacao& TPostgres::Atual()
{
    std::lock_guard trava(FTravaPool);
    const auto it = FAlugadas.find(std::this_thread::get_id());
    if (it == FAlugadas.end())
        throw TErroBanco("nenhuma conexão reservada para esta operação");
    return *it->second.Ligacao;
}

int& TPostgres::Transacoes()
{
    return Atual().Transacoes;
}

void TPostgres::Executar(const std::string& sql)
{
    auto trava = Travar();
    auto& ligacao = Atual();
    try {
        ligacao.Alteradas = static_cast<int>(ligacao.Sessao.exec(sql).affected_rows());
    } catch (const std::exception& erro) {
        Falhar("executar", erro);
    }
}

TComando TPostgres::Preparar(const std::string& sql)
{
    return TComando(std::make_unique<TExecucaoPostgres>(*this, sql));
}

int TPostgres::Alteradas()
{
    auto trava = Travar();
    return Atual().Alteradas;
}

// The rules run in order. For example, id INTEGER PRIMARY KEY AUTOINCREMENT becomes id INTEGER
// PRIMARY KEY and then the IDENTITY form, before the INTEGER rule could turn it into id BIGINT.
// nome COLLATE NOCASE becomes lower(nome).
std::string TPostgres::Ddl(const std::string& passo) const
{
    // The steps are written once, with SQLite's types; only the types and the case-blind index differ.
    // An identity never hands out an id twice, which is what AUTOINCREMENT adds in SQLite.
    static const std::vector<std::pair<std::regex, std::string>> trocas{
        {std::regex(R"(\bPRIMARY KEY AUTOINCREMENT\b)"), "PRIMARY KEY"},
        {std::regex(R"(\bid INTEGER PRIMARY KEY\b)"), "id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {std::regex(R"(\bINTEGER\b)"), "BIGINT"},
        {std::regex(R"(\bBLOB\b)"), "BYTEA"},
        {std::regex(R"((\w+) COLLATE NOCASE)"), "lower($1)"},
        {std::regex(R"(\(unixepoch\(\)\))"), "(CAST(EXTRACT(EPOCH FROM now()) AS BIGINT))"},
    };
    std::string texto = passo;
    for (const auto& [padrao, troca] : trocas)
        texto = std::regex_replace(texto, padrao, troca);
    return texto;
}

// Waits for a transaction-scoped advisory lock on a 64-bit hash of the name. PostgreSQL releases
// the lock when the current transaction ends.
void TPostgres::TravarNome(const std::string& nome)
{
    Preparar("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))").Ligar(nome).Executar();
}
