#include "data/globals.h"

#include <gtest/gtest.h>

#include <string>

namespace kel::data {
namespace {

TEST(Setmemmsg, TheMessageFollowsTheActionCode) {
  struct Case {
    int16_t action;
    const char* message;  // nullptr: the message is left as it was
  };
  const Case kCases[] = {
      {1, "Record will be Added"},
      {2, "Record will be Changed"},
      {3, ""},
      {4, ""},
      {5, "Press <Enter> to Continue"},
      {0, nullptr},
      {6, nullptr},
      {-1, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.action);
    MESSAGE_TEXT = "Creates Duplicate Entry";
    ACTION_CODE = c.action;
    SETMEMMSG();
    EXPECT_EQ(MESSAGE_TEXT.trimmed(), c.message ? c.message : "Creates Duplicate Entry");
    EXPECT_EQ(ACTION_CODE, c.action);
  }
  reset_globals();
}

}  // namespace
}  // namespace kel::data
