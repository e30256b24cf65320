/*
 * Turns a machine's list of software, in one of four formats, into products or into refusals with
 * their line numbers. read_discovered reads the stream up to fixed bounds and hands the text to
 * parse_discovered, which settles the format and runs one of three parsers. All of them pass what
 * they find to one ListBuilder, whose bool answers tell them whether to read on. Products and
 * refusals may both gather while parsing, but a single refusal empties the products at the end, so
 * a caller gets a whole list or none.
 */
#include "cli/discover_input.h"

#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/csv.h"
#include "services/cp437.h"
#include "services/fixed_string.h"

namespace kel::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A header line and the "#TYPE" line of PowerShell before the products.
constexpr long kMaxLines = long(kMaxProducts) + 2;
// Past this many refused lines the input is plainly not a list of software.
constexpr size_t kMaxRefusals = 20;
// The outer array counts as the first level, so it leaves 63 for what is inside it.
constexpr int kMaxJsonDepth = 64;

class ListBuilder {
 public:
  explicit ListBuilder(DiscoveredList& out) : out_(out) {}

  // False once the input is to be read no further.
  bool refuse(long line, std::string reason) {
    out_.refusals.push_back({line, std::move(reason)});
    // The refusal that brings the count to 20 is still kept, and stops the reading.
    return out_.refusals.size() < kMaxRefusals;
  }
  // Takes one product, or refuses it and lets the reading go on, so that one run can tell of
  // several bad lines. The version may be empty, the name may not. Sizes are in bytes and measured
  // after trimming.
  bool add(std::string_view name, std::string_view version, long line) {
    name = trim(name);
    version = trim(version);
    if (name.empty()) return refuse(line, "no name");
    const std::pair<std::string_view, const char*> fields[] = {{name, "the name"}, {version, "the version"}};
    for (const auto& [field, what] : fields) {
      if (field.size() > kMaxFieldBytes)
        return refuse(line, std::string(what) + " is longer than " + std::to_string(kMaxFieldBytes) + " bytes");
      if (auto fault = unsafe_text(field)) return refuse(line, std::string(what) + " " + *fault);
    }
    // Tested before the product is added: a list of exactly kMaxProducts passes, and the next one
    // ends the reading whatever the count of refusals.
    if (out_.products.size() == kMaxProducts) {
      refuse(line, "more than " + std::to_string(kMaxProducts) + " products");
      return false;
    }
    out_.products.push_back({std::string(name), std::string(version), line});
    return true;
  }
  // The bounds of one physical line; false (and refused) when it passes one.
  bool line_within_bounds(std::string_view text, long line) {
    // The comma drops the answer of refuse: passing a bound stops the reading at once, even as the
    // first refusal.
    if (line > kMaxLines) return refuse(line, "more than " + std::to_string(kMaxLines) + " lines"), false;
    if (text.size() > kMaxLineBytes)
      return refuse(line, "longer than " + std::to_string(kMaxLineBytes) + " bytes"), false;
    return true;
  }

 private:
  DiscoveredList& out_;
};

// Calls `each(line, number, ended)` for every line of `text` (without its LF) until
// it returns false.
template <typename Each>
void each_line(std::string_view text, Each each) {
  long number = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const bool ended = end != std::string_view::npos;
    const std::string_view line = text.substr(at, (ended ? end : text.size()) - at);
    at = ended ? end + 1 : text.size();
    if (!each(line, ++number, ended)) return;
  }
}

// dpkg and rpm: a name, a tab and a version on each line.
void parse_tab_lines(std::string_view text, ListBuilder& list) {
  each_line(text, [&](std::string_view line, long number, bool ended) {
    if (!list.line_within_bounds(line, number)) return false;
    // A list cut in the middle of a version would otherwise pass, with 5.1 read where 5.15 stood.
    // Tested before the blank line is skipped, so trailing blanks without a line end are refused
    // too.
    if (!ended) return list.refuse(number, "the last line has no line end: the list looks cut short"), false;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (trim(line).empty()) return true;
    // The first tab divides the line. A later one stays in the version, where add refuses it as a
    // control character if it stands between other text.
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return list.refuse(number, "no tab between the name and the version");
    return list.add(line.substr(0, tab), line.substr(tab + 1), number);
  });
}

// The characters of a Debian package name (and the ":" of dpkg's architecture).
bool debian_name(std::string_view name) {
  if (name == "gpg-pubkey") return false;  // the keys rpm lists among its packages
  // Only the part before the colon is tested: libc6:amd64 passes, while NetworkManager fails on
  // its capitals.
  for (char c : name.substr(0, name.find(':')))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
  return true;
}

