#include "data/file_walk.h"

#include "services/records/error_state.h"

namespace kel::data {

bool read_next(records::IndexedFile& file) {
  // Only NEXT itself tells the end (33) from a read that failed; eof() answers
  // "at the end" for both.
  file.next();
  const int code = records::errorcode();
  if (code == records::kRecordNotAvailable) records::clear_error();
  return code == records::kOk;
}

bool walk_on(records::IndexedFile& file, const std::function<bool()>& each) {
  while (read_next(file))
    if (!each()) return true;
  return records::errorcode() == records::kOk;
}

bool walk(records::IndexedFile& file, records::KeyId key, const std::function<bool()>& each) {
  file.set(key);
  return walk_on(file, each);
}

}  // namespace kel::data
