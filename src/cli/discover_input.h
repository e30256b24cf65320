// The list of software installed on one machine, as the machine itself gives it:
//   dpkg  dpkg-query -W -f='${Package}\t${Version}\n'   (an ":arch" after a name is dropped)
//   rpm   rpm -qa --qf '%{NAME}\t%{VERSION}\n'
//   csv   a header naming a Name column and perhaps a Version column, in any case
//         (PowerShell's Export-Csv, with or without its "#TYPE" line; a spreadsheet)
//   json  an array of objects with "name" and perhaps "version" (osquery, PowerShell's
//         ConvertTo-Json), keys in any case, other keys ignored
// The input is untrusted: a name or version that is no valid UTF-8 or holds a control
// character, a line, field, list or input longer than its bound below, is refused
// with its line number, and so is a list that ends in the middle of a line or names
// nothing (a cut or empty stream must not look like a machine without software).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel::cli {

enum class InputFormat { Dpkg, Rpm, Csv, Json };

// "dpkg", "rpm", "csv" or "json", in any case; nullopt for anything else.
std::optional<InputFormat> input_format_named(std::string_view name);
std::string_view format_name(InputFormat format);

constexpr size_t kMaxLineBytes = 16 * 1024;   // a line of dpkg, rpm or CSV
constexpr size_t kMaxFieldBytes = 4 * 1024;   // a name or a version
constexpr size_t kMaxProducts = 200000;       // products on one machine
constexpr size_t kMaxInputBytes = 64 << 20;   // the whole input

struct DiscoveredProduct {
  std::string name, version;  // UTF-8, without blanks around them
  long line;                  // where it was read
};

// One line (or the place in the JSON text) that was refused, and why.
struct Refusal {
  long line;
  std::string reason;
};

struct DiscoveredList {
  InputFormat format = InputFormat::Dpkg;
  std::vector<DiscoveredProduct> products;  // in the order read; empty when refused
  std::vector<Refusal> refusals;            // in line order; empty when sound
};

// Reads `in` to its end, or to the first bound it passes, and parses it as `format`
// (told from the content when nullopt).
DiscoveredList read_discovered(std::FILE* in, std::optional<InputFormat> format);

// The same for a text already in memory (`text` ends where the input ended).
DiscoveredList parse_discovered(std::string_view text, std::optional<InputFormat> format);

// Why a name or version read from outside may not be used: not valid UTF-8 (an
// overlong form, a surrogate and a code point past U+10FFFF are not), or holding a
// control character (C0, DEL or C1), which could steer the terminal it is shown on.
// nullopt when it may.
std::optional<std::string> unsafe_text(std::string_view text);

// Decodes the UTF-8 character at `at` into `code` and moves `at` past it; false
// (and `at` unchanged) when the bytes there are no valid UTF-8. REQUIRES: at <
// text.size().
bool next_code_point(std::string_view text, size_t& at, char32_t& code);

}  // namespace kel::cli
