// The rules that say which software package a discovered product is: the file
// DISCOVER.MAP beside the data files (or --map FILE), one rule a line,
//   NAME-PATTERN [VERSION-PATTERN] NICKNAME
// fields separated by blanks, a field with blanks in "double quotes" ("" for a quote
// inside), lines starting with # and blank lines ignored. Patterns are shell-style
// wildcards: * any run of characters, ? one character, [abc], [a-z] and [!abc] one
// of (or none of) a set, \ before a character takes it as it is; letters a-z match
// A-Z. A rule without a version pattern matches any version. The first rule in the
// file that matches a product wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/discover_input.h"

namespace kel::cli {

struct MapRule {
  std::string name_pattern, version_pattern;  // version_pattern empty: any version
  std::string nickname;                       // as written
  long line;
};

struct DiscoverMap {
  std::vector<MapRule> rules;  // in the file's order
  std::vector<Refusal> refusals;
};

DiscoverMap parse_map(std::string_view text);

// Shell-style wildcard match of a whole text, letter case ignored as above.
bool wildcard_match(std::string_view pattern, std::string_view text);

struct WildcardPattern;

// The rules indexed so that finding the first match of a product costs about the
// rules that could match it, not all rules: a pattern without wildcards is found by
// its name, and one with wildcards only by the text before its first wildcard.
class RuleIndex {
 public:
  // `rules` must outlive the index.
  explicit RuleIndex(const std::vector<MapRule>& rules);
  ~RuleIndex();
  RuleIndex(const RuleIndex&) = delete;
  RuleIndex& operator=(const RuleIndex&) = delete;

  // The first rule that matches the product; nullptr when none does.
  const MapRule* first_match(std::string_view name, std::string_view version) const;

 private:
  struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  using Buckets = std::unordered_map<std::string, std::vector<uint32_t>, ViewHash, std::equal_to<>>;

  bool version_matches(uint32_t rule, const std::u32string& version) const;

  const std::vector<MapRule>& rules_;
  std::vector<WildcardPattern> names_, versions_;
  Buckets literal_;    // a rule whose name has no wildcard, by the name in capitals
  Buckets by_prefix_;  // the others, by the text before the first wildcard, in capitals
  std::vector<size_t> prefix_lengths_;  // the lengths of those prefixes, ascending
};

}  // namespace kel::cli
