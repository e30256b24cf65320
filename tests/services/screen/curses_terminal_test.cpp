// The real terminal on a pseudo-terminal: the test plays the terminal at the other
// end, answering (or not) the start-up queries and typing keys.
#include "services/screen/curses_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "services/screen/keys.h"
#include "support/wait_until.h"

namespace kel::screen {
namespace {

using namespace std::chrono_literals;

class PtyTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kCols;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    drain_ = std::thread([this] {
      char buffer[65536];
      pollfd fd{master_, POLLIN, 0};
      while (!done_) {
        if (poll(&fd, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        output_.append(buffer, size_t(n));
      }
    });
    terminal_ = make_curses_terminal(slave_, slave_);
  }
  void TearDown() override {
    terminal_.reset();
    stop_real_terminal();
    done_ = true;
    drain_.join();
    close(slave_);
    close(master_);
  }

  // Bytes the terminal sends to the program.
  void send(std::string_view bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // The program waiting for its next key while the test types.
  std::future<int> next_key() {
    return std::async(std::launch::async, [this] { return terminal_->read_key(); });
  }

  // What the program has sent once `text` is among it (or once that is overdue).
  std::string output_with(std::string_view text) {
    test_support::wait_until([&] {
      std::lock_guard lock(mutex_);
      return output_.find(text) != std::string::npos;
    });
    std::lock_guard lock(mutex_);
    return output_;
  }

  std::unique_ptr<Terminal> terminal_;

 private:
  int master_ = -1, slave_ = -1;
  std::thread drain_;
  bool volatile done_ = false;
  std::mutex mutex_;
  std::string output_;
};

// A slow line may cut the answer to the device attributes query anywhere, with
// more than the Esc timeout between the pieces: still no key comes of it.
TEST_F(PtyTerminalTest, AnAnswerInPiecesGivesNoKeys) {
  auto key = next_key();
  send("\033[?64;1;2;6");
  std::this_thread::sleep_for(150ms);
  send(";9;15;16;17;18;21;22;28c");
  send("x");
  EXPECT_EQ(key.get(), 'x');
}

TEST_F(PtyTerminalTest, AnEscBeforeTheAnswerWaitsForIt) {
  auto key = next_key();
  send("\033");
  std::this_thread::sleep_for(100ms);
  send("\033[?1;2c");
  EXPECT_EQ(key.get(), key::Esc);
  key = next_key();
  send("y");
  EXPECT_EQ(key.get(), 'y');
}

// A terminal that never answers holds a lone Esc only until the answer is overdue.
TEST_F(PtyTerminalTest, WithoutAnAnswerEscStillComes) {
  auto key = next_key();
  send("\033");
  EXPECT_EQ(key.get(), key::Esc);
}

// The PC colours come from the terminal's own palette, which stays as the user set it.
TEST_F(PtyTerminalTest, ThePaletteIsUsedAndNeverRedefined) {
  Grid g;
  g.at(1, 1) = {'K', 0x7F};
  terminal_->present(g);
  const std::string sent = output_with("K");
  EXPECT_NE(sent.find("\033[97m\033[47mK"), std::string::npos);
  EXPECT_EQ(sent.find("\033]"), std::string::npos) << "an operating system command was sent";
}

}  // namespace
}  // namespace kel::screen
