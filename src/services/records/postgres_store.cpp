#include "services/records/postgres_store.h"

#include <cstring>

#include "services/records/error_state.h"
#include "services/records/pg_codec.h"
#include "services/records/pg_entries.h"
#include "services/records/pg_schema.h"
#include "services/records/record_codec.h"
#include "services/records/schema.h"
#include "services/records/sequential_reader.h"

namespace kel::records {
namespace {

class PostgresStore final : public RecordStore {
 public:
  PostgresStore(const Layout& layout, char* buffer, const DatabaseSetting& setting)
      : layout_(layout),
        buffer_(buffer),
        schema_(setting.schema),
        session_(PgSession::of(setting.connection)),
        name_(schema_ + "." + std::string(layout.prefix) + "."),
        as_read_(layout.record_length, ' '),
        insert_sql_(pg_schema::insert_sql(schema_, layout)),
        update_sql_(pg_schema::update_sql(schema_, layout)),
        delete_sql_(pg_schema::delete_sql(schema_, layout)),
        by_number_sql_(pg_schema::select_sql(schema_, layout, "NULL") + " WHERE \"RECNO\" = $1"),
        copy_sql_(pg_schema::copy_sql(schema_, layout)) {
    for (const KeySpec& k : layout.keys) {
      by_key_sql_.push_back(pg_schema::select_sql(schema_, layout, "NULL") + " WHERE " + schema::quoted(k.name) +
                            " = $1 ORDER BY \"RECNO\" LIMIT 1");
    }
  }

  ~PostgresStore() override { close(); }

  bool is_open() const override { return open_; }

  void open() override {
    if (open_) return set_error(kFileAlreadyOpen);
    int code = pg_schema::check(session_, schema_, layout_);
    if (code != kOk && code != kKeysMustBeRebuilt) return set_error(code);
    open_ = true;
    needs_build_ = code == kKeysMustBeRebuilt;
    set_error(code);
  }

  void create() override {
    if (open_) close();
    int code = pg_schema::create(session_, schema_, layout_);
    if (code != kOk) return set_error(code);
    open();
  }

  void build() override {
    if (!open_) {
      open();
      if (!open_) return;
    }
    int code = pg_schema::build(session_, schema_, layout_);
    sequence_.forget_batch();
    if (code == kOk || code == kDuplicateKey) needs_build_ = code != kOk;
    set_error(code);
  }

  void close() override {
    // Writes not committed are undone, as closing a file does.
    while (writes_ > 0) end_writes(false);
    open_ = false;
    needs_build_ = false;
    current_ = 0;
    sequence_.release();
  }

  // ---- reads ----

  void get(KeyId key) override {
    if (!usable() || !valid_key(layout_, key)) return;
    PgParams p;
    p.bytes(key_value(layout_, layout_.keys[key], buffer_));
    read_one(name_ + "get" + std::to_string(key), by_key_sql_[key], p);
  }

  void get_by_number(int64_t n) override {
    if (!usable()) return;
    // A table reads the record under its bar again right after its page: no round
    // trip for what the page brought.
    if (sequence_.cached(n, buffer_)) {
      now_current(n);
      return clear_error();
    }
    PgParams p;
    p.number(n);
    read_one(name_ + "number", by_number_sql_, p);
  }

  void set(KeyId order) override {
    if (!usable() || !valid_order(layout_, order)) return;
    sequence_.start(order);
    clear_error();
  }

  void set_value(KeyId key, int64_t after_number, int64_t before_number) override {
    if (!usable() || !valid_key(layout_, key)) return;
    sequence_.at(key, key_value(layout_, layout_.keys[key], buffer_), after_number, before_number);
    clear_error();
  }

  void step(bool forward) override {
    if (!usable()) return;
    int64_t number = 0;
    int code = sequence_.step(forward, buffer_, number);
    if (code == kOk) now_current(number);
    set_error(code);
  }

  bool at_end(bool forward) override {
    if (!usable()) return true;
    int code;
    bool end = sequence_.at_end(forward, code);
    set_error(code);
    return end;
  }

  void skip(int64_t n) override {
    if (usable()) set_error(sequence_.skip(n));
  }

  bool duplicate(KeyId key) override {
    if (!usable() || !valid_key(layout_, key)) return false;
    PgParams p;
    p.bytes(key_value(layout_, layout_.keys[key], buffer_));
    p.number(current_);
    PgResult r;
    int code = session_.run(name_ + "duplicate" + std::to_string(key),
                            "SELECT 1 FROM " + pg_schema::table(schema_, layout_) + " WHERE " + column(key) +
                                " = $1 AND \"RECNO\" <> $2 LIMIT 1",
                            p, r);
    set_error(code);
    return code == kOk && PQntuples(r.get()) > 0;
  }

