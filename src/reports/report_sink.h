// Where a report's bytes go. The frame opens a sink once, before the first byte,
// writes the whole report into it, closes it, and then has it deliver the report.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kel::reports {

class ReportSink {
 public:
  virtual ~ReportSink() = default;

  // Makes the sink ready to take bytes. Empty when it is, else why not, in words.
  virtual std::string open() = 0;
  // The first failure to write is kept and told by close().
  virtual void write(std::string_view bytes) = 0;
  // Whether the last page is filled and given its footer.
  virtual bool last_footer() const { return true; }
  // Puts out everything written and lets go of it. Empty when every byte got
  // there, else why not, in words.
  virtual std::string close() = 0;
  // Hands the complete report on (to a printer, to the viewer), after close()
  // succeeded. Empty when it was handed on, else why not, in words.
  virtual std::string deliver() { return {}; }
};

// A stream that its owner opened and finishes: standard output, or the command
// line's output file, which is renamed into place only when it is whole.
class StreamSink final : public ReportSink {
 public:
  // `name` is how the stream is named in a failure.
  StreamSink(std::FILE* out, std::string name) : out_(out), name_(std::move(name)) {}

  std::string open() override { return {}; }
  void write(std::string_view bytes) override;
  // Flushes the stream, which stays open.
  std::string close() override;

 private:
  std::FILE* out_;
  std::string name_;
  int failure_ = 0;  // errno of the first failure
};

}  // namespace kel::reports
