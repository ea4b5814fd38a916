// A small RAII layer over the SQLite C API. Values always travel as bound
// parameters; no value is ever spliced into SQL text.
//
// A Connection is used by one thread at a time. Statements borrowed from its
// cache (`cached`) must not outlive it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/error.h"

namespace lumivore_core::sqlite {

// The SQLite library's error for a connection ("database is locked").
Error error_of(sqlite3* db, int code);

// Whether an error is one that may pass by itself: a full disk, a database
// another process holds, a failed read or write of the disk. A loop meant
// to run for days reports it and tries again.
bool is_transient(const Error& error);

class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1 as in SQL ("?1").
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, std::uint64_t value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, std::nullptr_t);
  Statement& bind_blob(int index, std::string_view bytes);
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }
  // Binds every argument in order, starting at ?1.
  template <class... Args>
  Statement& bind_all(const Args&... args) {
    int i = 0;
    (bind(++i, args), ...);
    return *this;
  }

  // Advances: true when a row is ready, false when done.
  Result<bool> step();
  // Steps until done (for statements that return no rows).
  Result<void> run();
  // Resets for another execution, keeping bindings.
  void reset();

  int column_count() const;
  bool is_null(int col) const;
  std::int64_t i64(int col) const;
  double f64(int col) const;
  // Valid until the next step, reset or destruction.
  std::string_view view(int col) const;
  std::string text(int col) const { return std::string(view(col)); }
  std::optional<std::string> opt_text(int col) const;
  std::optional<std::int64_t> opt_i64(int col) const;
  std::string_view blob(int col) const;

  sqlite3_stmt* raw() const { return stmt_; }

 private:
  friend class Connection;
  Statement(sqlite3_stmt* stmt, bool owned, bool* in_use) : stmt_(stmt), owned_(owned), in_use_(in_use) {}
  void release();

  sqlite3_stmt* stmt_ = nullptr;
  bool owned_ = false;
  bool* in_use_ = nullptr;  // the cache slot's flag, for borrowed statements
};

class Connection {
 public:
  Connection() = default;
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Opens with sqlite3_open_v2 flags (SQLITE_OPEN_READWRITE | ...).
  static Result<Connection> open(const std::filesystem::path& path, int flags);

  Result<void> exec(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  // A statement from the per-connection cache keyed by SQL text. When the
  // cached one is still in use (a nested query), a fresh one is prepared.
  Result<Statement> cached(std::string_view sql);
  // Runs a query expected to give one integer in its first column.
  Result<std::optional<std::int64_t>> query_i64(std::string_view sql);

  void busy_timeout(int ms);
  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;
  bool in_transaction() const;
  void clear_cache();
  sqlite3* raw() const { return db_.get(); }
  explicit operator bool() const { return db_ != nullptr; }

 private:
  struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  struct CacheEntry {
    std::unique_ptr<sqlite3_stmt, Finalize> stmt;
    std::unique_ptr<bool> in_use = std::make_unique<bool>(false);
  };
  // Declared before db_ so statements are finalized before the close.
  std::unique_ptr<sqlite3, CloseDb> db_;
  std::unordered_map<std::string, CacheEntry> cache_;

  friend class Transaction;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless committed.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& conn, std::string_view mode = "BEGIN IMMEDIATE");
  Transaction(Transaction&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();
  Result<void> commit();

 private:
  explicit Transaction(Connection* conn) : conn_(conn) {}
  Connection* conn_;
};

// Quotes a text as a SQL string literal. Only for the few values that must
// sit in statement text (a view's definition cannot take parameters).
std::string quote_literal(std::string_view text);

}  // namespace lumivore_core::sqlite
