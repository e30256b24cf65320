#include "services/records/indexed_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>

#include "services/records/error_state.h"
#include "services/records/open_files.h"
#include "services/records/record_image.h"
#include "services/records/record_store.h"
#include "services/records/sequential_reader.h"

namespace kel::records {

// What an open file has: its store, chosen when the file is opened (so that the
// setting made at start, the environment or --database, holds for files declared
// before it), and the sequential position over the store's entries.
struct Opened {
  std::unique_ptr<RecordStore> store;
  SequentialReader sequence;
  bool needs_build = false;

  Opened(const Layout& layout, std::unique_ptr<RecordStore> s)
      : store(std::move(s)), sequence(layout, store->entries()) {}
};

struct IndexedFile::Impl {
  const Layout& layout;
  char* buffer;
  std::string path;
  std::optional<Opened> opened;
  int64_t current = 0;
  std::string as_read = std::string(layout.record_length, ' ');  // the current record as read or written

  Impl(const Layout& l, void* b, std::string p)
      : layout(l), buffer(static_cast<char*>(b)), path(p.empty() ? std::string(l.file_name) : std::move(p)) {}

  // The checks every operation on the records begins with: false, with the error
  // set, when it must not go on. 37 when the file is not open; 46 while its keys
  // wait for BUILD.
  bool usable() const {
    if (!opened) set_error(kFileNotOpen);
    else if (opened->needs_build) set_error(kKeysMustBeRebuilt);
    return opened && !opened->needs_build;
  }

  RecordStore& store() { return *opened->store; }
  SequentialReader& sequence() { return opened->sequence; }

  void close() {
    opened.reset();
    current = 0;
  }

  // PUT and DELETE touch the record only while it holds what was read here.
  void now_current(int64_t number) {
    current = number;
    std::memcpy(as_read.data(), buffer, layout.record_length);
  }

  int each_record(std::string& image, const std::function<void()>& each);

  std::string buffer_key(KeyId key) const { return records::key_value(layout, layout.keys[key], buffer); }

  // After a write through this file: what was read ahead may be stale.
  int written(int code) {
    sequence().forget_batch();
    return code;
  }

  // Whether a record other than the current one holds the buffer's value of `key`.
  int find_other(KeyId key, bool& found) { return store().find_other(key, buffer_key(key), current, found); }

