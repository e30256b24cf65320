#include "data/data_file_ids.h"

#include <limits.h>
#include <stdlib.h>

#include <string>
#include <string_view>

#include "data/records.h"

namespace kel::data {
namespace {

void add_if_present(const std::string& path, std::vector<FileId>& ids) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) ids.push_back({st.st_dev, st.st_ino});
}

}  // namespace

std::vector<FileId> data_file_ids() {
  std::vector<FileId> ids;
  for (auto layout : {cat_layout, pub_layout, reg_layout, use_layout, sbs_layout}) {
    std::string name(layout().file_name);
    std::vector<std::string> bases{name};
    // SQLite keeps the side files of a data file that is a symbolic link beside
    // the file the link leads to.
    struct stat st;
    char real[PATH_MAX];
    if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(name.c_str(), real)) bases.emplace_back(real);
    for (const std::string& base : bases)
      for (std::string_view suffix : {"", "-wal", "-shm", "-journal"}) add_if_present(base + std::string(suffix), ids);
  }
  return ids;
}

bool is_one_of(const struct stat& st, const std::vector<FileId>& ids) {
  for (const FileId& id : ids)
    if (id.device == st.st_dev && id.inode == st.st_ino) return true;
  return false;
}

}  // namespace kel::data
