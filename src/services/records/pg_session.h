// The one connection of this program to a PostgreSQL server, shared by every file
// on it, so that writes to several files can be one transaction. Statements are
// prepared on first use, in the round trip that first runs them, and remembered for
// the life of the connection; every value travels as a bound parameter in binary
// form, never inside the SQL text. A read may be sent ahead of its need (a long
// scan's next chunk) and its answer taken later. A lost connection fails the
// operation under way with an error code and is made anew by the next one.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kel::records {

// The parameters of one statement, each with its type.
class PgParams {
 public:
  void text(std::string value);     // TEXT, UTF-8
  void number(int64_t value);       // BIGINT
  void bytes(std::string value);    // BYTEA
  void null_text();                 // a TEXT that is NULL
  void text_or_null(const std::optional<std::string>& value);
  void clear();
  int size() const { return int(values_.size()); }
  const std::vector<Oid>& types() const { return types_; }
  // Pointers into the values, valid until the next change.
  void pointers(std::vector<const char*>& values, std::vector<int>& lengths) const;

 private:
  std::vector<std::string> values_;
  std::vector<Oid> types_;
  std::vector<bool> nulls_;
};

struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// The form of a statement's results: binary, or text, which the server makes a
// little faster (a long scan's rows).
enum class PgForm { binary = 1, text = 0 };

// Result columns of either form: a number (BIGINT, INTEGER, SMALLINT), the bytes of
// a TEXT, and the bytes of a BYTEA (decoded from text's hex form).
int64_t pg_number(const PGresult* r, int row, int col);
std::string_view pg_bytes(const PGresult* r, int row, int col);
void pg_bytea(const PGresult* r, int row, int col, std::string& out);

// A read sent before it is needed (the next batch of a long scan), so that the
// server works on it while the program works on the last one. Owned by the reader
// that sends it; PgSession keeps the answer for it when another statement needs the
// connection first.
struct PgAhead {
  bool pending = false;  // sent, not yet taken or forgotten
  uint64_t generation = 0, changes = 0;  // of the session when it was sent
  PgResult answer;                       // once it came, if another statement came first
};

class PgSession {
 public:
  // The session of the connection string, made on first use.
  static PgSession& of(const std::string& connection);

  // A live connection, or the error code of why there is none.
  int connect();
  // Runs the statement `name` (prepared from `sql` on first use) with `params`;
  // results of `form` in `out`. Returns 0 or the error code.
  int run(const std::string& name, const std::string& sql, const PgParams& params, PgResult& out,
          PgForm form = PgForm::binary);
  // A write: inside a transaction it stands or fails alone (a savepoint), so that a
  // refused write leaves the others; outside one it is a transaction of its own. `changed` gets the number of rows it touched.
  int write(const std::string& name, const std::string& sql, const PgParams& params, int64_t& changed,
            PgResult* out = nullptr);
  // COPY ... FROM STDIN of the rows `next_row` appends (COPY's text form, a line
  // each) until it returns false. Returns 0 or the error code.
  int copy_in(const std::string& sql, const std::function<bool(std::string& rows)>& next_row);
  // Plain SQL without parameters (DDL, transaction control).
  int exec(const std::string& sql);

  // Sends the read `name` (as run() would) without waiting for its answer: false,
  // with nothing sent, inside a transaction, while another is on the way, or when it
  // cannot be sent. One read is on the way at a time; every other statement waits
  // for its answer first and keeps it in `ahead`.
  bool send_ahead(PgAhead& ahead, const std::string& name, const std::string& sql, const PgParams& params,
                  PgForm form = PgForm::binary);
  // The answer to `ahead` as run() gives one (`code` 0 or the error code), true;
  // false when it does not tell what a read would give now (this program wrote,
  // began or ended a transaction since it was sent, or the connection is a new one):
  // the caller reads anew. Either way `ahead` is done with.
  bool take_ahead(PgAhead& ahead, PgResult& out, int& code);
  // Done with `ahead` (its answer, if it is on the way, is waited for and dropped).
  void forget_ahead(PgAhead& ahead);

  // Transactions nest: the outermost is BEGIN ... COMMIT, inner ones savepoints.
  // When the connection goes while COMMIT is under way, so that its answer never
  // comes, a new connection asks the server whether the transaction committed:
  // end() gives 0 when it did, 3 (PATH NOT FOUND) when it did not or nobody can
  // tell, with message() saying which.
  int begin();
  int end(bool commit);
  bool in_transaction() const { return depth_ > 0; }
  // Changes each time the connection is made anew.
  uint64_t generation() const { return generation_; }
  // Changes with every statement that may write and every transaction begun or
  // ended: what was read before it may no longer be what a read gives.
  uint64_t changes() const { return changes_; }
  // The server's last error message, for messages in words (never holds a password).
  const std::string& message() const { return message_; }

 private:
  explicit PgSession(std::string connection) : connection_(std::move(connection)) {}
  // Connects and gives `name` its name on the server (`server_name`); `prepared`:
  // whether it is prepared on this connection. 0 or the error code.
  int name_statement(const std::string& name, std::string& server_name, bool& prepared);
  // name_statement(), and PREPARE on first use.
  int prepare(const std::string& name, const std::string& sql, const PgParams& params, std::string& server_name);
  // The results of the commands sent in pipeline mode, one each, read up to the
  // sync, pipeline mode left; false when the connection failed on the way.
  bool pipeline_results(std::vector<PgResult>& results);
  // The connection given up after a pipeline half sent or half answered.
  int lost();
  int guarded_write(const std::string& name, const std::string& sql, const PgParams& params, PgResult& out);
  int failed(const PGresult* r);
  void drop();
  // The answer to the read on the way, kept for its owner: the connection is free.
  void settle();
  // A statement that may write, or a transaction begun or ended: reads sent ahead
  // before it no longer tell what a read gives.
  void changing() { ++changes_; }
  // COMMIT of the outermost transaction, and what became of it when the answer is
  // lost on the way back.
  int commit();
  int outcome_of(int64_t transaction);

  std::string connection_;
  PGconn* conn_ = nullptr;
  // The server cuts a statement's name at 63 bytes, and the names here hold the
  // schema's, which may be as long: each name has a short one of its own there,
  // given on first use and kept across connections.
  std::unordered_map<std::string, std::string> server_names_;
  std::unordered_set<std::string> prepared_;  // server names, on this connection
  int depth_ = 0;
  bool lost_ = false;  // a transaction went with its connection; the next end() says so
  uint64_t generation_ = 0;
  uint64_t changes_ = 0;
  PgAhead* in_flight_ = nullptr;  // the read sent ahead whose answer has not been read
  std::string message_;
};

}  // namespace kel::records
