#include "services/records/indexed_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "services/records/database_setting.h"
#include "services/records/error_state.h"
#include "services/records/open_files.h"
#include "services/records/postgres_store.h"
#include "services/records/record_codec.h"
#include "services/records/record_store.h"

namespace kel::records {

struct IndexedFile::Impl {
  const Layout& layout;
  char* buffer;
  std::string path;
  std::unique_ptr<RecordStore> store;

  Impl(const Layout& l, void* b, std::string p)
      : layout(l), buffer(static_cast<char*>(b)), path(p.empty() ? std::string(l.file_name) : std::move(p)) {
    store = make_sqlite_store(layout, buffer, path);
  }

  // The store is chosen when the file is opened, so that the setting made at start
  // (the environment, --database) holds for files declared before it.
  RecordStore& chosen() {
    if (!store->is_open()) {
      const DatabaseSetting& db = database_setting();
      store = db.connection.empty() ? make_sqlite_store(layout, buffer, path)
                                    : make_postgres_store(layout, buffer, db);
    }
    return *store;
  }
};

IndexedFile::IndexedFile(const Layout& layout, void* buffer, std::string path)
    : impl_(std::make_unique<Impl>(layout, buffer, std::move(path))) {}

IndexedFile::~IndexedFile() = default;

const Layout& IndexedFile::layout() const { return impl_->layout; }
const char* IndexedFile::buffer() const { return impl_->buffer; }
bool IndexedFile::is_open() const { return impl_->store->is_open(); }

void IndexedFile::open() { impl_->chosen().open(); }
void IndexedFile::create() { impl_->chosen().create(); }
void IndexedFile::build() { impl_->chosen().build(); }

void IndexedFile::build(KeyId key) {
  // Every key is rebuilt together: one pass over the records serves them all.
  if (valid_key(impl_->layout, key)) build();
}

void IndexedFile::close() {
  impl_->store->close();
  clear_error();
}

void IndexedFile::remove(const std::string& path) {
  if (open_files::contains(open_files::canonical(path))) return set_error(kFileAlreadyOpen);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return set_error(errno == ENOENT ? kFileNotFound : kAccessDenied);
  if (::unlink(path.c_str()) != 0) return set_error(kAccessDenied);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
  clear_error();
}

void IndexedFile::get(KeyId key) { impl_->store->get(key); }
void IndexedFile::get_by_number(int64_t n) { impl_->store->get_by_number(n); }

void IndexedFile::set(KeyId key) { impl_->store->set(key); }

void IndexedFile::set_value(KeyId key) {
  // NEXT from (value, 0), PREVIOUS from (value, +infinity): every entry of the value.
  impl_->store->set_value(key, 0, std::numeric_limits<int64_t>::max());
}

void IndexedFile::set_value_pointer(KeyId key, int64_t n) {
  // Both NEXT and PREVIOUS read (value, n) itself when it exists.
  impl_->store->set_value(key, n - 1, n + 1);
}

void IndexedFile::set_file() { set(kRecordOrder); }
void IndexedFile::next() { impl_->store->step(true); }
void IndexedFile::previous() { impl_->store->step(false); }
bool IndexedFile::eof() { return impl_->store->at_end(true); }
bool IndexedFile::bof() { return impl_->store->at_end(false); }
void IndexedFile::skip(int64_t n) { impl_->store->skip(n); }

void IndexedFile::add() { impl_->store->add(); }
void IndexedFile::put() { impl_->store->put(); }
void IndexedFile::erase() { impl_->store->erase(); }
void IndexedFile::begin_writes() { impl_->store->begin_writes(); }
void IndexedFile::end_writes(bool commit) { impl_->store->end_writes(commit); }
bool IndexedFile::duplicate(KeyId key) { return impl_->store->duplicate(key); }

bool IndexedFile::duplicate() {
  for (size_t k = 0; k < impl_->layout.keys.size(); ++k) {
    if (!impl_->layout.keys[k].unique) continue;
    if (impl_->store->duplicate(KeyId(k))) return true;
    if (errorcode() != kOk) return false;
  }
  return false;
}

void IndexedFile::add_all(const std::function<bool(char* image)>& next) { impl_->store->add_all(next); }

int64_t IndexedFile::records() { return impl_->store->records(); }
int64_t IndexedFile::pointer() const { return impl_->store->pointer(); }

void IndexedFile::clear(int sign) {
  clear_record(impl_->layout, impl_->buffer, sign);
  clear_error();
}

void IndexedFile::cache(KeyId, double) {
  // Both stores keep what a scan or lookup touches in their own caches.
  clear_error();
}

std::string IndexedFile::key_value(KeyId key) const {
  if (key < 0 || size_t(key) >= impl_->layout.keys.size()) return {};
  return records::key_value(impl_->layout, impl_->layout.keys[key], impl_->buffer);
}

}  // namespace kel::records
