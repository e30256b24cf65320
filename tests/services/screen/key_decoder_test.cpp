#include "services/screen/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "services/screen/keys.h"

namespace kel::screen {
namespace {

using namespace std::string_view_literals;

// A step of a timing case: bytes in one read, or the silence that ends a lone Esc.
constexpr std::string_view kPause = "<pause>";

// Feeds the reads in order; a pause expires what waits. The user stops typing at
// the end, so a final silence follows.
std::vector<int> decode(const std::vector<std::string_view>& steps,
                        KeyboardProfile profile = KeyboardProfile::Standard) {
  KeyDecoder decoder(profile);
  std::vector<int> keys;
  auto drain = [&] {
    while (int k = decoder.next()) keys.push_back(k);
  };
  for (std::string_view step : steps) {
    if (step == kPause) {
      decoder.expire();
    } else {
      decoder.feed(step);
    }
    drain();
  }
  decoder.expire();
  drain();
  return keys;
}

struct SequenceCase {
  std::string_view bytes;
  std::vector<int> keys;
};

const SequenceCase kSequenceCases[] = {
    // Characters and control bytes.
    {"a", {'a'}},
    {"~", {'~'}},
    {" ", {' '}},
    {"\r", {key::Enter}},
    {"\n", {key::CtrlEnter}},
    {"\t", {key::Tab}},
    {"\x7f", {key::Backspace}},
    {"\x08", {key::Backspace}},
    {"\x13", {key::ctrl('s')}},
    {"\x11", {key::ctrl('q')}},
    {"\x0c", {588}},
    {"\x0e", {key::ctrl('n')}},
    {"\x01", {key::ctrl('a')}},
    {"\x18", {key::CtrlEsc}},
    {"\0"sv, {}},
    // Cursor keys, both cursor modes.
    {"\033[A", {key::Up}},
    {"\033[B", {key::Down}},
    {"\033[C", {key::Right}},
    {"\033[D", {key::Left}},
    {"\033OA", {key::Up}},
    {"\033OB", {key::Down}},
    {"\033OC", {key::Right}},
    {"\033OD", {key::Left}},
    {"\033[1;2A", {key::Up}},  // Shift is no part of a cursor key
    {"\033[1;5A", {}},         // Ctrl-Up: no key of the program
    // Home and End in all their forms.
    {"\033[H", {key::Home}},
    {"\033[F", {key::End}},
    {"\033OH", {key::Home}},
    {"\033OF", {key::End}},
    {"\033[1~", {key::Home}},
    {"\033[4~", {key::End}},
    {"\033[7~", {key::Home}},
    {"\033[8~", {key::End}},
    // Editing and paging keys.
    {"\033[2~", {key::Ins}},
    {"\033[3~", {key::Del}},
    {"\033[5~", {key::PgUp}},
    {"\033[6~", {key::PgDn}},
    {"\033[5;5~", {key::CtrlPgUp}},
    {"\033[6;5~", {key::CtrlPgDn}},
    {"\033[5^", {key::CtrlPgUp}},
    {"\033[6^", {key::CtrlPgDn}},
    {"\033[1;5H", {key::CtrlPgUp}},  // the alternates: Ctrl-Home, Ctrl-End
    {"\033[1;5F", {key::CtrlPgDn}},
    {"\033[7^", {key::CtrlPgUp}},
    {"\033[Z", {key::ShiftTab}},
    // Function keys.
    {"\033OP", {key::f(1)}},
    {"\033OQ", {key::f(2)}},
    {"\033OR", {key::f(3)}},
    {"\033OS", {key::f(4)}},
    {"\033[P", {key::f(1)}},
    {"\033[13~", {key::f(3)}},
    {"\033[11~", {key::f(1)}},
    {"\033[12~", {key::f(2)}},
    {"\033[15~", {key::f(5)}},
    {"\033[17~", {key::f(6)}},
    {"\033[21~", {key::f(10)}},
    {"\033[24~", {key::f(12)}},
    {"\033[[A", {key::f(1)}},
    {"\033[[B", {key::f(2)}},
    {"\033[[E", {key::f(5)}},
    {"\033[1;5P", {}},  // Ctrl-F1
    // Application keypad.
    {"\033Om", {key::KeypadMinus}},
    {"\033Ok", {key::KeypadPlus}},
    {"\033Ol", {key::KeypadPlus}},
    {"\033OM", {key::Enter}},
    {"\033Oq", {'1'}},
    // Alt as an Esc prefix, and the F1 / F2 fallbacks.
    {"\033a", {key::alt('a')}},
    {"\033Q", {1105}},
    {"\0331", {key::f(1)}},
    {"\0332", {key::f(2)}},
    {"\033\r", {key::Esc, key::Enter}},
    // xterm modifyOtherKeys.
    {"\033[27;5;13~", {key::CtrlEnter}},
    {"\033[27;5;27~", {key::CtrlEsc}},
    {"\033[27;5;108~", {588}},
    {"\033[27;6;108~", {588}},
    {"\033[27;3;113~", {1105}},
    {"\033[27;2;9~", {key::ShiftTab}},
    {"\033[27;69;13~", {key::CtrlEnter}},   // with Caps Lock
    {"\033[27;133;13~", {key::CtrlEnter}},  // with Num Lock
    {"\033[27;2;65~", {'A'}},
    // CSI u (kitty, tmux extended keys).
    {"\033[13;5u", {key::CtrlEnter}},
    {"\033[27;5u", {key::CtrlEsc}},
    {"\033[27u", {key::Esc}},
    {"\033[108;5u", {588}},
    {"\033[113;3u", {1105}},
    {"\033[9;2u", {key::ShiftTab}},
    {"\033[97;69u", {key::ctrl('a')}},
    {"\033[13;129u", {key::Enter}},  // Num Lock alone is no modifier
    {"\033[120;5u", {key::CtrlEsc}},   // the fallbacks mean the same when reported
    {"\033[106;5u", {key::CtrlEnter}},
    {"\033[49;3u", {key::f(1)}},
    {"\033[13;7u", {}},  // Ctrl-Alt-Enter
    {"\033[233u", {130}},
    // UTF-8 text: characters of the PC code page give their code, others nothing.
    {"\xc3\xa9", {130}},
    {"\xc3\xbc", {129}},
    {"\xc2\xa3", {156}},
    {"\xe2\x94\x80", {196}},
    {"\xe2\x82\xac", {}},
    {"\xc3x", {'x'}},  // a broken character is dropped, the next byte kept
    // Several keys in one read.
    {"\033[A\033[Bx", {key::Up, key::Down, 'x'}},
    // Unknown sequences and replies are swallowed whole, not leaked as Alt-[ and letters.
    {"\033[99~", {}},
    {"\033[1;2Xa", {'a'}},
    {"\033[?62;22c", {}},
    {"\033[?1u", {}},
    {"\033Oz", {}},
    {"\033[1\r", {key::Enter}},
};

TEST(KeyDecoderTest, SequencesGiveTheirKeys) {
  for (const SequenceCase& c : kSequenceCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode({c.bytes}), c.keys);
  }
}

struct TimingCase {
  const char* name;
  std::vector<std::string_view> steps;
  std::vector<int> keys;
};

const TimingCase kTimingCases[] = {
    {"lone Esc", {"\033", kPause}, {key::Esc}},
    {"Esc and letter in one read", {"\033x"}, {key::alt('x')}},
    {"Esc and letter in quick reads", {"\033", "x"}, {key::alt('x')}},
    {"Esc, pause, letter", {"\033", kPause, "x"}, {key::Esc, 'x'}},
    {"Esc Esc", {"\033\033", kPause}, {key::Esc, key::Esc}},
    {"CSI split across reads", {"\033[5", ";5~"}, {key::CtrlPgUp}},
    {"CSI split after Esc", {"\033", "[A"}, {key::Up}},
    {"SS3 split after O", {"\033O", "P"}, {key::f(1)}},
    {"Esc O then silence is Alt-O", {"\033O", kPause}, {key::alt('o')}},
    {"cut-off CSI is dropped", {"\033[1;5", kPause, "x"}, {'x'}},
    {"UTF-8 split across reads", {"\xc3", "\xa9"}, {130}},
    {"Esc and a key after Esc", {"\033", kPause, "\033[B"}, {key::Esc, key::Down}},
};

TEST(KeyDecoderTest, EscTimingAndSplitReads) {
  for (const TimingCase& c : kTimingCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.steps), c.keys);
  }
}

