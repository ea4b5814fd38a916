#include "base/sqlite.h"

namespace lumivore_core::sqlite {

Error error_of(sqlite3* db, int code) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return Error(msg ? msg : sqlite3_errstr(code));
}

bool is_transient(const Error& error) {
  const std::string& cause = error.root_cause();
  for (const int code : {SQLITE_FULL, SQLITE_BUSY, SQLITE_LOCKED, SQLITE_IOERR}) {
    if (cause == sqlite3_errstr(code)) return true;
  }
  return false;
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(other.stmt_), owned_(other.owned_), in_use_(other.in_use_) {
  other.stmt_ = nullptr;
  other.in_use_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    release();
    stmt_ = other.stmt_;
    owned_ = other.owned_;
    in_use_ = other.in_use_;
    other.stmt_ = nullptr;
    other.in_use_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { release(); }

void Statement::release() {
  if (!stmt_) return;
  if (owned_) {
    sqlite3_finalize(stmt_);
  } else {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (in_use_) *in_use_ = false;
  }
  stmt_ = nullptr;
  in_use_ = nullptr;
}

Statement& Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}
Statement& Statement::bind(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}
Statement& Statement::bind(int index, std::string_view text) {
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}
Statement& Statement::bind(int index, std::nullptr_t) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}
Statement& Statement::bind_blob(int index, std::string_view bytes) {
  sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Error e = error_of(sqlite3_db_handle(stmt_), rc);
  sqlite3_reset(stmt_);
  return fail(std::move(e));
}

Result<void> Statement::run() {
  for (;;) {
    auto r = step();
    if (!r) return fail(std::move(r).error());
    if (!*r) break;
  }
  sqlite3_reset(stmt_);
  return {};
}

void Statement::reset() { sqlite3_reset(stmt_); }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
bool Statement::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
std::int64_t Statement::i64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::f64(int col) const { return sqlite3_column_double(stmt_, col); }

// The same bytes as the text, without the copy sqlite3_column_text makes
// to add a terminator to a value that points into a page (a number still
// comes back as its text).
std::string_view Statement::view(int col) const { return blob(col); }

std::string_view Statement::blob(int col) const {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
  // SQLite gives no pointer for an empty value or NULL; callers pass the
  // view on to memcpy and parsers, which need a real one.
  if (!p) return std::string_view("", 0);
  return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

std::optional<std::string> Statement::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}

std::optional<std::int64_t> Statement::opt_i64(int col) const {
  if (is_null(col)) return std::nullopt;
  return i64(col);
}

Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    cache_.clear();
    db_ = std::move(other.db_);
    cache_ = std::move(other.cache_);
  }
  return *this;
}
Connection::~Connection() { cache_.clear(); }

Result<Connection> Connection::open(const std::filesystem::path& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Connection conn;
  conn.db_.reset(raw);
  if (rc != SQLITE_OK) return fail(error_of(raw, rc));
  sqlite3_extended_result_codes(raw, 0);
  return conn;
}

Result<void> Connection::exec(std::string_view sql) {
  const std::string text(sql);
  char* msg = nullptr;
  const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    std::string m = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return fail(std::move(m));
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return fail(error_of(db_.get(), rc));
  return Statement(stmt, true, nullptr);
}

Result<Statement> Connection::cached(std::string_view sql) {
  auto it = cache_.find(std::string(sql));
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) return fail(error_of(db_.get(), rc));
    CacheEntry entry;
    entry.stmt.reset(stmt);
    it = cache_.emplace(std::string(sql), std::move(entry)).first;
  }
  if (*it->second.in_use) return prepare(sql);
  *it->second.in_use = true;
  return Statement(it->second.stmt.get(), false, it->second.in_use.get());
}

Result<std::optional<std::int64_t>> Connection::query_i64(std::string_view sql) {
  LV_TRY(Statement st, cached(sql));
  LV_TRY(bool row, st.step());
  if (!row) return std::optional<std::int64_t>();
  return st.opt_i64(0);
}

void Connection::busy_timeout(int ms) { sqlite3_busy_timeout(db_.get(), ms); }
std::int64_t Connection::changes() const { return sqlite3_changes64(db_.get()); }
std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_.get()); }
bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }
void Connection::clear_cache() { cache_.clear(); }

Result<Transaction> Transaction::begin(Connection& conn, std::string_view mode) {
  LV_CHECK(conn.exec(mode));
  return Transaction(&conn);
}

Transaction::~Transaction() {
  if (conn_ && conn_->in_transaction()) (void)conn_->exec("ROLLBACK");
}

Result<void> Transaction::commit() {
  Connection* c = conn_;
  conn_ = nullptr;
  auto r = c->exec("COMMIT");
  if (!r && c->in_transaction()) (void)c->exec("ROLLBACK");
  return r;
}

std::string quote_literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

}  // namespace lumivore_core::sqlite
