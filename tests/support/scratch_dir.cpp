/*
 * Ties the current directory and a uniquely named temporary one to the lifetimes of objects.
 */
#include "support/scratch_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "support/wait_until.h"

namespace kel::test_support {

CurrentDir::CurrentDir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

CurrentDir::~CurrentDir() {
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing if the earlier directory is gone.
  std::filesystem::current_path(previous_, ignored);
}

ScratchDir::ScratchDir(Use use) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvanor-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
  path_ = pattern;
  if (use == kEntered) entered_.emplace(path_);
}

ScratchDir::~ScratchDir() {
  // Leaves the directory before removing it; as a member, entered_ would otherwise outlive this
  // body.
  entered_.reset();
  wait_until([&] {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    return !std::filesystem::exists(path_, ec);
  });
}

}  // namespace kel::test_support
