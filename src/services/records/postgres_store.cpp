#include "services/records/postgres_store.h"

#include "services/records/error_state.h"
#include "services/records/history.h"
#include "services/records/pg_codec.h"
#include "services/records/pg_entries.h"
#include "services/records/pg_file_check.h"
#include "services/records/pg_lookups.h"
#include "services/records/pg_schema.h"

namespace kel::records {
namespace {

class PostgresStore final : public RecordStore {
 public:
  PostgresStore(const Layout& layout, const DatabaseSetting& setting)
      : layout_(layout),
        setting_(setting),
        session_(PgSession::of(setting.connection)),
        name_(setting.schema + "." + std::string(layout.prefix) + "."),
        table_(pg_schema::table_sql(setting.schema, layout)),
        insert_sql_(pg_schema::recorded_sql(table_, table_.insert(), fields() + keys())),
        update_sql_(pg_schema::recorded_sql(table_, table_.update(), 2 * fields() + keys() + 1)),
        delete_sql_(pg_schema::recorded_sql(table_, table_.erase(), fields() + 1)),
        by_number_sql_(table_.by_number()) {
    for (KeyId k = 0; k < KeyId(layout.keys.size()); ++k) {
      by_key_sql_.push_back(table_.by_key(k));
      duplicate_sql_.push_back(table_.duplicate(k));
    }
  }

  // Writes not committed are undone, as closing a file does.
  ~PostgresStore() override {
    while (writes_ > 0) end_writes(false);
  }

  int open() override { return pg_schema::check(session_, setting_.schema, layout_); }
  int create() override { return pg_schema::create(session_, setting_.schema, layout_); }
  int build() override { return pg_schema::build(session_, setting_.schema, layout_); }

  int get(KeyId key, const std::string& value, char* image, int64_t& number) override {
    if (int code = kOk; lookups_.answer(key, value, image, number, code)) return code;
    PgParams p;
    p.bytes(value);
    return read_one(name_ + "get" + std::to_string(key), by_key_sql_[key], p, image, number);
  }

  int get(int64_t number, char* image) override {
    PgParams p;
    p.number(number);
    return read_one(name_ + "number", by_number_sql_, p, image, number);
  }

  int find_other(KeyId key, const std::string& value, int64_t other_than, bool& found) override {
    PgParams p;
    p.bytes(value);
    p.number(other_than);
    PgResult r;
    int code = session_.run(name_ + "duplicate" + std::to_string(key), duplicate_sql_[key], p, r);
    found = code == kOk && PQntuples(r.get()) > 0;
    return code;
  }

  int count(int64_t& records) override {
    PgParams p;
    p.text(std::string(layout_.prefix));
    PgResult r;
    int code = session_.run(name_ + "records",
                            "SELECT count FROM " + sql::quoted(setting_.schema) + ".kelvanor_records WHERE file = $1",
                            p, r);
    if (code == kOk && PQntuples(r.get()) != 1) code = kInvalidDataFile;
    records = code == kOk ? pg_number(r.get(), 0, 0) : 0;
    return code;
  }

  EntrySource& entries() override { return entries_; }

  int insert(const char* image, int64_t& number) override {
    PgParams p;
    add_fields(p, layout_, image);
    add_keys(p, layout_, image);
    add_entry(p, history::entry(layout_, history::Kind::Add, 0, nullptr, image));
    PgResult r;
    int64_t changed = 0;
    int code = session_.write(name_ + "insert", insert_sql_, p, changed, &r);
    if (code == kOk) number = pg_number(r.get(), 0, 0);
    return code;
  }

  int update(int64_t number, const char* image, const char* as_read) override {
    PgParams p;
    add_fields(p, layout_, image);
    add_keys(p, layout_, image);
    p.number(number);
    add_fields(p, layout_, as_read);
    add_entry(p, history::entry(layout_, history::Kind::Put, number, as_read, image));
    return changed_one(name_ + "update", update_sql_, p);
  }

  int erase(int64_t number, const char* as_read) override {
    PgParams p;
    p.number(number);
    add_fields(p, layout_, as_read);
    add_entry(p, history::entry(layout_, history::Kind::Delete, number, as_read, nullptr));
    return changed_one(name_ + "delete", delete_sql_, p);
  }

