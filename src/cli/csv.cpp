/*
 * Turns single fields into CSV text and reads a file back as records through libcsv. A call to
 * next takes the oldest waiting record; while none waits, feed_line gives libcsv one more physical
 * line, and the two callbacks of Parser gather its fields and queue each finished record. The end
 * of the file or a failure sets in_ to null, which stops all further reading; the FILE itself
 * stays the caller's to close.
 */
#include "cli/csv.h"

#include <csv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace kel::cli {
namespace {

bool needs_quotes(std::string_view field) {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

// Blanks belong to the field: libcsv would otherwise trim them from unquoted ones.
int no_spaces(unsigned char) { return 0; }

}  // namespace

void append_csv_field(std::string_view field, bool first, std::string& line) {
  if (!first) line.push_back(',');
  if (!needs_quotes(field)) {
    line.append(field);
    return;
  }
  const size_t at = line.size();
  // Room for the worst case, every byte a quote to be doubled, plus the enclosing pair; the second
  // resize cuts to what was written. The three bytes a"b get 8 and use 6.
  line.resize(at + 2 * field.size() + 2);
  line.resize(at + csv_write(line.data() + at, line.size() - at, field.data(), field.size()));
}

struct CsvReader::Parser {
  csv_parser csv{};
  std::vector<std::string> fields;
  struct Record {
    std::vector<std::string> fields;
    long line;
  };
  std::deque<Record> ready;
  bool between_records = true;
  long line = 0;        // the line being fed
  long start_line = 0;  // where the record being read began

  static void on_field(void* data, size_t size, void* self) {
    static_cast<Parser*>(self)->fields.emplace_back(static_cast<const char*>(data), size);
  }
  static void on_record_end(int, void* self) {
    auto* p = static_cast<Parser*>(self);
    p->ready.push_back({std::move(p->fields), p->start_line});
    p->fields.clear();
    p->between_records = true;
  }
};

CsvReader::CsvReader(std::FILE* in) : in_(in), parser_(new Parser) {
  // Strict makes a misplaced quote an error, and strict at the end makes csv_fini fail on an open
  // quoted field.
  csv_init(&parser_->csv, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_space_func(&parser_->csv, no_spaces);
}

CsvReader::~CsvReader() {
  csv_free(&parser_->csv);
  delete parser_;
  std::free(text_);
}

void CsvReader::feed_line() {
  ssize_t n = getline(&text_, &capacity_, in_);
  Parser& p = *parser_;
  if (n < 0) {
    if (std::ferror(in_)) {
      failure_ = std::string("cannot read the file: ") + std::strerror(errno);
      read_failed_ = true;
      failure_line_ = p.line + 1;  // the line it could not read
    } else if (csv_fini(&p.csv, Parser::on_field, Parser::on_record_end, &p) != 0) {
      failure_ = "a quoted field is not closed";
      failure_line_ = p.start_line;
    }
    in_ = nullptr;
    return;
  }
  std::string_view line(text_, size_t(n));
  if (++p.line == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  bytes_ += size_t(n);
  if (p.between_records && line.find_first_not_of("\r\n") != std::string_view::npos) {
    p.start_line = p.line;
    p.between_records = false;
  }
  if (csv_parse(&p.csv, line.data(), line.size(), Parser::on_field, Parser::on_record_end, &p) != line.size()) {
    failure_ = std::string("not CSV: ") + csv_strerror(csv_error(&p.csv));
    failure_line_ = p.line;
    in_ = nullptr;
  }
}

bool CsvReader::next(std::vector<std::string>& fields, long& line) {
  while (parser_->ready.empty()) {
    if (!in_ || !failure_.empty()) return false;
    feed_line();
  }
  // Records queued by the very line that failed are withheld.
  if (!failure_.empty()) return false;
  fields = std::move(parser_->ready.front().fields);
  line = parser_->ready.front().line;
  parser_->ready.pop_front();
  return true;
}

}  // namespace kel::cli
