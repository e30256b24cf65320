#include "reports/own_files.h"

#include <limits.h>
#include <stdlib.h>

#include <string_view>

#include "data/records.h"
#include "dialogs/error_log.h"

namespace kel::reports {
namespace {

void add_if_present(const std::string& path, std::vector<FileId>& ids) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) ids.push_back({st.st_dev, st.st_ino});
}

}  // namespace

std::vector<FileId> own_files() {
  std::vector<FileId> ids;
  add_if_present(std::string(dialogs::kErrorLogName), ids);
  for (auto layout : {data::cat_layout, data::pub_layout, data::reg_layout, data::use_layout, data::sbs_layout}) {
    std::string name(layout().file_name);
    std::vector<std::string> bases{name};
    // SQLite keeps the side files of a data file that is a symbolic link beside
    // the file the link leads to.
    char real[PATH_MAX];
    if (realpath(name.c_str(), real)) bases.emplace_back(real);
    for (const std::string& base : bases)
      for (std::string_view suffix : {"", "-wal", "-shm", "-journal"}) add_if_present(base + std::string(suffix), ids);
  }
  return ids;
}

bool is_own_file(const struct stat& st, const std::vector<FileId>& own) {
  for (const FileId& id : own)
    if (id.device == st.st_dev && id.inode == st.st_ino) return true;
  return false;
}

bool names_own_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && is_own_file(st, own_files());
}

}  // namespace kel::reports
