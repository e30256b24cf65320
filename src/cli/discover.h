// kelvanor discover --system ID [--from FORMAT] [FILE|-]: the software installed on
// one machine, read from what the machine itself lists (discover_input.h), matched
// to the software packages on file by the map's rules (discover_map.h) or by their
// nickname or product name, and set against the installations on file for that
// system/user. Prints what is to add, already there, installed but not discovered,
// and not matched; writes only with --apply, all of it in one transaction or nothing.
#pragma once

#include <string>

namespace kel::cli {

struct DiscoverRequest {
  std::string system;        // the system/user id, as typed
  std::string from;          // the input's format; empty: told from the content
  std::string input = "-";   // a file, or - for standard input
  std::string map;           // the map file; empty: DISCOVER.MAP when there is one
  bool add_system = false;   // add the system/user when it is not on file ...
  std::string description;   // ... with this description
  bool csv = false, apply = false, prune = false;
};

// Runs the request on the open data files; returns the exit status.
int run_discover(const DiscoverRequest& request);

// The map file read when none is named, in the data directory.
constexpr const char* kDiscoverMapName = "DISCOVER.MAP";

}  // namespace kel::cli