// Goes over the text twice: first to hold every physical line to the bounds, as CsvReader has none
// of its own, then to read the records. The columns are found by the header's names, so their
// order is free and other columns are ignored.
void parse_csv(std::string_view text, ListBuilder& list) {
  bool sound = true;
  each_line(text,
            [&](std::string_view line, long number, bool) { return sound = list.line_within_bounds(line, number); });
  if (!sound || text.empty()) return;
  // The cast is sound because the stream is opened for reading only.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(fmemopen(const_cast<char*>(text.data()), text.size(), "r"),
                                                     std::fclose);
  if (!in) return void(list.refuse(1, "cannot be read"));
  CsvReader csv(in.get());
  std::vector<std::string> fields;
  long line = 0;
  bool header = csv.next(fields, line);
  if (header && !fields.empty() && fields[0].starts_with("#TYPE")) header = csv.next(fields, line);
  if (!header) {
    if (!csv.failure().empty()) list.refuse(csv.failure_line(), csv.failure());
    return;
  }
  // The number of fields stands for a column not found. The header "Vendor,Name,Version" gives
  // name 1 and version 2; without a Version column version stays 3 and each product gets an empty
  // one.
  size_t name = fields.size(), version = fields.size();
  for (size_t c = 0; c < fields.size(); ++c) {
    const std::string column = upper(trim(fields[c]));
    size_t& place = column == "NAME" ? name : version;
    if (column != "NAME" && column != "VERSION") continue;
    if (place != fields.size()) return void(list.refuse(line, "the header names the " + column + " column twice"));
    place = c;
  }
  if (name == fields.size()) return void(list.refuse(line, "the header names no Name column"));
  const size_t columns = fields.size();
  while (csv.next(fields, line)) {
    if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
    // A row of the wrong width may have its values under the wrong columns, so it is refused as a
    // whole; the rows after it are still read.
    if (fields.size() != columns) {
      if (!list.refuse(
              line, "has " + std::to_string(fields.size()) + " fields where the header has " + std::to_string(columns)))
        return;
      continue;
    }
    if (!list.add(fields[name], version < columns ? fields[version] : "", line)) return;
  }
  // next also returns false on a syntax error, so the end of the loop alone does not mean that the
  // file was read to its end.
  if (!csv.failure().empty()) list.refuse(csv.failure_line(), csv.failure());
}

// A character iterator that counts the line ends it passes, so that what the JSON
// parser reports can be told with its line.
class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The counter is shared through the pointer, because the parser works on copies of the iterator.
  // Each character must be passed only once, or its line end counts twice.
  CountingIterator(const char* at, long* lines) : at_(at), lines_(lines) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    if (*at_ == '\n') ++*lines_;
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator was = *this;
    ++*this;
    return was;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  long* lines_;
};

// The products of a JSON array of objects, read as the parser meets them: nothing
// but the two strings of each object is kept, and nesting is bounded. Depth 1 is
// inside the array, 2 inside one of its objects.
class JsonProducts : public nlohmann::json_sax<nlohmann::json> {
 public:
  // The second argument has to be the very counter that the iterators advance; it is read afresh
  // whenever a line is needed.
  JsonProducts(ListBuilder& list, const long& lines) : list_(list), lines_(lines) {}

  bool null() override { return scalar("null"); }
  bool boolean(bool) override { return scalar("a truth value"); }
  bool number_integer(number_integer_t) override { return scalar("a number"); }
  bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
  bool number_float(number_float_t, const string_t&) override { return scalar("a number"); }
  bool binary(binary_t&) override { return scalar("binary data"); }
  bool string(string_t& text) override {
    if (depth_ < 2) return refuse("an element of the array is no object");
    // Other strings are dropped, both those under other keys and those nested deeper.
    if (depth_ == 2 && field_ != Field::Other) value(field_) = std::move(text);
    return true;
  }
  bool start_object(std::size_t) override {
    if (depth_ == 0) return refuse("the list is no array of objects");
    if (depth_ == 1) {
      // The line of the opening brace is kept, so that a fault found at the closing one is told
      // where the object starts.
      object_line_ = line();
      name_.reset();
      version_.reset();
    } else if (!other_value("an object")) {
      return false;
    }
    return enter();
  }
  bool key(string_t& key) override {
    // Keys inside nested values leave field_ alone. Nesting is let through only under a key of no
    // interest, so field_ is still Other when the nested value closes.
    if (depth_ != 2) return true;
    const std::string k = upper(key);
    field_ = k == "NAME" ? Field::Name : k == "VERSION" ? Field::Version : Field::Other;
    if (field_ == Field::Other) return true;
    if (value(field_)) return refuse("an object gives its " + k + " twice");
    // An empty string marks the key as seen before its value comes. A null version therefore stays
    // as an empty one, and a second Version key is caught even after a null.
    value(field_).emplace();
    return true;
  }
  bool end_object() override {
    // Only the brace that brings the depth back to 1 ends a product; deeper ones close a nested
    // value. The refusal of a nameless object lets the parser go on to the next object until the
    // limit is reached.
    if (--depth_ != 1) return true;
    if (!name_) return list_.refuse(object_line_, "an object without a name");
    return list_.add(*name_, version_.value_or(""), object_line_);
  }
  bool start_array(std::size_t) override {
    if (depth_ == 1) return refuse("an element of the array is no object");
    if (depth_ >= 2 && !other_value("an array")) return false;
    return enter();
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    // The parser's own message quotes the input, which may hold anything.
    return refuse("not JSON");
  }

