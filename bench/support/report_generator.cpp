/*
 * Makes report text of a wanted size for benchmarks to read. write_report builds one page at a
 * time in memory, as a header, some packages and a footer, and writes it whole until the size is
 * reached; cached_report keeps finished files by size. The fixed seed makes the same size give the
 * same text. The line constants must match what the block functions emit, since the footer's fill
 * is computed from them.
 */
#include "support/report_generator.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>

namespace kel::bench {
namespace {

constexpr int kPageLength = 55;
constexpr int kHeaderLines = 3;
constexpr int kPackageLines = 6;  // a group header of 2 lines and a detail of 4

const char* const kProducts[] = {"WordPerfect", "Lotus 1-2-3", "dBASE IV", "Norton Utilities", "Turbo Pascal",
                                 "Harvard Graphics", "Procomm Plus", "PC Tools Deluxe", "Quattro Pro", "Paradox"};
const char* const kPublishers[] = {"WordPerfect Corporation", "Lotus Development Corp.", "Ashton-Tate",
                                   "Symantec Corporation", "Borland International", "Software Publishing Corp."};
const char* const kCategories[] = {"Word Processing", "Spreadsheets", "Data Base Management", "Utilities",
                                   "Languages", "Graphics", "Communications"};

// Lines of one block by the line-end rule: LF then CR between lines; CR, LF, CR
// after the last.
class BlockWriter {
 public:
  explicit BlockWriter(std::string& out) : out_(out) {}
  void line(const char* format, auto... values) {
    if (lines_++ > 0) out_ += "\n\r";
    char text[96];
    std::snprintf(text, sizeof text, format, values...);
    out_ += text;
  }
  // The block's end is written when the writer goes out of scope, so a block must be closed before
  // the next one opens on the same string; package has inner braces for this.
  ~BlockWriter() { out_ += "\r\n\r"; }

 private:
  std::string& out_;
  int lines_ = 0;
};

void page_header(std::string& out, int page) {
  BlockWriter block(out);
  // The 22 characters of date and time, 50 spaces and 8 for the page number fill the 80 columns of
  // the rule below.
  block.line("Date: 12/22/93 10:30AM%*sPage %3d", 50, "", page);
  block.line("%26sSoftware Registration Listing", "");
  block.line("%s", std::string(80, '-').c_str());
}

void package(std::string& out, std::mt19937& random, int64_t number) {
  const char* product = kProducts[random() % std::size(kProducts)];
  {
    BlockWriter group(out);
    group.line("%s", "");
    group.line("SW%06lld %-30s %-10s", static_cast<long long>(number % 1000000), product, "5.1");
  }
  BlockWriter detail(out);
  detail.line("   Publisher: %-30s", kPublishers[random() % std::size(kPublishers)]);
  detail.line("   Category: %-30s", kCategories[random() % std::size(kCategories)]);
  detail.line("   Registration #: %-20s  License: %-5s  Users: %3d", "REG-4471-90812", "Site", int(random() % 250));
  detail.line("   Purchase Date: 03/05/93  Vendor: EGGHEAD   Replacement: $%8s", "1,295.00");
}

// The fill of the page's remaining lines, then one empty line and a form feed.
void page_footer(std::string& out, int lines_used) {
  out += '\r';
  // lines_used must not exceed kPageLength, or the difference would turn into a huge size. A full
  // page has 3 + 8 * 6 = 51 lines and gets 4 more; one with a single package has 9 and gets 46.
  out.append(size_t(kPageLength - lines_used), '\n');
  out += "\r\n\r\f\r";
}

}  // namespace

bool write_report(const std::string& path, uint64_t bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  std::mt19937 random(1993);
  std::string page_bytes;
  uint64_t written = 0;
  int64_t packages = 0;
  // The first page is written even for 0 bytes, and the last one may run past the size, by less
  // than a page.
  for (int page = 1; page == 1 || written < bytes; ++page) {
    page_bytes.clear();
    if (page == 1) page_bytes += '\r';
    page_header(page_bytes, page);
    // Most pages are full; some end a section early and have a long fill.
    const int room = (kPageLength - kHeaderLines) / kPackageLines;
    const int count = random() % 4 == 0 ? 1 + int(random() % room) : room;
    for (int i = 0; i < count; ++i) package(page_bytes, random, ++packages);
    page_footer(page_bytes, kHeaderLines + count * kPackageLines);
    if (std::fwrite(page_bytes.data(), 1, page_bytes.size(), file.get()) != page_bytes.size()) return false;
    written += page_bytes.size();
  }
  // Buffered bytes may reach the file only now, so a full disk can first show here; the result of
  // the closing fclose is not seen.
  return std::fflush(file.get()) == 0;
}

std::string cached_report(uint64_t bytes) {
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(error) / "kelvanor_bench_reports";
  std::filesystem::create_directories(dir, error);
  const std::filesystem::path path = dir / ("report_" + std::to_string(bytes) + ".txt");
  if (std::filesystem::exists(path, error)) return path.string();
  // Written under another name and renamed when whole, so an interrupted run leaves nothing that
  // the check above would take for a finished report.
  const std::filesystem::path partial = path.string() + ".partial";
  if (!write_report(partial.string(), bytes)) return "";
  std::filesystem::rename(partial, path, error);
  return error ? "" : path.string();
}

}  // namespace kel::bench
