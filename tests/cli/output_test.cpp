// Where report --output and export write: whatever the name points at stays what it
// is (a link stays a link, a FIFO a FIFO, a device a device), and what was written
// arrives where the name leads.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli/cli_fixture.h"

namespace kel::cli::testing {
namespace {

namespace fs = std::filesystem;
using OutputTest = CliTest;

constexpr const char* kFixedClock = "SOURCE_DATE_EPOCH=731340420 ";
const std::string kBinary = "'" KELVANOR_BINARY "'";

// The two subcommands that write a file, with "%s" where the name goes.
struct Writer {
  const char* command;
  const char* reference;  // the same, written to the regular file ref.txt
};
const Writer kWriters[] = {
    {"report swcatl --output %s", "report swcatl --output ref.txt"},
    {"export %s --table software", "export ref.txt --table software"},
};

std::string with_name(const char* command, const std::string& name) {
  std::string out = command;
  return out.replace(out.find("%s"), 2, name);
}

TEST_F(OutputTest, EachKindOfNameKeepsWhatItIsAndGetsTheBytes) {
  add_sound_inventory();
  struct Case {
    const char* what;
    const char* setup;  // shell commands run in the scratch directory w
    const char* name;   // the name given
    fs::file_type after;
    const char* written;  // where the bytes must be found ("" for standard output)
    const char* reader = "";
  };
  const Case kCases[] = {
      {"a missing name", "", "new.txt", fs::file_type::regular, "new.txt"},
      {"a regular file", "echo old >old.txt", "old.txt", fs::file_type::regular, "old.txt"},
      {"a link to a file, relative to the link's directory", "echo old >d/target.txt && ln -s ../d/target.txt sub/link",
       "sub/link", fs::file_type::symlink, "d/target.txt"},
      {"a link to a missing file", "ln -s ../d/new.txt sub/link", "sub/link", fs::file_type::symlink, "d/new.txt"},
      {"a chain of links", "ln -s ../d/new.txt sub/first && ln -s first sub/second", "sub/second",
       fs::file_type::symlink, "d/new.txt"},
      {"a FIFO with a reader", "mkfifo pipe", "pipe", fs::file_type::fifo, "got.txt", "{ cat pipe >got.txt & } && "},
      {"/dev/null", "", "/dev/null", fs::file_type::character, nullptr},
      {"-", "", "-", fs::file_type::not_found, ""},
  };
  for (const Writer& writer : kWriters) {
    ASSERT_EQ(kelvanor(writer.reference, kFixedClock).exit_code, 0);
    const std::string expected = read_file("ref.txt");
    ASSERT_FALSE(expected.empty());
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(writer.command) + ": " + c.what);
      const Result r = kelvanor_free("rm -rf w && mkdir -p w/d w/sub && cd w && " + std::string(c.setup) +
                                     (*c.setup ? " && " : "") + c.reader + kFixedClock + kBinary + " --dir .. " +
                                     with_name(writer.command, c.name) + "; status=$?; wait; exit $status");
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.err, "");
      const fs::path name = c.name[0] == '/' ? fs::path(c.name) : fs::path("w") / c.name;
      EXPECT_EQ(fs::symlink_status(name).type(), c.after);
      if (!c.written) continue;
      EXPECT_EQ(*c.written ? read_file("w/" + std::string(c.written)) : r.out, expected);
      // No temporary file is left beside the name or its target.
      for (const char* dir : {"w", "w/d", "w/sub"})
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
          EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
  }
}

// A Unix socket is written through a connection to whoever listens there.
TEST_F(OutputTest, ASocketIsWrittenThroughAConnection) {
  add_sound_inventory();
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.command);
    ASSERT_EQ(kelvanor(writer.reference, kFixedClock).exit_code, 0);
    fs::remove("sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "sock");
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // The report is far smaller than the socket's buffer: the run ends before the
    // connection is taken.
    const Result r = kelvanor(with_name(writer.command, "sock"), kFixedClock);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const int connection = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
    ::close(connection);
    ::close(listener);
    EXPECT_EQ(got, read_file("ref.txt"));
    EXPECT_EQ(fs::status("sock").type(), fs::file_type::socket);
  }
}

// However the name is given, the program's own files are never written.
TEST_F(OutputTest, NoWayOfNamingReachesTheProgramsOwnFiles) {
  add_sound_inventory();
  data::close_all_files();
  { std::ofstream("ERROR.LOG") << "an earlier failure\r\n"; }
  fs::create_symlink("SWREG010.DAT", "packages.txt");
  fs::create_symlink("ERROR.LOG", "log.txt");
  const std::string before = read_file("ERROR.LOG") + read_file("SWREG010.DAT");
  for (const Writer& writer : kWriters) {
    for (const char* name : {"packages.txt", "log.txt", "- >>ERROR.LOG", "- >>SWREG010.DAT-journal"}) {
      const std::string command = with_name(writer.command, name);
      SCOPED_TRACE(command);
      const Result r = kelvanor(command);
      EXPECT_EQ(r.exit_code, 2);
      EXPECT_NE(r.err.find("one of the program's own files"), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(read_file("ERROR.LOG") + read_file("SWREG010.DAT"), before);
  EXPECT_TRUE(fs::is_symlink("packages.txt"));
  // A link to the -shm that SQLite makes beside a data file only as the command
  // opens it.
  fs::create_symlink("SWCAT010.DAT-shm", "index.txt");
  for (const Writer& writer : kWriters) {
    const std::string command = with_name(writer.command, "index.txt");
    SCOPED_TRACE(command);
    for (const char* side : {"SWCAT010.DAT-shm", "SWCAT010.DAT-wal"}) fs::remove(side);
    const Result r = kelvanor(command);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("one of the program's own files"), std::string::npos) << r.err;
  }
}

// A file written anew keeps who may read it: a private file stays private.
TEST_F(OutputTest, AFileWrittenAnewKeepsItsPermissions) {
  add_sound_inventory();
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.command);
    { std::ofstream("private.txt") << "old\n"; }
    fs::permissions("private.txt", fs::perms::owner_read | fs::perms::owner_write);
    const Result r = kelvanor(with_name(writer.command, "private.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(read_file("private.txt"), "old\n");
    EXPECT_EQ(fs::status("private.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
}

// An empty name (a variable that was never set) is bad usage, told as such.
TEST_F(OutputTest, AnEmptyNameIsBadUsage) {
  add_sound_inventory();
  for (const Writer& writer : kWriters) {
    const std::string command = with_name(writer.command, "''");
    SCOPED_TRACE(command);
    const Result r = kelvanor(command);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "kelvanor: the file name is empty\n");
  }
}

}  // namespace
}  // namespace kel::cli::testing