 private:
  enum class Field { Name, Version, Other };

  long line() const { return lines_ + 1; }
  bool refuse(const std::string& why) {
    list_.refuse(line(), why);
    // Always false, which makes the parser stop: a fault in the structure ends the reading at the
    // first one.
    return false;
  }
  bool enter() { return ++depth_ <= kMaxJsonDepth || refuse("nested too deeply"); }
  std::optional<std::string>& value(Field f) { return f == Field::Name ? name_ : version_; }
  // A value that is no string: only a version may be null (PowerShell's missing one).
  bool other_value(const char* what) {
    // Values below depth 2 belong to something already passed over, so their kind does not matter.
    if (depth_ != 2 || field_ == Field::Other) return true;
    if (field_ == Field::Version && std::string_view(what) == "null") return true;
    return refuse(std::string(field_ == Field::Name ? "the name" : "the version") + " is " + what + ", not text");
  }
  bool scalar(const char* what) {
    if (depth_ < 2) return refuse("an element of the array is no object");
    return other_value(what);
  }

  ListBuilder& list_;
  const long& lines_;
  int depth_ = 0;
  long object_line_ = 0;
  std::optional<std::string> name_, version_;
  Field field_ = Field::Other;
};

void parse_json(std::string_view text, ListBuilder& list) {
  long lines = 0;
  JsonProducts products(list, lines);
  // The result is not needed: each way to stop early has left a refusal in the list.
  nlohmann::json::sax_parse(CountingIterator(text.data(), &lines), CountingIterator(text.data() + text.size(), &lines),
                            &products);
}

// Guesses by the first character that is no blank and then by the first line, in a fixed order. An
// opening bracket means JSON, a tab comes next and wins over a comma in the same line, and last
// come the signs of a CSV header. A lone column headed Name counts as CSV too.
std::optional<InputFormat> told_from(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  if (text[first] == '[') return InputFormat::Json;
  const std::string_view line = text.substr(0, text.find('\n'));
  if (line.find('\t') != std::string_view::npos) return InputFormat::Dpkg;  // or rpm: told by the names
  const std::string_view header = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
  if (header.starts_with("#TYPE") || header.find(',') != std::string_view::npos || header.starts_with('"') ||
      upper(trim(header)) == "NAME")
    return InputFormat::Csv;
  return std::nullopt;
}

}  // namespace

std::optional<InputFormat> input_format_named(std::string_view name) {
  const std::string n = upper(name);
  if (n == "DPKG") return InputFormat::Dpkg;
  if (n == "RPM") return InputFormat::Rpm;
  if (n == "CSV") return InputFormat::Csv;
  if (n == "JSON") return InputFormat::Json;
  return std::nullopt;
}

std::string_view format_name(InputFormat format) {
  switch (format) {
    case InputFormat::Dpkg:
      return "dpkg";
    case InputFormat::Rpm:
      return "rpm";
    case InputFormat::Csv:
      return "csv";
    case InputFormat::Json:
      return "json";
  }
  return "";
}

// On bytes that do not decode, neither the position nor the code is changed.
bool next_code_point(std::string_view text, size_t& at, char32_t& code) {
  const cp437::Utf8Char c = cp437::decode_utf8(text.substr(at));
  if (c.length == 0) return false;
  code = c.code_point;
  at += c.length;
  return true;
}

// Returns the fault worded to follow "the name" or "the version". Besides the codes below a space
// it refuses 7F to 9F, delete and the second control block: a tab is refused, while an accented
// letter such as U+00E9 passes.
std::optional<std::string> unsafe_text(std::string_view text) {
  char32_t code = 0;
  for (size_t at = 0; at < text.size();) {
    if (!next_code_point(text, at, code)) return "is not valid UTF-8";
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return "holds a control character";
  }
  return std::nullopt;
}

