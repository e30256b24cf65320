// The data files this process has open, so that REMOVE can refuse an open one.
#pragma once

#include <string>

namespace kel::records::open_files {

// The path as the registry compares it (absolute, normalised).
std::string canonical(const std::string& path);
void add(const std::string& canonical_path);
void drop(const std::string& canonical_path);
bool contains(const std::string& canonical_path);

}  // namespace kel::records::open_files