TEST(KeyDecoderTest, LoneEscWaitsUntilSilence) {
  KeyDecoder decoder;
  decoder.feed("\033");
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.next(), 0);
  decoder.expire();
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decoder.next(), key::Esc);
}

TEST(KeyDecoderTest, LinuxConsoleKeypad) {
  const SequenceCase cases[] = {
      {"\033OS", {key::KeypadMinus}},
      {"\033Ol", {key::KeypadPlus}},
      {"\033Om", {key::KeypadMinus}},
      {"\033OP", {}},  // Num Lock
      {"\033[[D", {key::f(4)}},
      {"\033[1~", {key::Home}},
  };
  ASSERT_EQ(keyboard_profile("linux"), KeyboardProfile::LinuxConsole);
  ASSERT_EQ(keyboard_profile("xterm-256color"), KeyboardProfile::Standard);
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode({c.bytes}, KeyboardProfile::LinuxConsole), c.keys);
  }
}

// The answers of real terminals to the start-up queries (kitty keyboard protocol,
// then primary device attributes), exactly as they send them. xterm's is longer
// than any key: it was once cut short and its last bytes taken for keys ("8", "c").
struct ReplyCase {
  const char* terminal;
  std::string_view reply;
  bool kitty;
};
const ReplyCase kReplyCases[] = {
    {"XTerm 379", "\033[?64;1;2;6;9;15;16;17;18;21;22;28c", false},
    {"XTerm with sixel and ReGIS", "\033[?64;1;2;3;4;6;9;15;16;17;18;21;22;28;29c", false},
    {"VTE", "\033[?65;1;9c", false},
    {"kitty", "\033[?0u\033[?62;c", true},
    {"tmux 3.3a", "\033[?1;2c", false},
    {"Linux console", "\033[?6c", false},
};

