/*
 * Turns the text of the map into rules and refusals, and finds the first rule that matches a
 * product. Patterns and product texts both go through folded_characters, so that they are compared
 * character by character with a-z as A-Z. RuleIndex compiles the two patterns of each rule once
 * and files the rule under the text before its first wildcard; first_match then tries only the
 * buckets that begin the product's name and keeps the lowest rule number. That number is the
 * position in rules_, names_ and versions_ alike, so the three must stay in step.
 */
#include "cli/discover_map.h"

#include <algorithm>
#include <climits>

#include "services/fixed_string.h"

namespace kel::cli {

namespace {

// Only a-z change; é and É stay different. first_match looks up prefixes folded here with a key
// made by upper(), so both must capitalize alike.
char32_t fold(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The characters of valid UTF-8 text, a-z as A-Z (a byte that is no valid UTF-8
// stands for itself, so that nothing is lost).
std::u32string folded_characters(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  char32_t code = 0;
  for (size_t at = 0; at < text.size();) {
    // A failed decode leaves `at` where it was, so the ++ here is what keeps the loop moving. The
    // cast keeps a byte such as 0xE9 from turning negative where char is signed.
    if (!next_code_point(text, at, code)) code = static_cast<unsigned char>(text[at++]);
    out.push_back(fold(code));
  }
  return out;
}

// The fields of a map line; false when a quote is left open.
bool split_fields(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  size_t at = 0;
  for (;;) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) return true;
    std::string field;
    if (line[at] != '"') {
      // A quote counts only at the start of a field: ab"c d" gives the two fields ab"c and d".
      const size_t end = std::min(line.find_first_of(" \t", at), line.size());
      fields.emplace_back(line.substr(at, end - at));
      at = end;
      continue;
    }
    // Starts behind the opening quote; "a ""b""" gives a "b". Blanks count as text here, and the
    // end of the line before a closing quote is the only failure.
    for (++at;; ++at) {
      if (at >= line.size()) return false;
      if (line[at] != '"') {
        field.push_back(line[at]);
      } else if (at + 1 < line.size() && line[at + 1] == '"') {
        field.push_back('"');
        ++at;
      } else {
        ++at;
        break;
      }
    }
    fields.push_back(std::move(field));
  }
}

}  // namespace

// A pattern compiled once: literal characters, ?, * and sets, letters in capitals.
struct WildcardPattern {
  enum class Kind { Literal, Any, Star, Set };
  struct Token {
    Kind kind;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
  };
  std::vector<Token> tokens;
  std::string prefix;  // the UTF-8 text before the first wildcard, in capitals
  // Goes false at the first wildcard and never back. While it is true the prefix grows, so the
  // prefix of a literal pattern is the whole name with its escapes resolved.
  bool literal = true;

  explicit WildcardPattern(std::string_view text) {
    const std::u32string p = folded_characters(text);
    for (size_t i = 0; i < p.size(); ++i) {
      Token t{Kind::Literal, p[i], false, {}};
      // \* gives a plain star. A backslash at the very end has nothing to escape and stands for
      // itself.
      if (p[i] == '\\' && i + 1 < p.size()) {
        t.ch = p[++i];
      } else if (p[i] == '*') {
        t.kind = Kind::Star;
      } else if (p[i] == '?') {
        t.kind = Kind::Any;
      } else if (p[i] == '[') {
        size_t j = i + 1;
        if (j < p.size() && (p[j] == '!' || p[j] == '^')) ++j;
        size_t close = p.find(U']', j + 1);  // a ] first in the set is one of it
        // Without a closing ] the token stays Literal, so a lone [ matches itself and the
        // characters after it are read as usual.
        if (close != std::u32string::npos) {
          t.kind = Kind::Set;
          t.negated = j > i + 1;
          for (size_t k = j; k < close; ++k) {
            // A - makes a range only with a character on both sides: [a-c] is one range, [a-] is
            // an a and a -. In [a-c-e] the second - is plain, because c was used up by the first
            // range.
            if (k + 2 < close && p[k + 1] == '-') {
              t.ranges.emplace_back(p[k], p[k + 2]);
              k += 2;
            } else {
              t.ranges.emplace_back(p[k], p[k]);
            }
          }
          i = close;
        }
      }
      // The flag is cleared before the prefix is extended, so the wildcard itself stays out: ab*c
      // has the prefix AB, and the later C is not added.
      if (t.kind != Kind::Literal) literal = false;
      if (literal) append_utf8(t.ch);
      tokens.push_back(std::move(t));
    }
  }

  bool one(const Token& t, char32_t c) const {
    switch (t.kind) {
      case Kind::Literal:
        return t.ch == c;
      case Kind::Any:
        return true;
      case Kind::Set: {
        bool in = false;
        for (const auto& [low, high] : t.ranges) in = in || (c >= low && c <= high);
        return in != t.negated;
      }
      // matches handles a star before it calls this, as a star takes a run and not one character.
      case Kind::Star:
        return false;
    }
    return false;
  }

  // The classic match with one backtracking point, the last star: linear in the
  // text for each star.
  bool matches(const std::u32string& text) const {
    size_t pi = 0, ti = 0, star = SIZE_MAX, mark = 0;
    while (ti < text.size()) {
      if (pi < tokens.size() && tokens[pi].kind == Kind::Star) {
        star = pi++;
        mark = ti;
      } else if (pi < tokens.size() && one(tokens[pi], text[ti])) {
        ++pi;
        ++ti;
      } else if (star != SIZE_MAX) {
        // Lets the last star take one more character and tries again behind it. *AB on AAB: the
        // star takes nothing, A fits, B fails on the second A; mark becomes 1, and A and B then
        // fit.
        pi = star + 1;
        ti = ++mark;
      } else {
        return false;
      }
    }
    while (pi < tokens.size() && tokens[pi].kind == Kind::Star) ++pi;
    // Stars left over match the empty rest; other tokens left over mean no match. An empty pattern
    // therefore matches only an empty text.
    return pi == tokens.size();
  }

