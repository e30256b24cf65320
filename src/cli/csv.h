// CSV files as RFC 4180 has them, read and written through libcsv: fields separated
// by commas, records ended by CR LF (LF alone is read too), a field quoted when it
// holds a comma, a quote, a line end or blanks at either end, quotes inside doubled.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kel::cli {

// Appends one field (with the comma before it unless it is the first) to `line`.
void append_csv_field(std::string_view field, bool first, std::string& line);

// Reads a CSV file record by record. A UTF-8 byte order mark at the start is
// skipped. Each record comes with the line number it starts on.
class CsvReader {
 public:
  explicit CsvReader(std::FILE* in);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next record; false at the end of the file or on a read or syntax error
  // (failure() then tells which).
  bool next(std::vector<std::string>& fields, long& line);
  // Empty unless the file could not be read or is no valid CSV, else why, and the
  // line where it was found.
  const std::string& failure() const { return failure_; }
  long failure_line() const { return failure_line_; }
  // Whether the failure is the file's reading rather than its contents.
  bool read_failed() const { return read_failed_; }
  // Bytes read so far, for a progress bar.
  size_t bytes_read() const { return bytes_; }

 private:
  struct Parser;
  void feed_line();
  std::FILE* in_;
  Parser* parser_;
  std::string failure_;
  long failure_line_ = 0;
  bool read_failed_ = false;
  size_t bytes_ = 0;
  char* text_ = nullptr;  // getline's buffer, kept from line to line
  size_t capacity_ = 0;
};

}  // namespace kel::cli
