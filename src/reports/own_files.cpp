/*
 * Matches files by device and inode against a list gathered afresh by each names_own_file call.
 */
#include "reports/own_files.h"

#include <string>

#include "dialogs/error_log.h"

namespace kel::reports {

std::vector<FileId> own_files() {
  std::vector<FileId> ids = data::data_file_ids();
  struct stat st;
  // An error log that does not exist yet has no inode to compare, so it is left out.
  if (stat(std::string(dialogs::kErrorLogName).c_str(), &st) == 0) ids.push_back({st.st_dev, st.st_ino});
  return ids;
}

bool is_own_file(const struct stat& st, const std::vector<FileId>& own) { return data::is_one_of(st, own); }

bool names_own_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && is_own_file(st, own_files());
}

}  // namespace kel::reports