  // NEXT reads the first entry after (buffer's value, after_number), PREVIOUS the
  // last before (buffer's value, before_number).
  void set_value(KeyId key, int64_t after_number, int64_t before_number);
  void step(bool forward);
  bool at_end(bool forward);
};

namespace {

// 38 for a key the layout does not have.
bool valid_key(const Layout& layout, KeyId key) {
  if (key >= 0 && size_t(key) < layout.keys.size()) return true;
  set_error(kInvalidKeyFile);
  return false;
}

// A key of the layout or the record-number order.
bool valid_order(const Layout& layout, KeyId order) { return order == kRecordOrder || valid_key(layout, order); }

}  // namespace

IndexedFile::IndexedFile(const Layout& layout, void* buffer, std::string path)
    : impl_(std::make_unique<Impl>(layout, buffer, std::move(path))) {}

IndexedFile::~IndexedFile() = default;

const Layout& IndexedFile::layout() const { return impl_->layout; }
const char* IndexedFile::buffer() const { return impl_->buffer; }
bool IndexedFile::is_open() const { return impl_->opened.has_value(); }

void IndexedFile::open() {
  if (impl_->opened) return set_error(kFileAlreadyOpen);
  std::unique_ptr<RecordStore> store = make_store(impl_->layout, impl_->path);
  int code = store->open();
  if (code == kOk || code == kKeysMustBeRebuilt) {
    impl_->opened.emplace(impl_->layout, std::move(store));
    impl_->opened->needs_build = code == kKeysMustBeRebuilt;
  }
  set_error(code);
}

void IndexedFile::create() {
  impl_->close();
  int code = make_store(impl_->layout, impl_->path)->create();
  if (code != kOk && code != kFileExists) return set_error(code);
  open();
}

void IndexedFile::build() {
  if (!impl_->opened) {
    open();
    if (!impl_->opened) return;  // missing, not ours, another layout, read-only: nothing to build
  }
  int code = impl_->written(impl_->store().build());
  if (code == kOk || code == kDuplicateKey) impl_->opened->needs_build = code != kOk;
  set_error(code);
}

bool IndexedFile::written_elsewhere() {
  if (!impl_->usable()) return false;
  clear_error();
  return impl_->store().written_elsewhere();
}

int IndexedFile::structure_verdict() { return impl_->opened ? impl_->store().structure_verdict() : kOk; }

void IndexedFile::build(KeyId key) {
  // Every key is rebuilt together: one pass over the records serves them all.
  if (valid_key(impl_->layout, key)) build();
}

void IndexedFile::close() {
  impl_->close();
  clear_error();
}

void IndexedFile::remove(const std::string& path) {
  if (open_files::contains(open_files::canonical(path))) return set_error(kFileAlreadyOpen);
  set_error(remove_stored_file(path));
}

void IndexedFile::get(KeyId key) {
  if (!impl_->usable() || !valid_key(impl_->layout, key)) return;
  int64_t number = 0;
  int code = impl_->store().get(key, impl_->buffer_key(key), impl_->buffer, number);
  if (code == kOk) impl_->now_current(number);
  else impl_->current = 0;
  set_error(code);
}

void IndexedFile::get_by_number(int64_t n) {
  if (!impl_->usable()) return;
  int code = kOk;
  if (!impl_->store().entries().serves_reads_by_number() || !impl_->sequence().cached(n, impl_->buffer)) {
    code = impl_->store().get(n, impl_->buffer);
  }
  if (code == kOk) impl_->now_current(n);
  else impl_->current = 0;
  set_error(code);
}

void IndexedFile::set(KeyId key) {
  if (!impl_->usable() || !valid_order(impl_->layout, key)) return;
  impl_->sequence().start(key);
  clear_error();
}

void IndexedFile::set_value(KeyId key) {
  // NEXT from (value, 0), PREVIOUS from (value, +infinity): every entry of the value.
  impl_->set_value(key, 0, std::numeric_limits<int64_t>::max());
}

void IndexedFile::set_value_pointer(KeyId key, int64_t n) {
  // Both NEXT and PREVIOUS read (value, n) itself when it exists.
  impl_->set_value(key, n - 1, n + 1);
}

void IndexedFile::Impl::set_value(KeyId key, int64_t after_number, int64_t before_number) {
  if (!usable() || !valid_key(layout, key)) return;
  sequence().at(key, buffer_key(key), after_number, before_number);
  clear_error();
}

void IndexedFile::set_file() { set(kRecordOrder); }

void IndexedFile::Impl::step(bool forward) {
  if (!usable()) return;
  int64_t number = 0;
  int code = sequence().step(forward, buffer, number);
  if (code == kOk) now_current(number);
  set_error(code);
}

bool IndexedFile::Impl::at_end(bool forward) {
  if (!usable()) return true;
  int code;
  bool end = sequence().at_end(forward, code);
  set_error(code);
  return end;
}

void IndexedFile::next() { impl_->step(true); }
const char* IndexedFile::ahead(size_t k) const { return impl_->opened ? impl_->opened->sequence.ahead(k) : nullptr; }
void IndexedFile::previous() { impl_->step(false); }
bool IndexedFile::eof() { return impl_->at_end(true); }
bool IndexedFile::bof() { return impl_->at_end(false); }

void IndexedFile::skip(int64_t n) {
  if (impl_->usable()) set_error(impl_->sequence().skip(n));
}

void IndexedFile::add() {
  if (!impl_->usable()) return;
  int64_t number = 0;
  int code = impl_->written(impl_->store().insert(impl_->buffer, number));
  if (code == kOk) impl_->now_current(number);
  set_error(code);
}

void IndexedFile::put() {
  if (!impl_->usable()) return;
  if (impl_->current == 0) return set_error(kRecordNotAvailable);
  int code = impl_->written(impl_->store().update(impl_->current, impl_->buffer, impl_->as_read.data()));
  if (code == kOk) impl_->now_current(impl_->current);
  set_error(code);
}

void IndexedFile::erase() {
  if (!impl_->usable()) return;
  if (impl_->current == 0) return set_error(kRecordNotAvailable);
  int code = impl_->written(impl_->store().erase(impl_->current, impl_->as_read.data()));
  if (code == kOk) impl_->current = 0;
  set_error(code);
}

void IndexedFile::begin_writes() {
  if (impl_->usable()) set_error(impl_->store().begin_writes());
}

void IndexedFile::end_writes(bool commit) {
  if (!impl_->opened) return clear_error();
  set_error(impl_->written(impl_->store().end_writes(commit)));
}

bool IndexedFile::duplicate(KeyId key) {
  if (!impl_->usable() || !valid_key(impl_->layout, key)) return false;
  bool found = false;
  int code = impl_->find_other(key, found);
  set_error(code);
  return code == kOk && found;
}

bool IndexedFile::duplicate() {
  if (!impl_->usable()) return false;
  bool found = false;
  int code = kOk;
  for (size_t k = 0; k < impl_->layout.keys.size() && code == kOk && !found; ++k) {
    if (impl_->layout.keys[k].unique) code = impl_->find_other(KeyId(k), found);
  }
  set_error(code);
  return code == kOk && found;
}

void IndexedFile::add_all(const std::function<bool(char* image)>& next) {
  if (!impl_->usable()) return;
  int code = impl_->written(impl_->store().insert_all(next));
  impl_->current = 0;
  set_error(code);
}

// Every record in record order, read into `image` and handed to `each`: 0 or the
// error of the read.
int IndexedFile::Impl::each_record(std::string& image, const std::function<void()>& each) {
  sequence().start(kRecordOrder);
  for (int64_t number = 0;;) {
    int code = sequence().step(true, image.data(), number);
    if (code == kRecordNotAvailable) return kOk;
    if (code != kOk) return code;
    each();
  }
}

void IndexedFile::read_in_order(KeyId key, RecordsInOrder& out) {
  if (!impl_->usable() || !valid_order(impl_->layout, key)) return;
  // The records are read in the order they lie in the store and sorted here:
  // walking a key's index costs a seek into the table for every record, more than a
  // sequential read and a sort together.
  const size_t length = impl_->layout.record_length;
  out = {};
  out.record_length = length;
  std::string image(length, ' '), keys;
  size_t key_length = 0;
  const int code = impl_->each_record(image, [&] {
    out.images += image;
    if (key == kRecordOrder) return;
    const std::string value = records::key_value(impl_->layout, impl_->layout.keys[key], image.data());
    key_length = value.size();
    keys += value;
  });
  if (code != kOk) return set_error(code);
  out.order.resize(out.images.size() / length);
  std::iota(out.order.begin(), out.order.end(), 0u);
  // Equal values of an index go by record number, as the index orders them.
  std::stable_sort(out.order.begin(), out.order.end(), [&](uint32_t a, uint32_t b) {
    return std::memcmp(keys.data() + a * key_length, keys.data() + b * key_length, key_length) < 0;
  });
  clear_error();
}

void IndexedFile::read_fields(KeyId key, const std::vector<int>& fields,
                              const std::function<void(std::string_view, const char*)>& each) {
  if (!impl_->usable() || !valid_key(impl_->layout, key)) return;
  std::string image(impl_->layout.record_length, ' ');
  std::optional<int> code =
      impl_->store().read_fields(key, fields, image.data(), [&](std::string_view value) { each(value, image.data()); });
  if (!code) {
    code = impl_->each_record(image, [&] {
      each(records::key_value(impl_->layout, impl_->layout.keys[key], image.data()), image.data());
    });
  }
  set_error(*code);
}

int64_t IndexedFile::records() {
  if (!impl_->usable()) return 0;
  int64_t count = 0;
  int code = impl_->store().count(count);
  set_error(code);
  return code == kOk ? count : 0;
}

std::string IndexedFile::note() {
  std::string text;
  if (impl_->usable()) set_error(impl_->store().note(text));
  return text;
}

void IndexedFile::write_note(const std::string& text) {
  if (impl_->usable()) set_error(impl_->store().write_note(text));
}

int64_t IndexedFile::pointer() const { return impl_->current; }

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
  return impl_->buffer_key(key);
}

}  // namespace kel::records
