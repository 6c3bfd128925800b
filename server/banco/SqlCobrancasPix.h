/*
 * Declares TSqlCobrancasPix over a TConexaoSql held by reference, which must outlive it. Criar
 * writes the new id into the charge it is given, and Encerrar and MarcarPaga return true only when
 * their guarded update changed one row.
 */
#pragma once
// Storage of the tickets' Pix charges.
#include "Banco.h"
#include "ConexaoSql.h"

class TSqlCobrancasPix : public ICobrancasPix {
public:
    explicit TSqlCobrancasPix(TConexaoSql& db)
        : FDb(db)
    {
    }
    TDesfecho Criar(TCobrancaTicket& cobranca) override;
    std::optional<TCobrancaTicket> UltimaDoTicket(int64_t empresaId, int64_t ticketId) override;
    std::optional<TCobrancaTicket> PorTxid(int64_t empresaId, const std::string& txid) override;
    bool Encerrar(int64_t id, const std::string& status) override;
    bool MarcarPaga(int64_t id, const std::string& endToEndId, int64_t pagoEm) override;
    void MarcarSemBaixa(int64_t id) override;
    std::vector<TCobrancaTicket> Reservar(int limite, int64_t agora, int64_t ate, int64_t desde) override;
    std::vector<int64_t> ReservarVarreduras(int64_t agora, int64_t ate) override;

private:
    TConexaoSql& FDb;
};
