/*
 * Makes the store that fits the path, just for this call, and delegates to it.
 */
#include "services/records/file_check.h"

#include "services/records/record_store.h"

namespace kel::records {

FileCheck check_file(const Layout& layout, const std::string& path, const std::function<void(int64_t)>& progress) {
  return make_store(layout, path)->check(progress);
}

}  // namespace kel::records