 private:
  // The prefix has to be UTF-8 because it is compared with the bytes of a name: U+00E9 becomes C3
  // A9.
  void append_utf8(char32_t c) {
    if (c < 0x80) {
      prefix.push_back(char(c));
    } else if (c < 0x800) {
      prefix.push_back(char(0xC0 | c >> 6));
      prefix.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      prefix.push_back(char(0xE0 | c >> 12));
      prefix.push_back(char(0x80 | (c >> 6 & 0x3F)));
      prefix.push_back(char(0x80 | (c & 0x3F)));
    } else {
      prefix.push_back(char(0xF0 | c >> 18));
      prefix.push_back(char(0x80 | (c >> 12 & 0x3F)));
      prefix.push_back(char(0x80 | (c >> 6 & 0x3F)));
      prefix.push_back(char(0x80 | (c & 0x3F)));
    }
  }
};

DiscoverMap parse_map(std::string_view text) {
  DiscoverMap map;
  // A byte order mark left in place would become part of the first field, or hide the # of a
  // comment in the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> fields;
  long number = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    // Steps over the newline. For a last line without one it passes the end of the text, which
    // stops the loop after that line.
    at = end + 1;
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto refuse = [&](std::string why) { map.refusals.push_back({number, std::move(why)}); };
    if (line.size() > kMaxLineBytes) {
      refuse("longer than " + std::to_string(kMaxLineBytes) + " bytes");
      continue;
    }
    // The min turns "not found" into an empty rest for a line of blanks only. A # behind leading
    // blanks starts a comment too.
    const std::string_view content = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    if (content.empty() || content.starts_with('#')) continue;
    if (!split_fields(line, fields)) {
      refuse("a quote is not closed");
      continue;
    }
    if (fields.size() < 2 || fields.size() > 3) {
      refuse("a rule is a name pattern, perhaps a version pattern, and a package nickname");
      continue;
    }
    // One fault is reported for a line, the first one found; the line then gives no rule, but the
    // lines after it are still read.
    std::optional<std::string> fault;
    for (const std::string& f : fields) {
      if (!fault && f.empty()) fault = "a field is empty";
      if (!fault) fault = unsafe_text(f);
    }
    if (fault) {
      refuse(*fault);
      continue;
    }
    // A version pattern written as "" was refused above, so an empty one here can only mean that
    // the rule had two fields.
    map.rules.push_back({fields[0], fields.size() == 3 ? fields[1] : "", fields.back(), number});
  }
  return map;
}

bool wildcard_match(std::string_view pattern, std::string_view text) {
  return WildcardPattern(pattern).matches(folded_characters(text));
}

RuleIndex::RuleIndex(const std::vector<MapRule>& rules) : rules_(rules) {
  names_.reserve(rules.size());
  versions_.reserve(rules.size());
  // Rules are filed in ascending order, so each bucket is ascending too; first_match relies on
  // this to stop early.
  for (uint32_t r = 0; r < rules.size(); ++r) {
    names_.emplace_back(rules[r].name_pattern);
    versions_.emplace_back(rules[r].version_pattern);
    const WildcardPattern& name = names_.back();
    (name.literal ? literal_ : by_prefix_)[name.prefix].push_back(r);
    if (!name.literal) prefix_lengths_.push_back(name.prefix.size());
  }
  // Ascending order lets first_match stop at the first length longer than the name, and without
  // duplicates no bucket is scanned twice.
  std::sort(prefix_lengths_.begin(), prefix_lengths_.end());
  prefix_lengths_.erase(std::unique(prefix_lengths_.begin(), prefix_lengths_.end()), prefix_lengths_.end());
}

// Defined here because destroying the vectors needs the full WildcardPattern, which the header
// only declares.
RuleIndex::~RuleIndex() = default;

bool RuleIndex::version_matches(uint32_t rule, const std::u32string& version) const {
  // The empty pattern is tested apart, since compiled it would match only an empty version.
  return rules_[rule].version_pattern.empty() || versions_[rule].matches(version);
}

const MapRule* RuleIndex::first_match(std::string_view name, std::string_view version) const {
  const std::string key = upper(name);
  const std::u32string name_text = folded_characters(name), version_text = folded_characters(version);
  uint32_t best = UINT32_MAX;
  // Each bucket is in the file's order: its first match is the only one that counts.
  auto scan = [&](const std::vector<uint32_t>& bucket, bool name_matches) {
    for (uint32_t r : bucket) {
      // A rule behind the best one so far cannot win, nor can those after it in this bucket.
      if (r >= best) return;
      if ((name_matches || names_[r].matches(name_text)) && version_matches(r, version_text)) {
        best = r;
        return;
      }
    }
  };
  // The key found is the whole name, so the name pattern need not be run again; only the version
  // can still fail.
  if (auto it = literal_.find(key); it != literal_.end()) scan(it->second, true);
  // For FIREFOX, a rule fire* is found under the first 4 bytes, FIRE, and a rule *fox under length
  // 0, the empty prefix.
  for (size_t length : prefix_lengths_) {
    if (length > key.size()) break;
    if (auto it = by_prefix_.find(std::string_view(key).substr(0, length)); it != by_prefix_.end())
      scan(it->second, false);
  }
  return best == UINT32_MAX ? nullptr : &rules_[best];
}

}  // namespace kel::cli
