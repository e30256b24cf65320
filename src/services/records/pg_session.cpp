#include "services/records/pg_session.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "services/records/error_state.h"

namespace kel::records {
namespace {

constexpr Oid kText = 25, kBigint = 20, kBytea = 17;

// The server's SQLSTATE classes, as this program's error codes.
int pg_error(const PGresult* r, PGconn* conn) {
  if (!conn || PQstatus(conn) != CONNECTION_OK) return kPathNotFound;  // no server to reach
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return kAccessDenied;
  std::string s(state);
  if (s == "23505") return kDuplicateKey;
  if (s == "55P03" || s == "40P01" || s == "40001" || s == "55006") return kFileLocked;
  if (s == "25006") return kReadOnly;
  if (s == "42501" || s.rfind("28", 0) == 0) return kAccessDenied;
  if (s.rfind("53", 0) == 0) return 8;  // INSUFFICIENT MEMORY: the server is out of resources
  if (s.rfind("08", 0) == 0 || s.rfind("57P", 0) == 0) return kPathNotFound;
  // Tables, columns or types that are not what this program made: not its data.
  if (s.rfind("42", 0) == 0 || s.rfind("22", 0) == 0 || s.rfind("XX", 0) == 0) return kInvalidDataFile;
  return kAccessDenied;
}

bool ok(const PGresult* r) {
  ExecStatusType st = PQresultStatus(r);
  return r && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
}

}  // namespace

void PgParams::text(std::string value) {
  values_.push_back(std::move(value));
  types_.push_back(kText);
  nulls_.push_back(false);
}

void PgParams::null_text() {
  text({});
  nulls_.back() = true;
}

void PgParams::text_or_null(const std::optional<std::string>& value) {
  if (value) text(*value);
  else null_text();
}

void PgParams::number(int64_t value) {
  uint64_t v = uint64_t(value);
  std::string be(8, '\0');
  for (int i = 0; i < 8; ++i) be[i] = char(uint8_t(v >> (56 - 8 * i)));
  values_.push_back(std::move(be));
  types_.push_back(kBigint);
  nulls_.push_back(false);
}

void PgParams::bytes(std::string value) {
  values_.push_back(std::move(value));
  types_.push_back(kBytea);
  nulls_.push_back(false);
}

void PgParams::clear() {
  values_.clear();
  types_.clear();
  nulls_.clear();
}

void PgParams::pointers(std::vector<const char*>& values, std::vector<int>& lengths) const {
  values.clear();
  lengths.clear();
  for (size_t i = 0; i < values_.size(); ++i) {
    values.push_back(nulls_[i] ? nullptr : values_[i].data());
    lengths.push_back(int(values_[i].size()));
  }
}

int64_t pg_number(const PGresult* r, int row, int col) {
  const char* text = PQgetvalue(r, row, col);
  int n = PQgetlength(r, row, col);
  if (PQfformat(r, col) == 0) {
    int64_t v = 0;
    std::from_chars(text, text + n, v);
    return v;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  if (n == 4) return int32_t(uint32_t(v));
  if (n == 2) return int16_t(uint16_t(v));
  return int64_t(v);
}

std::string_view pg_bytes(const PGresult* r, int row, int col) {
  return {PQgetvalue(r, row, col), size_t(PQgetlength(r, row, col))};
}

void pg_bytea(const PGresult* r, int row, int col, std::string& out) {
  const std::string_view v = pg_bytes(r, row, col);
  if (PQfformat(r, col) != 0) {
    out.assign(v);
    return;
  }
  // "\x" and two hex digits a byte: the session's bytea_output (connect()).
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  out.resize(v.size() < 2 ? 0 : (v.size() - 2) / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = char(nibble(v[2 + 2 * i]) << 4 | nibble(v[3 + 2 * i]));
}

PgSession& PgSession::of(const std::string& connection) {
  // Kept to the end of the process, past the data files that use them (their
  // destruction order is not ours to choose); the server ends a session whose
  // client went away and undoes what it had not committed.
  static auto* sessions = new std::map<std::string, std::unique_ptr<PgSession>>;
  auto& s = (*sessions)[connection];
  if (!s) s.reset(new PgSession(connection));
  return *s;
}

void PgSession::drop() {
  if (in_flight_) in_flight_->answer.reset();  // gone with the connection
  in_flight_ = nullptr;
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  prepared_.clear();
  lost_ = lost_ || depth_ > 0;
  depth_ = 0;  // the server undid what was not committed
}

int PgSession::connect() {
  message_.clear();  // a message tells of the operation under way only
  if (conn_) settle();
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) return kOk;
  drop();
  // Defaults first: what the connection string says overrides them. The password
  // is libpq's business (its password file, PGPASSWORD); TLS settings pass through.
  // Over TCP a server that stops answering is given up within about 5 seconds too
  // (unacknowledged data, or a silent peer found by keepalives).
  const char* keys[] = {"connect_timeout", "tcp_user_timeout", "keepalives_idle", "keepalives_interval",
                        "keepalives_count", "application_name", "client_encoding", "dbname", nullptr};
  const char* values[] = {"5", "5000", "2", "1", "3", "kelvanor", "UTF8", connection_.c_str(), nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  ++generation_;
  if (PQstatus(conn_) != CONNECTION_OK) {
    message_ = PQerrorMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    return kPathNotFound;
  }
  // The server's notices ("already exists, skipping") would land on the screen.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  // A write that meets another user's lock waits this long, then gives 32, as on
  // the files; a commit returns only once it is on the server's disk, whatever the
  // server's default.
  // BYTEA in text results comes in hex, whatever the server's default.
  return exec(
      "SET lock_timeout = '2s'; SET synchronous_commit = on; SET client_min_messages = warning; "
      "SET bytea_output = hex");
}

int PgSession::failed(const PGresult* r) {
  message_ = r ? PQresultErrorMessage(r) : (conn_ ? PQerrorMessage(conn_) : "");
  int code = pg_error(r, conn_);
  if (code == kPathNotFound) drop();
  return code;
}

int PgSession::exec(const std::string& sql) {
  changing();
  if (int code = connect()) return code;
  PgResult r(PQexec(conn_, sql.c_str()));
  return ok(r.get()) ? kOk : failed(r.get());
}

int PgSession::name_statement(const std::string& name, std::string& server_name, bool& prepared) {
  if (int code = connect()) return code;
  auto [named, added] = server_names_.try_emplace(name);
  if (added) named->second = "k" + std::to_string(server_names_.size());
  server_name = named->second;
  prepared = prepared_.count(server_name) > 0;
  return kOk;
}

int PgSession::prepare(const std::string& name, const std::string& sql, const PgParams& params,
                       std::string& server_name) {
  bool prepared = false;
  if (int code = name_statement(name, server_name, prepared)) return code;
  if (prepared) return kOk;
  PgResult p(PQprepare(conn_, server_name.c_str(), sql.c_str(), params.size(), params.types().data()));
  if (!ok(p.get())) return failed(p.get());
  prepared_.insert(server_name);
  return kOk;
}

int PgSession::run(const std::string& name, const std::string& sql, const PgParams& params, PgResult& out,
                   PgForm form) {
  if (in_transaction()) changing();  // a statement of a transaction may write
  std::string server_name;
  bool prepared = false;
  if (int code = name_statement(name, server_name, prepared)) return code;
  std::vector<const char*> values;
  std::vector<int> lengths;
  params.pointers(values, lengths);
  std::vector<int> formats(values.size(), 1);
  if (prepared) {
    out.reset(PQexecPrepared(conn_, server_name.c_str(), params.size(), values.data(), lengths.data(),
                             formats.data(), int(form)));
    return ok(out.get()) ? kOk : failed(out.get());
  }
  // On first use the statement is prepared and run in one round trip.
  std::vector<PgResult> results;
  const bool sent = PQenterPipelineMode(conn_) == 1 &&
                    PQsendPrepare(conn_, server_name.c_str(), sql.c_str(), params.size(), params.types().data()) == 1 &&
                    PQsendQueryPrepared(conn_, server_name.c_str(), params.size(), values.data(), lengths.data(),
                                        formats.data(), int(form)) == 1 &&
                    PQpipelineSync(conn_) == 1;
  if (!sent || !pipeline_results(results) || results.size() != 2) return lost();
  if (!ok(results[0].get())) return failed(results[0].get());
  prepared_.insert(server_name);
  out = std::move(results[1]);
  return ok(out.get()) ? kOk : failed(out.get());
}

bool PgSession::pipeline_results(std::vector<PgResult>& results) {
  // Each command's result is followed by a null; the sync's result ends them all.
  for (bool ended = true;;) {
    PGresult* r = PQgetResult(conn_);
    if (!r) {
      if (PQstatus(conn_) != CONNECTION_OK) return false;
      ended = true;
      continue;
    }
    if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
      PQclear(r);
      return PQexitPipelineMode(conn_) == 1;
    }
    if (ended) results.emplace_back(r);
    else PQclear(r);
    ended = false;
  }
}

int PgSession::lost() {
  // Nothing can be trusted of a pipeline half sent or half answered: the
  // connection goes, and the transaction with it.
  message_ = PQerrorMessage(conn_);
  drop();
  return kPathNotFound;
}

bool PgSession::send_ahead(PgAhead& ahead, const std::string& name, const std::string& sql,
                           const PgParams& params, PgForm form) {
  forget_ahead(ahead);
  std::string server_name;
  if (in_transaction() || in_flight_ || prepare(name, sql, params, server_name) != kOk) return false;
  std::vector<const char*> values;
  std::vector<int> lengths;
  params.pointers(values, lengths);
  std::vector<int> formats(values.size(), 1);
  if (PQsendQueryPrepared(conn_, server_name.c_str(), params.size(), values.data(), lengths.data(), formats.data(),
                          int(form)) != 1) {
    // What went out of a statement half sent is not known: the connection goes, as
    // when a statement is lost on the way, and the next one makes it anew.
    message_ = PQerrorMessage(conn_);
    drop();
    return false;
  }
  ahead.pending = true;
  ahead.generation = generation_;
  ahead.changes = changes_;
  in_flight_ = &ahead;
  return true;
}

void PgSession::settle() {
  PgAhead* ahead = std::exchange(in_flight_, nullptr);
  if (!ahead) return;
  PgResult answer;
  while (PGresult* r = PQgetResult(conn_)) {
    if (answer) PQclear(r);
    else answer.reset(r);
  }
  ahead->answer = std::move(answer);
}

bool PgSession::take_ahead(PgAhead& ahead, PgResult& out, int& code) {
  if (!ahead.pending) return false;
  if (in_flight_ == &ahead) settle();
  ahead.pending = false;
  PgResult answer = std::move(ahead.answer);
  if (!answer || ahead.generation != generation_ || ahead.changes != changes_) return false;
  message_.clear();
  out = std::move(answer);
  code = ok(out.get()) ? kOk : failed(out.get());
  return true;
}

void PgSession::forget_ahead(PgAhead& ahead) {
  if (in_flight_ == &ahead) settle();
  ahead.pending = false;
  ahead.answer.reset();
}

int PgSession::write(const std::string& name, const std::string& sql, const PgParams& params, int64_t& changed,
                     PgResult* out) {
  changed = 0;
  changing();
  PgResult r;
  int code = kOk;
  if (in_transaction()) {
    code = guarded_write(name, sql, params, r);
  } else {
    // A write on its own is a transaction of its own, committed by end() as every
    // other one, so that a lost answer to it is asked after too.
    code = begin();
    if (code == kOk) {
      code = run(name, sql, params, r);
      const int ended = end(code == kOk);
      if (code == kOk) code = ended;
    }
  }
  if (code == kOk) changed = std::atoll(PQcmdTuples(r.get()));
  if (out) *out = std::move(r);
  return code;
}

// SAVEPOINT, the write and RELEASE go to the server at once and come back in one
// round trip; a write it refuses is undone to the savepoint afterwards.
int PgSession::guarded_write(const std::string& name, const std::string& sql, const PgParams& params,
                             PgResult& out) {
  std::string server_name;
  if (int code = prepare(name, sql, params, server_name)) return code;
  std::vector<const char*> values;
  std::vector<int> lengths;
  params.pointers(values, lengths);
  std::vector<int> formats(values.size(), 1);
  std::vector<PgResult> results;
  const bool sent =
      PQenterPipelineMode(conn_) == 1 &&
      PQsendQueryParams(conn_, "SAVEPOINT kelvanor_write", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
      PQsendQueryPrepared(conn_, server_name.c_str(), params.size(), values.data(), lengths.data(), formats.data(),
                          1) == 1 &&
      PQsendQueryParams(conn_, "RELEASE SAVEPOINT kelvanor_write", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
      PQpipelineSync(conn_) == 1;
  if (!sent || !pipeline_results(results) || results.size() != 3) return lost();
  int code = kOk;
  for (const PgResult& r : results) {
    if (PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED && !ok(r.get())) {
      message_ = PQresultErrorMessage(r.get());
      code = pg_error(r.get(), conn_);
      break;
    }
  }
  if (code == kOk) out = std::move(results[1]);
  if (code != kOk) {
    const std::string why = message_;  // of the write, not of undoing it
    exec("ROLLBACK TO SAVEPOINT kelvanor_write; RELEASE SAVEPOINT kelvanor_write");
    message_ = why;
  }
  return code;
}

int PgSession::copy_in(const std::string& sql, const std::function<bool(std::string& rows)>& next_row) {
  constexpr size_t kChunk = 1 << 16;
  changing();
  if (int code = connect()) return code;
  PgResult started(PQexec(conn_, sql.c_str()));
  if (PQresultStatus(started.get()) != PGRES_COPY_IN) return failed(started.get());
  std::string rows;
  bool sent = true;
  for (bool more = true; more && sent;) {
    more = next_row(rows);
    if (rows.size() >= kChunk || (!more && !rows.empty())) {
      sent = PQputCopyData(conn_, rows.data(), int(rows.size())) == 1;
      rows.clear();
    }
  }
  sent = PQputCopyEnd(conn_, sent ? nullptr : "the rows could not be sent") == 1 && sent;
  int code = kOk;
  while (PGresult* r = PQgetResult(conn_)) {
    PgResult result(r);
    if (code == kOk && !ok(r)) code = failed(r);
  }
  if (code == kOk && !sent) code = failed(nullptr);
  return code;
}

int PgSession::commit() {
  // The transaction's id, taken before COMMIT, is what lets a new connection ask
  // about it. A transaction that wrote nothing has none, and nothing to lose.
  PgResult id;
  if (int code = run("kelvanor.transaction", "SELECT txid_current_if_assigned()", {}, id)) return code;
  const bool wrote = !PQgetisnull(id.get(), 0, 0);
  const int64_t transaction = wrote ? pg_number(id.get(), 0, 0) : 0;
  // For tests of what follows: the connection dropped right after COMMIT went out,
  // its answer never read ("before": dropped before COMMIT could go out).
  const char* test_cut = std::getenv("KELVANOR_TEST_LOSE_COMMIT_ANSWER");
  const bool cut_before = test_cut && std::strcmp(test_cut, "before") == 0;
  if (cut_before) ::shutdown(PQsocket(conn_), SHUT_RDWR);
  const bool sent = PQsendQuery(conn_, "COMMIT") == 1 && PQflush(conn_) == 0;
  const bool cut = test_cut && !cut_before && sent;
  if (cut) ::shutdown(PQsocket(conn_), SHUT_RDWR);
  if (sent && !cut) {
    PgResult r;
    for (PGresult* next; (next = PQgetResult(conn_));) r.reset(next);
    // A transaction a failed statement aborted answers COMMIT with ROLLBACK.
    if (ok(r.get())) return std::strcmp(PQcmdStatus(r.get()), "COMMIT") == 0 ? kOk : kAccessDenied;
    if (PQstatus(conn_) == CONNECTION_OK) return failed(r.get());
  }
  // COMMIT may or may not have reached the server.
  drop();
  lost_ = false;  // told here, in words that say what became of it
  return wrote ? outcome_of(transaction) : kOk;
}

int PgSession::outcome_of(int64_t transaction) {
  // The server may still be finishing the transaction when it is asked: it ends
  // either way once it sees the old connection gone.
  constexpr int kMostAsks = 100;
  PgParams id;
  id.number(transaction);
  for (int ask = 0; ask < kMostAsks; ++ask) {
    PgResult r;
    if (run("kelvanor.transaction_status", "SELECT txid_status($1)", id, r) != kOk) break;
    const std::string status = PQgetisnull(r.get(), 0, 0) ? "" : std::string(pg_bytes(r.get(), 0, 0));
    if (status == "committed") return kOk;
    if (status != "in progress") {
      message_ = "the connection to the server was lost at COMMIT: the change was not committed";
      return kPathNotFound;
    }
    exec("SELECT pg_sleep(0.1)");
  }
  message_ = "the connection to the server was lost at COMMIT: whether the change was committed is not known";
  return kPathNotFound;
}

int PgSession::begin() {
  int code = exec(depth_ == 0 ? "BEGIN" : "SAVEPOINT kelvanor_" + std::to_string(depth_));
  if (code == kOk) ++depth_;
  return code;
}

int PgSession::end(bool commit) {
  changing();
  if (depth_ == 0) {
    // The connection, and the transaction with it, went before this end: nothing of
    // it was committed, which a commit must not take for success.
    const bool lost = std::exchange(lost_, false);
    if (!lost || !commit) return kOk;
    message_ = "the connection to the server was lost: the change was not committed";
    return kPathNotFound;
  }
  int level = --depth_;
  if (level == 0) return commit ? this->commit() : exec("ROLLBACK");
  std::string savepoint = "kelvanor_" + std::to_string(level);
  if (commit) return exec("RELEASE SAVEPOINT " + savepoint);
  return exec("ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint);
}

}  // namespace kel::records
