#include "cli/migrate.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cli/exit_status.h"
#include "cli/tables.h"
#include "data/file_walk.h"
#include "data/records.h"
#include "services/records/database_setting.h"
#include "services/records/error_state.h"
#include "services/records/history.h"

namespace kel::cli {
namespace {

using records::IndexedFile;

// The same file on the server, with a buffer of its own.
struct Destination {
  std::string buffer;
  IndexedFile file;
  explicit Destination(const records::Layout& layout)
      : buffer(layout.record_length, ' '), file(layout, buffer.data()) {}
};

int fail(const IndexedFile& file, const char* doing) {
  return cli::fail(std::string(file.layout().file_name) + ": " + doing + " on the server: " +
                   records::error_in_words());
}

// What was copied, table by table, as the command line names the tables.
void tell_copied(const std::string& schema) {
  std::printf("Copied to schema %s on the server:\n", schema.c_str());
  for (const Table& table : tables()) {
    const long long n = static_cast<long long>(table.file().records());
    std::printf("  %-13s %lld %s\n", std::string(table.name).c_str(), n, n == 1 ? "record" : "records");
  }
}

// Opens (or makes) each table on the server; refuses when one holds records.
int open_destinations(std::vector<std::unique_ptr<Destination>>& to) {
  for (IndexedFile* source : data::data_files()) {
    auto d = std::make_unique<Destination>(source->layout());
    d->file.open();
    if (records::errorcode() == records::kFileNotFound) d->file.create();
    if (records::errorcode() != records::kOk) return fail(d->file, "cannot open");
    if (int64_t n = d->file.records(); n != 0) {
      std::fprintf(stderr, "kelvanor: the schema already holds records (%lld in %s); nothing copied\n",
                   static_cast<long long>(n), std::string(source->layout().prefix).c_str());
      return kFailed;
    }
    to.push_back(std::move(d));
  }
  return kDone;
}

// Copies one file in record-number order, so that records keep their order
// wherever it shows (equal values of an index go by record number).
int copy(IndexedFile& from, Destination& to) {
  bool read_failed = false;
  from.set_file();
  to.file.add_all([&](char* image) {
    if (!data::read_next(from)) {
      read_failed = records::errorcode() != records::kOk;
      return false;
    }
    std::memcpy(image, from.buffer(), from.layout().record_length);
    return true;
  });
  if (read_failed) return fail(from, "cannot be read");
  if (records::errorcode() != records::kOk) return fail(to.file, "cannot be written");
  return kDone;
}

}  // namespace

int migrate_to(const std::string& connection, const std::string& schema) {
  const records::history::ChangeScope one_change;  // the whole copy is one change in the history
  const records::DatabaseSetting files = records::database_setting();
  records::use_database(connection, schema);
  std::vector<std::unique_ptr<Destination>> to;
  int status = open_destinations(to);
  // Writes to the server's files are one transaction: the first begin_writes
  // starts it, the others join it, and it is committed when the first one ends.
  size_t begun = 0;
  for (; status == kDone && begun < to.size(); ++begun) {
    to[begun]->file.begin_writes();
    if (records::errorcode() != records::kOk) status = fail(to[begun]->file, "cannot start writing");
  }
  std::array<IndexedFile*, 5> sources = data::data_files();
  for (size_t i = 0; status == kDone && i < to.size(); ++i) status = copy(*sources[i], *to[i]);
  for (size_t i = begun; i-- > 0;) {
    to[i]->file.end_writes(status == kDone);
    if (status == kDone && records::errorcode() != records::kOk) status = fail(to[i]->file, "cannot commit");
  }
  to.clear();
  records::use_database(files.connection, files.schema);
  if (status == kDone) tell_copied(schema);
  return status;
}

}  // namespace kel::cli
