// The first start in an empty directory under faults, in a real terminal: killed
// at a random moment, or started twice at the same instant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "e2e/tmux_session.h"
#include "support/scratch_dir.h"

namespace kel::e2e {
namespace {

TEST(FirstStart, KilledAtAnyMomentTheNextStartReachesTheMenu) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  std::mt19937 rng(7);
  for (int round = 0; round < 8; ++round) {
    const int delay_ms = int(rng() % 80);
    SCOPED_TRACE("killed after " + std::to_string(delay_ms) + " ms");
    // The first copy reads the terminal as the foreground would; after the kill the
    // terminal is made sane again for the second.
    TmuxSession s("'" KELVANOR_BINARY "' </dev/tty & p=$!; sleep 0." + std::string(delay_ms < 10 ? "0" : "") +
                  std::to_string(delay_ms) + "; kill -9 $p; wait $p; stty sane; exec '" KELVANOR_BINARY "'");
    ASSERT_TRUE(s.wait_for("Maintain Data Base")) << s.screen()[9];
  }
}

TEST(FirstStart, TwoCopiesStartedTogetherBothReachTheMenu) {
  if (!TmuxSession::available()) GTEST_SKIP() << "no tmux";
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const test_support::ScratchDir dir(test_support::ScratchDir::kApart);  // the two sessions share it
    const std::string program = "cd '" + dir.path().string() + "' && while [ ! -e go ]; do sleep 0.01; done; exec '" +
                                KELVANOR_BINARY + "'";
    TmuxSession first(program), second(program);
    std::ofstream(dir.path() / "go");
    EXPECT_TRUE(first.wait_for("Maintain Data Base")) << first.screen()[9];
    EXPECT_TRUE(second.wait_for("Maintain Data Base")) << second.screen()[9];
  }
}

}  // namespace
}  // namespace kel::e2e