  // One COPY in a transaction of its own: any failure undoes it whole. The table
  // takes no other writes meanwhile, so that the records above the highest number
  // before it are the ones it added, whose entries are then made from what was
  // stored.
  int insert_all(const std::function<bool(char* image)>& next) override {
    int code = session_.begin();
    if (code != kOk) return code;
    code = session_.exec("LOCK TABLE " + table_.table() + " IN SHARE ROW EXCLUSIVE MODE");
    PgResult r;
    if (code == kOk) {
      code = session_.run(name_ + "last", "SELECT coalesce(max(\"RECNO\"), 0)::bigint FROM " + table_.table(), {}, r);
    }
    const int64_t last = code == kOk ? pg_number(r.get(), 0, 0) : 0;
    int64_t before = 0, added = 0;
    if (code == kOk) code = count(before);
    std::string image(layout_.record_length, ' ');
    if (code == kOk) {
      code = session_.copy_in(pg_schema::copy_sql(table_), [&](std::string& rows) {
        if (!next(image.data())) return false;
        append_copy_row(rows, layout_, image.data());
        ++added;
        return true;
      });
    }
    if (code == kOk) {
      PgParams p;
      p.number(history::change_number());
      p.number(history::now());
      p.text(history::os_user());
      p.text(history::command());
      p.number(last);
      p.text(std::string(1, history::kSeparator));
      code = session_.run(name_ + "added", table_.add_history_of_added(), p, r);
    }
    // A table a load made at least twice as large (a migration, a first import) is
    // planned from statistics of the table it was, until the server's own analysis
    // gets to it, a minute or more later: the reports' walks then took 1.1-1.5x
    // psql's time instead of 0.5-0.95x. Its statistics are made with the load (a
    // session that does not own the table is told it may not, and goes on).
    if (code == kOk && added > 0 && added >= before) code = session_.exec("ANALYZE " + table_.table());
    int ended = session_.end(code == kOk);
    return code != kOk ? code : ended;
  }

  // The table is held against other sessions' writes (they wait, as on the files),
  // not against their reads, until the transaction ends.
  int begin_writes() override {
    int code = session_.begin();
    if (code != kOk) return code;
    code = session_.exec("LOCK TABLE " + table_.table() + " IN SHARE ROW EXCLUSIVE MODE");
    if (code != kOk) {
      session_.end(false);
      return code;
    }
    ++writes_;
    generation_ = session_.generation();
    return kOk;
  }

  int end_writes(bool commit) override {
    if (writes_ == 0) return kOk;
    --writes_;
    // A connection lost meanwhile took the transaction with it.
    if (session_.generation() != generation_) return kPathNotFound;
    return session_.end(commit);
  }

  int note(std::string& text) override {
    PgParams p;
    p.text(std::string(layout_.prefix));
    PgResult r;
    int code = session_.run(name_ + "note", "SELECT value FROM " + meta_ + " WHERE file = $1 AND name = 'note'", p, r);
    text = code == kOk && PQntuples(r.get()) == 1 ? std::string(pg_bytes(r.get(), 0, 0)) : std::string();
    return code;
  }

  int write_note(const std::string& text) override {
    PgParams p;
    p.text(std::string(layout_.prefix));
    int64_t changed = 0;
    if (text.empty()) {
      return session_.write(name_ + "note_erased", "DELETE FROM " + meta_ + " WHERE file = $1 AND name = 'note'", p,
                            changed);
    }
    p.text(text);
    return session_.write(name_ + "note_written",
                          "INSERT INTO " + meta_ +
                              " VALUES ($1, 'note', $2) ON CONFLICT (file, name) DO UPDATE SET value = EXCLUDED.value",
                          p, changed);
  }

  FileCheck check(const std::function<void(int64_t)>& progress) override {
    return check_table(layout_, setting_, progress);
  }

 private:
  int read_one(const std::string& name, const std::string& sql, const PgParams& p, char* image, int64_t& number) {
    PgResult r;
    int code = session_.run(name, sql, p, r);
    if (code == kOk && PQntuples(r.get()) == 0) code = kRecordNotFound;
    if (code == kOk) {
      read_record(r.get(), 0, 2, layout_, image);
      number = pg_number(r.get(), 0, 0);
    }
    return code;
  }

  int fields() const { return int(layout_.fields.size()); }
  int keys() const { return int(layout_.keys.size()); }

  // The parameters of the history entry, after the write's (sql::TableSql::add_history).
  static void add_entry(PgParams& p, const history::Entry& e) {
    p.number(e.change);
    p.number(e.at);
    p.text(history::os_user());
    p.text(history::command());
    p.text(e.key);
    p.text(std::string(history::kind_name(e.kind)));
    p.text_or_null(e.before);
    p.text_or_null(e.after);
  }

  // A PUT or DELETE that matched no row: another user changed or deleted it.
  int changed_one(const std::string& name, const std::string& sql, const PgParams& p) {
    int64_t changed = 0;
    int code = session_.write(name, sql, p, changed);
    return code == kOk && changed == 0 ? kRecordHeld : code;
  }

  const Layout& layout_;
  DatabaseSetting setting_;
  PgSession& session_;
  std::string name_;  // of this file's statements
  std::string meta_ = sql::quoted(setting_.schema) + ".kelvanor";
  sql::TableSql table_;
  PgEntries entries_{layout_, session_, setting_.schema};
  PgLookups lookups_{layout_, session_, table_, name_};
  int writes_ = 0;  // begin_writes() not yet ended
  uint64_t generation_ = 0;
  // The SQL of the statements run most, made once.
  std::string insert_sql_, update_sql_, delete_sql_, by_number_sql_;
  std::vector<std::string> by_key_sql_, duplicate_sql_;
};

}  // namespace

std::unique_ptr<RecordStore> make_postgres_store(const Layout& layout, const DatabaseSetting& setting) {
  return std::make_unique<PostgresStore>(layout, setting);
}

}  // namespace kel::records
