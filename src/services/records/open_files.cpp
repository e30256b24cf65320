#include "services/records/open_files.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace kel::records::open_files {
namespace {

// Never destroyed: files held open by static objects are closed after the end of
// main, and they drop out of the registry then.
std::multiset<std::string>& paths() {
  static auto* p = new std::multiset<std::string>;
  return *p;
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
