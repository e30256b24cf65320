#include "data/file_walk.h"

#include "services/records/error_state.h"

namespace kel::data {

bool walk_on(records::IndexedFile& file, const std::function<bool()>& each) {
  for (;;) {
    // A NEXT that finds nothing (33) is the end of the order, not a failure.
    file.next();
    if (records::errorcode() == records::kRecordNotAvailable) {
      records::clear_error();
      return true;
    }
    if (records::errorcode() != records::kOk) return false;
    if (!each()) return true;
  }
}

bool walk(records::IndexedFile& file, records::KeyId key, const std::function<bool()>& each) {
  file.set(key);
  return walk_on(file, each);
}

}  // namespace kel::data