  int64_t records() override {
    if (!usable()) return 0;
    PgParams p;
    p.text(std::string(layout_.prefix));
    PgResult r;
    int code = session_.run(name_ + "records",
                            "SELECT count FROM " + schema::quoted(schema_) + ".kelvanor_records WHERE file = $1", p, r);
    if (code == kOk && PQntuples(r.get()) != 1) code = kInvalidDataFile;
    set_error(code);
    return code == kOk ? pg_number(r.get(), 0, 0) : 0;
  }

  int64_t pointer() const override { return current_; }

  // ---- writes ----

  void add() override {
    if (!usable()) return;
    PgParams p;
    add_fields(p, layout_, buffer_);
    add_keys(p, layout_, buffer_);
    PgResult r;
    int64_t changed = 0;
    int code = session_.write(name_ + "insert", insert_sql_, p, changed, &r);
    sequence_.forget_batch();
    if (code == kOk) now_current(pg_number(r.get(), 0, 0));
    set_error(code);
  }

  void put() override {
    if (!usable()) return;
    if (current_ == 0) return set_error(kRecordNotAvailable);
    PgParams p;
    add_fields(p, layout_, buffer_);
    add_keys(p, layout_, buffer_);
    p.number(current_);
    add_fields(p, layout_, as_read_.data());
    int64_t changed = 0;
    int code = session_.write(name_ + "update", update_sql_, p, changed);
    sequence_.forget_batch();
    if (code == kOk && changed == 0) code = kRecordHeld;  // another user changed or deleted it
    if (code == kOk) std::memcpy(as_read_.data(), buffer_, layout_.record_length);
    set_error(code);
  }

  void erase() override {
    if (!usable()) return;
    if (current_ == 0) return set_error(kRecordNotAvailable);
    PgParams p;
    p.number(current_);
    add_fields(p, layout_, as_read_.data());
    int64_t changed = 0;
    int code = session_.write(name_ + "delete", delete_sql_, p, changed);
    sequence_.forget_batch();
    if (code == kOk && changed == 0) code = kRecordHeld;
    if (code == kOk) current_ = 0;
    set_error(code);
  }

  void begin_writes() override {
    if (!usable()) return;
    int code = session_.begin();
    if (code == kOk) {
      ++writes_;
      generation_ = session_.generation();
    }
    set_error(code);
  }

  void end_writes(bool commit) override {
    if (writes_ == 0) return clear_error();
    --writes_;
    sequence_.forget_batch();
    // A connection lost meanwhile took the transaction with it.
    if (session_.generation() != generation_) return set_error(kPathNotFound);
    set_error(session_.end(commit));
  }

  // One COPY in a transaction of its own: any failure undoes it whole.
  void add_all(const std::function<bool(char* image)>& next) override {
    if (!usable()) return;
    int code = session_.begin();
    if (code != kOk) return set_error(code);
    std::string image(layout_.record_length, ' ');
    code = session_.copy_in(copy_sql_, [&](std::string& rows) {
      if (!next(image.data())) return false;
      append_copy_row(rows, layout_, image.data());
      return true;
    });
    int ended = session_.end(code == kOk);
    sequence_.forget_batch();
    current_ = 0;
    set_error(code != kOk ? code : ended);
  }

 private:
  bool usable() const { return records::usable(open_, needs_build_); }

  std::string column(KeyId key) const { return schema::quoted(layout_.keys[key].name); }

  void now_current(int64_t number) {
    current_ = number;
    std::memcpy(as_read_.data(), buffer_, layout_.record_length);
  }

  void read_one(const std::string& name, const std::string& sql, const PgParams& p) {
    PgResult r;
    int code = session_.run(name, sql, p, r);
    current_ = 0;
    if (code == kOk && PQntuples(r.get()) == 0) code = kRecordNotFound;
    if (code == kOk) {
      read_record(r.get(), 0, 2, layout_, buffer_);
      now_current(pg_number(r.get(), 0, 0));
    }
    set_error(code);
  }

  const Layout& layout_;
  char* buffer_;
  std::string schema_;
  PgSession& session_;
  std::string name_;  // of this file's statements
  PgEntries entries_{layout_, session_, schema_};
  SequentialReader sequence_{layout_, entries_};
  bool open_ = false;
  bool needs_build_ = false;
  int64_t current_ = 0;
  std::string as_read_;  // the current record as it was read or written
  int writes_ = 0;       // begin_writes() not yet ended
  uint64_t generation_ = 0;
  // The SQL of the statements run most, made once.
  std::string insert_sql_, update_sql_, delete_sql_, by_number_sql_, copy_sql_;
  std::vector<std::string> by_key_sql_;
};

}  // namespace

std::unique_ptr<RecordStore> make_postgres_store(const Layout& layout, char* buffer, const DatabaseSetting& setting) {
  return std::make_unique<PostgresStore>(layout, buffer, setting);
}

}  // namespace kel::records
