// The destination chosen in the destination window (REPORT_DEVICE) as a sink: a
// printer port, the screen's file, or a file or device by its name.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "reports/printer.h"
#include "reports/report_sink.h"

namespace kel::reports {

// The file the screen's report is written to, shown in the viewer and then deleted.
inline constexpr const char* kScreenFile = "$TReport.TMP";

class DestinationSink final : public ReportSink {
 public:
  // `device` as REPORT_DEVICE holds it. A name that begins with "+" is appended to;
  // one that begins with "*" gets no last page footer. With `screen` set the report
  // is shown in the viewer when it is complete, and its file deleted.
  DestinationSink(std::string_view device, bool screen);
  ~DestinationSink() override;  // the screen's file goes, shown or not
  DestinationSink(const DestinationSink&) = delete;
  DestinationSink& operator=(const DestinationSink&) = delete;

  // Opens a print job for a printer port, whose spool file is then written; creates
  // or empties the file, or opens it for appending. A destination that cannot be
  // created, or that is one of the program's own files (own_files.h), is refused,
  // and the error state holds the DOS code.
  std::string open() override;
  void write(std::string_view bytes) override;
  bool last_footer() const override;
  std::string close() override;
  // A printer port gets its job; the screen's report is viewed, then deleted.
  std::string deliver() override;

  // The system error (errno) of the first failure to create or write the output;
  // 0 when all went well.
  int failure() const { return failure_; }

 private:
  std::FILE* open_output(const std::string& path, bool append);
  std::string failure_message() const;

  std::string device_;  // as REPORT_DEVICE held it, trailing blanks removed
  std::string name_;    // the destination as it is opened: without "+"
  bool screen_;
  std::unique_ptr<PrintJob> job_;
  std::FILE* out_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // out_'s, which it outlives
  int failure_ = 0;
  bool own_file_ = false;  // the failure: the destination is one of the program's files
};

// The name a destination is opened under: trailing blanks removed and a leading
// "+" (which makes the output append) dropped with the blanks after it.
std::string destination_name(std::string_view destination);

}  // namespace kel::reports
