// Report files for benchmarks: pages as the report output writes them (CR and LF
// by the line-end rule, a page header with date, time and page number, package
// groups of the software registration listing, and a page footer that fills the
// page with empty lines and ends it with a form feed).
#pragma once

#include <cstdint>
#include <string>

namespace kel::bench {

// Writes a report of about `bytes` bytes (whole pages, at least one) to `path`.
// Returns false when the file cannot be written.
bool write_report(const std::string& path, uint64_t bytes);

// A report of about `bytes` bytes in a directory of its own under the system's
// temporary directory, written the first time it is asked for and kept for later
// runs. Returns its path, or "" when it cannot be written.
std::string cached_report(uint64_t bytes);

}  // namespace kel::bench
