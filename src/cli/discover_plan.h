// What discover finds and does on the files: the packages on file, the product each
// discovered name is, the installations of one system/user, and the difference
// between the two written as one transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/discover_input.h"
#include "cli/discover_map.h"

namespace kel::cli {

// Record text (CP437) as text (UTF-8), without its trailing blanks.
std::string text_of(std::string_view cp437);

struct PackageOnFile {
  std::string key;                // its REG:BY_NICKNAME key value
  std::string stored;             // REG:NICKNAME as the record holds it (CP437, padded)
  std::string nickname, product;  // as text (UTF-8, no trailing blanks)
};

// Every package of the software file, found by key, by nickname or by product name
// (case ignored; of two packages with one product name, the first in nickname order).
class Catalogue {
 public:
  // Reads the software file (open). False on a read error, with the error state set.
  bool read();
  const PackageOnFile* by_key(std::string_view key) const;
  const PackageOnFile* by_nickname(std::string_view text) const;
  const PackageOnFile* by_product(std::string_view text) const;
  size_t size() const { return packages_.size(); }

 private:
  struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  using Index = std::unordered_map<std::string, uint32_t, ViewHash, std::equal_to<>>;
  const PackageOnFile* find(const Index& index, std::string_view value) const;

  std::vector<PackageOnFile> packages_;
  Index by_key_, by_product_;
};

// The package a discovered product is: the first rule of the map that matches it,
// else a package whose nickname or product name is the product's name.
class Matcher {
 public:
  // `rules` must name packages of `catalogue` (see usable_rules) and outlive this.
  Matcher(const Catalogue& catalogue, const std::vector<MapRule>& rules) : catalogue_(catalogue), rules_(rules) {}
  const PackageOnFile* match(const DiscoveredProduct& product) const;

 private:
  const Catalogue& catalogue_;
  RuleIndex rules_;
};

// The rules of `map` whose nickname is a package on file; each other one is told
// in `problems` with its line of `map_name`.
std::vector<MapRule> usable_rules(const DiscoverMap& map, const Catalogue& catalogue, const std::string& map_name,
                                  std::vector<std::string>& problems);

struct PlanEntry {
  std::string nickname, product;  // the package (product blank when not on file)
  std::string name, version;      // the first discovered product that is it; blank for missing ones
  std::string stored;             // SBS:SOFTWARE to write (CP437, padded)
  int64_t record = 0;             // the installation record, for missing ones
};

// The packages in nickname order, the names in the order read.
struct Plan {
  std::vector<PlanEntry> to_add;     // matched packages not installed on the system/user
  std::vector<PlanEntry> there;      // matched packages installed there already
  std::vector<PlanEntry> missing;    // installed there, not discovered
  std::vector<PlanEntry> unmatched;  // discovered names that are no package
};

// The plan for the system/user whose SYSTEMID is in the USE buffer (its
// installations read from the open installation file). False on a read error.
bool make_plan(const std::vector<DiscoveredProduct>& products, const Matcher& matcher, const Catalogue& catalogue,
               Plan& plan);

// Writes the plan's additions (and with `prune` deletes its missing installations)
// for the system/user in the USE buffer, inside the installation file's open
// transaction; with `add_system` ADDs the USE buffer first. Calls `after_write`
// with the count of records written so far after each write. Commits when
// everything went in, else undoes it all. Empty when committed, else why not.
std::string apply_plan(const Plan& plan, bool prune, bool add_system,
                       const std::function<void(int64_t written)>& after_write);

}  // namespace kel::cli