TEST(KeyDecoderTest, StartUpAnswersAreConsumedWhole) {
  for (const ReplyCase& c : kReplyCases) {
    SCOPED_TRACE(c.terminal);
    const std::string typed = std::string(c.reply) + "x";
    for (size_t piece : {typed.size(), size_t(1), size_t(5)}) {
      SCOPED_TRACE("in reads of " + std::to_string(piece) + " bytes");
      KeyDecoder decoder;
      decoder.expect_reply();
      std::vector<int> keys;
      for (size_t at = 0; at < typed.size(); at += piece) {
        decoder.feed(std::string_view(typed).substr(at, piece));
        while (int k = decoder.next()) keys.push_back(k);
      }
      EXPECT_EQ(keys, std::vector<int>{'x'});
      EXPECT_FALSE(decoder.awaiting_reply());
      EXPECT_FALSE(decoder.pending());
      EXPECT_EQ(decoder.take_kitty_reply(), c.kitty);
    }
  }
}

TEST(KeyDecoderTest, AnOverlongSequenceIsSkippedToItsEnd) {
  const std::string params(100, '1');
  EXPECT_EQ(decode({"\033[?" + params + ";2c" + "x"}), std::vector<int>{'x'});
  EXPECT_EQ(decode({"\033[" + params.substr(0, 40), params, "~", "\033[A"}), std::vector<int>{key::Up});
  EXPECT_EQ(decode({"\033O" + params + "P", "y"}), std::vector<int>{'y'});
  // A byte that cannot belong to the sequence ends the skipping and counts.
  EXPECT_EQ(decode({"\033[" + params, "\r"}), std::vector<int>{key::Enter});
}

TEST(KeyDecoderTest, KittyQueryAnswerIsNoticed) {
  KeyDecoder decoder;
  decoder.feed("\033[?62;22c");
  EXPECT_FALSE(decoder.take_kitty_reply());
  decoder.feed("\033[?0u");
  EXPECT_TRUE(decoder.take_kitty_reply());
  EXPECT_FALSE(decoder.take_kitty_reply());
  EXPECT_EQ(decoder.next(), 0);
}

}  // namespace
}  // namespace kel::screen
