/*
 * Declares the SQLite-backed implementations of the storage interfaces from Banco.h. Each class
 * holds nothing but a reference to a TSqlite, so a single connection is shared by all of them and
 * must outlive every object built on it. The methods implemented elsewhere in this document take
 * the guard returned by Travar for the span of their statements and report a missing row as
 * nullopt or an empty vector, and a row in the wrong state as a TDesfecho value.
 */
#pragma once
// SQLite implementations of the storage areas; all share one connection.
#include "Banco.h"
#include "Sqlite.h"

// Companies are found by the hash of their key or by id, and Criar receives the config, the key
// hash, an admin user and the initial payment forms in a single call.
class TSqliteEmpresas : public IEmpresas {
public:
    explicit TSqliteEmpresas(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::optional<TEmpresa> PorChave(const std::string& HashChave) override;
    std::optional<TEmpresa> PorId(int64_t Id) override;
    std::vector<TEmpresa> Listar() override;
    int64_t Criar(const TConfigEmpresa& Cfg, const std::string& HashChave, const TUsuario& Admin,
        const std::vector<TFormaPagamento>& Formas) override;
    void SalvarConfig(int64_t Id, const TConfigEmpresa& Cfg) override;

private:
    std::vector<TEmpresa> Consultar(const std::string& Filtro, const std::string& Valor);
    TSqlite& FDb;
};

// PorLogin takes an optional company id, so a login can be looked up with no company given;
// DefinirSenha stores a password hash together with a must-change flag.
class TSqliteUsuarios : public IUsuarios {
public:
    explicit TSqliteUsuarios(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::optional<TUsuario> PorLogin(std::optional<int64_t> EmpresaId, const std::string& Login) override;
    std::optional<TUsuario> PorId(int64_t Id) override;
    int64_t Criar(const TUsuario& Usuario) override;
    void DefinirSenha(int64_t Id, const std::string& Hash, bool DeveTrocar) override;

private:
    TSqlite& FDb;
};

// Sessions are found by the hash of their access token; Rotacionar is given the old refresh-token
// hash, the current time and the new tokens, and yields an optional session.
class TSqliteSessoes : public ISessoes {
public:
    explicit TSqliteSessoes(TSqlite& Db)
        : FDb(Db)
    {
    }
    int64_t Criar(const TSessao& Sessao) override;
    std::optional<TSessao> PorAccess(const std::string& AccessHash) override;
    std::optional<TSessao> Rotacionar(
        const std::string& RefreshHashAntigo, int64_t Agora, const TSessao& NovosTokens) override;
    void Revogar(int64_t Id) override;
    void RevogarDoUsuario(int64_t UsuarioId, std::optional<int64_t> Exceto) override;

private:
    std::optional<TSessao> Buscar(const std::string& Coluna, const std::string& Valor);
    TSqlite& FDb;
};

// ConsumirRetomada deletes the code it reads whether or not it has expired, and CriarCodigoSenha
// marks a user's earlier codes as used before adding the new one.
class TSqliteCodigos : public ICodigos {
public:
    explicit TSqliteCodigos(TSqlite& Db)
        : FDb(Db)
    {
    }
    void CriarRetomada(const std::string& Hash, const TRetomada& Retomada) override;
    std::optional<TRetomada> ConsumirRetomada(const std::string& Hash, int64_t Agora) override;
    void CriarCodigoSenha(const TCodigoSenha& Codigo) override;
    std::optional<TCodigoSenha> CodigoSenhaAtivo(int64_t UsuarioId, int64_t Agora) override;
    void ContarTentativa(int64_t CodigoId) override;
    bool ConsumirCodigoSenha(int64_t CodigoId) override;

private:
    TSqlite& FDb;
};

// Attempt records grouped by a text key, with Contar taking a Desde timestamp as its lower bound.
class TSqliteTentativasLogin : public ITentativasLogin {
public:
    explicit TSqliteTentativasLogin(TSqlite& Db)
        : FDb(Db)
    {
    }
    int64_t Contar(const std::string& Chave, int64_t Desde) override;
    void Registrar(const std::string& Chave, int64_t Agora) override;
    void Limpar(const std::string& Chave) override;

private:
    TSqlite& FDb;
};

// Outbox of e-mails; Pendentes and Recentes both go through the private Consultar, which appends a
// bound LIMIT to their SQL fragment.
class TSqliteCorreio : public ICorreio {
public:
    explicit TSqliteCorreio(TSqlite& Db)
        : FDb(Db)
    {
    }
    int64_t Enfileirar(const TEmail& Email) override;
    std::vector<TEmail> Pendentes(int Limite) override;
    void MarcarEnviado(int64_t Id, int64_t Agora) override;
    void MarcarErro(int64_t Id, const std::string& Erro) override;
    std::vector<TEmail> Recentes(int Limite) override;

private:
    std::vector<TEmail> Consultar(const std::string& Sql, int Limite);
    TSqlite& FDb;
};

// Registrar inserts the station only if its code is new for the company and returns the stored row
// either way, so repeating the call returns the same row.
class TSqliteEstacoes : public IEstacoes {
public:
    explicit TSqliteEstacoes(TSqlite& Db)
        : FDb(Db)
    {
    }
    TEstacao Registrar(int64_t EmpresaId, const std::string& Codigo, int64_t Agora) override;
    void Salvar(const TEstacao& Estacao) override;

private:
    TSqlite& FDb;
};

// Payment forms scoped per company; Salvar reports whether exactly one row changed, so an id
// belonging to another company yields false.
class TSqliteFormasPagamento : public IFormasPagamento {
public:
    explicit TSqliteFormasPagamento(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::vector<TFormaPagamento> Listar(int64_t EmpresaId, bool IncluirInativas) override;
    std::optional<TFormaPagamento> PorId(int64_t EmpresaId, int64_t Id) override;
    int64_t Criar(const TFormaPagamento& Forma) override;
    bool Salvar(const TFormaPagamento& Forma) override;

private:
    TSqlite& FDb;
};

// Idempotency records keyed by company, route and client key: Reservar reports an earlier
// reservation or creates one, Concluir stores the response, and Liberar deletes the record so the
// key can be reserved again.
class TSqliteIdempotencia : public IIdempotencia {
public:
    explicit TSqliteIdempotencia(TSqlite& Db)
        : FDb(Db)
    {
    }
    TReservaIdempotencia Reservar(
        int64_t EmpresaId, const std::string& Rota, const std::string& Chave, int64_t Agora) override;
    void Concluir(int64_t EmpresaId, const std::string& Rota, const std::string& Chave, int Status,
        const std::string& Corpo) override;
    void Liberar(int64_t EmpresaId, const std::string& Rota, const std::string& Chave) override;

private:
    TSqlite& FDb;
};

// Published versions; Ultima returns the row with the highest id, not the highest version string.
class TSqliteVersoes : public IVersoes {
public:
    explicit TSqliteVersoes(TSqlite& Db)
        : FDb(Db)
    {
    }
    void Publicar(const TVersaoPublicada& Versao) override;
    std::optional<TVersaoPublicada> Ultima() override;

private:
    TSqlite& FDb;
};

// Named settings stored as text and written by upsert.
class TSqliteAjustes : public IAjustes {
public:
    explicit TSqliteAjustes(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::optional<std::string> Ler(const std::string& Nome) override;
    void Definir(const std::string& Nome, const std::string& Valor) override;

private:
    TSqlite& FDb;
};

// Semana returns a fixed array of seven entries, while Salvar accepts a vector of any length.
class TSqliteTarifas : public ITarifas {
public:
    explicit TSqliteTarifas(TSqlite& Db)
        : FDb(Db)
    {
    }
    std::array<TTarifa, 7> Semana(int64_t EmpresaId) override;
    void Salvar(int64_t EmpresaId, const std::vector<TTarifa>& Dias) override;

private:
    TSqlite& FDb;
};

class TSqliteTickets : public ITickets {
public:
    explicit TSqliteTickets(TSqlite& Db)
        : FDb(Db)
    {
    }
    // Takes the ticket by non-const reference, so the call may write back into it.
    TDesfecho Entrar(TTicket& Ticket) override;
    std::optional<TTicket> PorId(int64_t EmpresaId, int64_t Id) override;
    std::optional<TTicket> PorLink(const std::string& Link) override;
    std::vector<TTicket> Abertos(int64_t EmpresaId) override;
    std::vector<TTicket> Buscar(int64_t EmpresaId, const std::string& Termo, int Limite) override;
    std::optional<TTicket> UltimoDaPlaca(int64_t EmpresaId, const std::string& Placa) override;
    std::vector<TTicket> Fechados(int64_t EmpresaId, int64_t De, int64_t Ate) override;
    TDesfecho Fechar(const TFechamento& Fechamento) override;
    std::vector<TPagamento> Pagamentos(int64_t EmpresaId, int64_t TicketId) override;
    std::vector<std::string> Sugestoes(int64_t EmpresaId, const std::string& Coluna) override;
    void TrocarForma(int64_t PagamentoId, const TFormaPagamento& Forma, const TCorrecao& Correcao) override;
    void AjustarValor(int64_t ValorTotal, std::optional<int64_t> FormaId, const TCorrecao& Correcao) override;
    void AlterarDocumento(const std::string& Documento, const TCorrecao& Correcao) override;
    std::vector<TCorrecao> Correcoes(int64_t EmpresaId, int64_t TicketId) override;

private:
    std::vector<TTicket> Consultar(
        const std::string& Filtro, const std::vector<std::string>& Textos, const std::vector<int64_t>& Numeros);
    // Takes the same TCorrecao type that TrocarForma, AjustarValor and AlterarDocumento receive.
    void Registrar(const TCorrecao& Correcao);
    TSqlite& FDb;
};

// Drawers: Abrir refuses a second open drawer for the same company and station, and writes the new
// id into the TCaixa it is given.
class TSqliteCaixas : public ICaixas {
public:
    explicit TSqliteCaixas(TSqlite& Db)
        : FDb(Db)
    {
    }
    TDesfecho Abrir(TCaixa& Caixa) override;
    std::optional<TCaixa> Aberto(int64_t EmpresaId, const std::string& Estacao) override;
    std::optional<TCaixa> PorId(int64_t EmpresaId, int64_t Id) override;
    std::vector<TCaixa> Listar(int64_t EmpresaId, int64_t De, int64_t Ate) override;
    TDesfecho Movimentar(int64_t EmpresaId, const TMovimento& Movimento) override;
    TDesfecho Fechar(const TCaixa& Caixa) override;
    std::vector<TMovimento> Movimentos(int64_t CaixaId) override;
    std::vector<TPagamento> Pagamentos(int64_t CaixaId) override;
    std::vector<TTicket> Tickets(int64_t CaixaId) override;

private:
    std::vector<TCaixa> Consultar(
        const std::string& Filtro, const std::vector<int64_t>& Numeros, const std::string& Texto);
    TSqlite& FDb;
};
