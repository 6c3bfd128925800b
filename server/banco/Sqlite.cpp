#include "Sqlite.h"

#include <sqlite3.h>

namespace {
[[noreturn]] void Falhar(sqlite3* Db, const std::string& Onde) {
  throw TErroBanco(Onde + ": " + (Db ? sqlite3_errmsg(Db) : "sem conexão"));
}
}  // namespace

TComando::TComando(sqlite3* Db, const std::string& Sql) : FDb(Db) {
  if (sqlite3_prepare_v2(FDb, Sql.c_str(), static_cast<int>(Sql.size()), &FStmt, nullptr) != SQLITE_OK)
    Falhar(FDb, "preparar");
}

TComando::~TComando() { sqlite3_finalize(FStmt); }

TComando& TComando::Ligar(int Indice, int64_t Valor) {
  if (sqlite3_bind_int64(FStmt, Indice, Valor) != SQLITE_OK) Falhar(FDb, "ligar");
  return *this;
}

TComando& TComando::Ligar(int Indice, const std::string& Valor) {
  if (sqlite3_bind_text(FStmt, Indice, Valor.data(), static_cast<int>(Valor.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    Falhar(FDb, "ligar");
  return *this;
}

TComando& TComando::Ligar(int Indice, const std::optional<int64_t>& Valor) {
  return Valor ? Ligar(Indice, *Valor) : LigarNulo(Indice);
}

TComando& TComando::LigarBlob(int Indice, const std::vector<unsigned char>& Valor) {
  if (sqlite3_bind_blob(FStmt, Indice, Valor.data(), static_cast<int>(Valor.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    Falhar(FDb, "ligar");
  return *this;
}

TComando& TComando::LigarNulo(int Indice) {
  if (sqlite3_bind_null(FStmt, Indice) != SQLITE_OK) Falhar(FDb, "ligar");
  return *this;
}

bool TComando::Passo() {
  const int Rc = sqlite3_step(FStmt);
  if (Rc == SQLITE_ROW) return true;
  if (Rc == SQLITE_DONE) return false;
  Falhar(FDb, "executar");
}

void TComando::Executar() {
  while (Passo()) {
  }
}

int64_t TComando::Inteiro(int Coluna) const { return sqlite3_column_int64(FStmt, Coluna); }

std::string TComando::Texto(int Coluna) const {
  const auto* Txt = sqlite3_column_text(FStmt, Coluna);
  if (!Txt) return {};
  return std::string(reinterpret_cast<const char*>(Txt), static_cast<size_t>(sqlite3_column_bytes(FStmt, Coluna)));
}

std::optional<int64_t> TComando::InteiroOpcional(int Coluna) const {
  if (Nulo(Coluna)) return std::nullopt;
  return Inteiro(Coluna);
}

std::vector<unsigned char> TComando::Blob(int Coluna) const {
  const auto* Dados = static_cast<const unsigned char*>(sqlite3_column_blob(FStmt, Coluna));
  const int Tam = sqlite3_column_bytes(FStmt, Coluna);
  if (!Dados || Tam <= 0) return {};
  return std::vector<unsigned char>(Dados, Dados + Tam);
}

bool TComando::Nulo(int Coluna) const { return sqlite3_column_type(FStmt, Coluna) == SQLITE_NULL; }

TSqlite::TSqlite(const std::string& Caminho) {
  if (sqlite3_open_v2(Caminho.c_str(), &FDb,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    const std::string Msg = FDb ? sqlite3_errmsg(FDb) : "sem memória";
    sqlite3_close(FDb);
    throw TErroBanco("abrir " + Caminho + ": " + Msg);
  }
  sqlite3_busy_timeout(FDb, 5000);
  Executar("PRAGMA journal_mode=WAL");
  Executar("PRAGMA foreign_keys=ON");
  Executar("PRAGMA synchronous=NORMAL");
}

TSqlite::~TSqlite() { sqlite3_close(FDb); }

void TSqlite::Executar(const std::string& Sql) {
  char* Erro = nullptr;
  if (sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &Erro) != SQLITE_OK) {
    const std::string Msg = Erro ? Erro : "erro desconhecido";
    sqlite3_free(Erro);
    throw TErroBanco("executar: " + Msg);
  }
}

int64_t TSqlite::UltimoId() const { return sqlite3_last_insert_rowid(FDb); }

int TSqlite::Alteradas() const { return sqlite3_changes(FDb); }

TTransacao::TTransacao(TSqlite& Db) : FDb(Db) { FDb.Executar("BEGIN IMMEDIATE"); }

TTransacao::~TTransacao() {
  if (!FConfirmada) {
    try {
      FDb.Executar("ROLLBACK");
    } catch (const TErroBanco&) {
      // Nothing more can be done from a destructor; the connection stays usable.
    }
  }
}

void TTransacao::Confirmar() {
  FDb.Executar("COMMIT");
  FConfirmada = true;
}
