#pragma once
// Plain records exchanged between the domain and its storage.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ConfigEmpresa.h"

struct TEmpresa {
    int64_t Id = 0;
    std::string Status = "ativa";
    TConfigEmpresa Cfg;
};

struct TUsuario {
    int64_t Id = 0;
    std::optional<int64_t> EmpresaId; // empty for support users, who belong to no company
    std::string Login, Nome, Email;
    std::string Perfil = "operador"; // "admin" or "operador"
    bool Suporte = false;
    bool DeveTrocarSenha = true;
    bool Ativo = true;
    std::string SenhaHash;
    std::optional<int64_t> UltimoAcesso; // last sign-in or renewal; empty: never
};

// Times are seconds since the Unix epoch (UTC).
struct TSessao {
    int64_t Id = 0;
    int64_t UsuarioId = 0;
    int64_t EmpresaId = 0;
    std::string Estacao;
    std::string AccessHash, RefreshHash;
    int64_t AccessExpira = 0, RefreshExpira = 0;
    bool Revogada = false;
};

struct TRetomada {
    int64_t UsuarioId = 0;
    int64_t EmpresaId = 0;
    std::string Estacao;
    int64_t Expira = 0;
};

struct TCodigoSenha {
    int64_t Id = 0;
    int64_t UsuarioId = 0;
    std::string CodigoHash;
    int64_t Expira = 0;
    int64_t Tentativas = 0;
};

struct TEmail {
    int64_t Id = 0;
    std::optional<int64_t> EmpresaId;
    std::string Destino, Assunto, Corpo;
    int64_t CriadoEm = 0;
    std::optional<int64_t> EnviadoEm;
    std::string Erro;
};

struct TEstacao {
    int64_t Id = 0;
    int64_t EmpresaId = 0;
    std::string Codigo, Apelido, Impressora;
    std::string Papel = "80";
};

struct TFormaPagamento {
    int64_t Id = 0;
    int64_t EmpresaId = 0;
    std::string Nome, Tipo;
    bool Agrupa = true, PermiteTroco = false;
    int64_t Ordem = 0;
    bool Ativo = true;
};

struct TVersaoPublicada {
    int64_t Id = 0;
    std::string Versao, VersaoMin, Notas, Sha256;
    int64_t Tamanho = 0;
    std::string Arquivo; // file name inside the server's build folder
    std::string Assinatura; // hex Ed25519 detached signature of the file, or empty
    int64_t PublicadaEm = 0;
};

// What a write that carried an idempotency key answered, kept for its retries. The key
// belongs to one caller and one operation; the body is kept only as its SHA-256.
struct TRegistroIdempotencia {
    int64_t EmpresaId = 0;
    std::string Chamador, Operacao, Chave;
    std::string HashCorpo;
    int Status = 0;
    std::string Resposta;
    int64_t CriadoEm = 0;
};

// A ticket. Times are UTC seconds; money is centavos.
struct TTicket {
    int64_t Id = 0, EmpresaId = 0, Numero = 0;
    std::string Placa, Marca, Modelo, Cor;
    std::string Tipo = "avulso"; // "avulso" or "servico"
    bool Mensalista = false, Cortesia = false;
    std::string Status = "aberto"; // "aberto", "finalizado", "cancelado"
    int64_t Entrada = 0;
    std::optional<int64_t> Saida;
    std::string Documento;
    std::string Estacao;
    std::string OperadorEntrada, OperadorSaida;
    int64_t ValorEstacionamento = 0, Desconto = 0, ValorProdutos = 0, ValorServicos = 0, ValorTotal = 0;
    std::string Link; // secret part of the public page's address
    std::string Formas; // names of the methods paid with, for lists
    // An open ticket's parking charge as a value correction fixed it; the closing charges
    // this instead of the tariff's, and time no longer adds to it.
    std::optional<int64_t> EstadiaFixada;
};

struct TPagamento {
    int64_t Id = 0, TicketId = 0, FormaId = 0;
    std::string Forma, Tipo;
    int64_t Valor = 0; // what it paid of the ticket, change already given back
    int64_t Recebido = 0; // what was handed over
    bool PixIntegrado = false;
    std::optional<int64_t> CaixaId;
    bool CaixaFechado = false;
    // The difference of a closed ticket's value correction, booked on its own (may be negative).
    bool Ajuste = false;
    std::optional<int64_t> Quando;
};

// What closing a ticket writes, all or nothing.
struct TFechamento {
    int64_t EmpresaId = 0, TicketId = 0, Saida = 0;
    std::string Estacao, Operador, Documento;
    int64_t ValorEstacionamento = 0, Desconto = 0, ValorTotal = 0;
    // The items the total counted: the closing holds only while they still stand.
    int64_t ValorProdutos = 0, ValorServicos = 0;
    std::vector<TPagamento> Pagamentos;
};

// A closed ticket's new total and the difference as a payment of its own, booked into the
// drawer open now at Estacao (or none). Applied only while the stored total is still TotalAntes.
struct TAjusteFechado {
    int64_t TotalAntes = 0, TotalDepois = 0;
    std::string Estacao;
    TPagamento Diferenca;
};

struct TCorrecao {
    int64_t EmpresaId = 0, TicketId = 0, UsuarioId = 0;
    std::string Campo, Antes, Depois, Motivo, Observacao;
    int64_t Quando = 0;
};

struct TMovimento {
    int64_t Id = 0, CaixaId = 0;
    std::string Tipo, Descricao;
    int64_t Valor = 0, Quando = 0;
};

struct TCaixa {
    int64_t Id = 0, EmpresaId = 0;
    std::string Estacao, Status = "aberto", AbertoPor, FechadoPor, Observacao;
    int64_t AbertoEm = 0, Abertura = 0;
    std::optional<int64_t> FechadoEm, Informado, Calculado, Diferenca;
    std::optional<int64_t> FechadoPorId; // the user who closed it
};

// Sums of one day, one method or one operator over a period, for the reports. Money is centavos.
struct TFaturamentoDia {
    std::string Dia;
    int64_t Tickets = 0, Estacionamento = 0, ProdutosServicos = 0, Descontos = 0, Total = 0;
};

struct TRecebidoForma {
    std::string Forma;
    int64_t Valor = 0;
};

struct TMovimentoDia {
    std::string Dia;
    int64_t Entradas = 0, Saidas = 0, Cancelados = 0;
    int64_t PermanenciaSegundos = 0; // summed over the exits
};

struct TCanceladosOperador {
    std::string Dia, Operador; // Operador let the vehicle in
    int64_t Quantidade = 0;
};

struct TMovimentoOperador {
    std::string Operador;
    int64_t Entradas = 0, Saidas = 0, Recebido = 0, Caixas = 0, Sangrias = 0, Suprimentos = 0;
};

// What one catalogue entry sold on the tickets closed in a period.
struct TVendaProduto {
    int64_t ProdutoId = 0;
    int64_t Quantidade = 0; // thousandths of a unit
    int64_t Valor = 0;
};

// The fees one monthly customer paid in a period.
struct TMensalidadesRecebidas {
    int64_t MensalistaId = 0;
    int64_t Quantidade = 0, Valor = 0;
};
