// A fresh temporary directory for one test, removed with everything in it when the
// object goes. Tests run in parallel, so each gets its own.
//
// kEntered makes it the current directory while the object lives (the program keeps
// its files in the current directory); kApart leaves the current directory alone,
// for programs started in it.
#pragma once

#include <filesystem>
#include <optional>

namespace kel::test_support {

// Makes `dir` the current directory while the object lives, then goes back.
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir);
  ~CurrentDir();
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};

class ScratchDir {
 public:
  enum Use { kEntered, kApart };
  explicit ScratchDir(Use use = kEntered);
  // Programs that ran in it may still be closing their files: removal goes on until
  // nothing is left.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<CurrentDir> entered_;
};

}  // namespace kel::test_support