DiscoveredList read_discovered(std::FILE* in, std::optional<InputFormat> format) {
  std::string text;
  // Whether lines are bounded is known once the first byte that is no blank is:
  // only JSON may come on one long line.
  std::optional<bool> lines_bounded;
  if (format) lines_bounded = *format != InputFormat::Json;
  size_t line_start = 0;
  long lines = 0;
  char chunk[1 << 16];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, in)) {
    const size_t at = text.size();
    text.append(chunk, n);
    if (!lines_bounded) {
      // The three bytes of the byte order mark are passed over like blanks, so a marked JSON text
      // is still known by its bracket. Until something else turns up, lines are held to the
      // bounds.
      const size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
      if (first != std::string::npos) lines_bounded = text[first] != '[';
    }
    if (lines_bounded.value_or(true)) {
      // Only the new chunk is scanned, but line_start is a place in the whole text, so a line
      // spread over several chunks is measured in full.
      for (size_t i = at; i < text.size(); ++i) {
        if (text[i] == '\n') ++lines, line_start = i + 1;
      }
      // What is read is enough for the parse to refuse the line that passes a bound.
      if (text.size() - line_start > kMaxLineBytes || lines > kMaxLines) break;
    }
    // The mark's 3 bytes are allowed for because parse_discovered takes them off; what is left is
    // then still over the bound and is noticed there.
    if (text.size() > kMaxInputBytes + kByteOrderMark.size()) break;
  }
  // What came before the error is not parsed, since part of a list could pass for a whole one.
  if (std::ferror(in)) {
    DiscoveredList unread;
    unread.refusals.push_back({lines + 1, std::string("cannot be read: ") + std::strerror(errno)});
    return unread;
  }
  return parse_discovered(text, format);
}

DiscoveredList parse_discovered(std::string_view text, std::optional<InputFormat> format) {
  DiscoveredList out;
  ListBuilder list(out);
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Past the bound only the start is parsed: what is refused before the cut is told,
  // else the length.
  const bool too_long = text.size() > kMaxInputBytes;
  if (too_long) text = text.substr(0, kMaxInputBytes);
  const bool given = format.has_value();
  if (!format) format = told_from(text);
  if (!format) {
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
    // Reading may have stopped at an overlong line or at too many lines. That is told first, as it
    // says more than an unknown format would.
    if (!list.line_within_bounds(text.substr(0, text.find('\n')), 1)) return out;
    if (const long lines = long(std::count(text.begin(), text.end(), '\n')); lines > kMaxLines) {
      // Called only for the refusal it leaves.
      list.line_within_bounds("", kMaxLines + 1);
      return out;
    }
    list.refuse(1, blank ? "the list names no software" : "neither dpkg, rpm, csv nor json: give --from");
    return out;
  }
  out.format = *format;
  switch (*format) {
    case InputFormat::Dpkg:
    case InputFormat::Rpm:
      parse_tab_lines(text, list);
      break;
    case InputFormat::Csv:
      parse_csv(text, list);
      break;
    case InputFormat::Json:
      parse_json(text, list);
      break;
  }
  if (too_long) {
    const long cut = 1 + long(std::count(text.begin(), text.end(), '\n'));
    std::erase_if(out.refusals, [&](const Refusal& r) { return r.line >= cut; });
    if (out.refusals.empty())
      list.refuse(cut, "the input is longer than " + std::to_string(kMaxInputBytes >> 20) + " MiB");
  }
  if (!out.refusals.empty()) {
    out.products.clear();
    return out;
  }
  if (out.products.empty()) {
    list.refuse(1, "the list names no software");
    return out;
  }
  // The two tab formats are one shape; names that Debian forbids tell rpm.
  if (!given && out.format == InputFormat::Dpkg) {
    // One such name makes the whole list rpm. A format given by the caller is never changed.
    for (const DiscoveredProduct& p : out.products)
      if (!debian_name(p.name)) out.format = InputFormat::Rpm;
  }
  if (out.format == InputFormat::Dpkg) {
    for (DiscoveredProduct& p : out.products) {
      // The architecture goes, so libc6:amd64 becomes libc6; a package listed for two
      // architectures stays as two products of one name. A name that starts with the colon is
      // kept, as cutting it would leave nothing.
      const size_t colon = p.name.find(':');
      if (colon != std::string::npos && colon > 0) p.name = std::string(rtrim(p.name.substr(0, colon)));
    }
  }
  return out;
}

}  // namespace kel::cli
