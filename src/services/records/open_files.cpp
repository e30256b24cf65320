#include "services/records/open_files.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace kel::records::open_files {
namespace {

std::multiset<std::string>& paths() {
  static std::multiset<std::string> p;
  return p;
}

}  // namespace

std::string canonical(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : p).lexically_normal().string();
}

void add(const std::string& canonical_path) { paths().insert(canonical_path); }

void drop(const std::string& canonical_path) {
  auto it = paths().find(canonical_path);
  if (it != paths().end()) paths().erase(it);
}

bool contains(const std::string& canonical_path) { return paths().count(canonical_path) > 0; }

}  // namespace kel::records::open_files
