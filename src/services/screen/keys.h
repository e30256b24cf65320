// Key codes of the keyboard services. A printable character gives its own code.
#pragma once

namespace kel::key {

constexpr int Esc = 256;
constexpr int Enter = 257;
constexpr int Backspace = 258;
constexpr int Tab = 259;
constexpr int Home = 261;
constexpr int Up = 262;
constexpr int PgUp = 263;
constexpr int KeypadMinus = 264;
constexpr int Left = 265;
constexpr int Right = 266;
constexpr int KeypadPlus = 267;
constexpr int End = 268;
constexpr int Down = 269;
constexpr int PgDn = 270;
constexpr int Ins = 271;
constexpr int Del = 272;
constexpr int ShiftTab = 276;
constexpr int CtrlEsc = 279;
constexpr int CtrlEnter = 280;
constexpr int CtrlPgUp = 284;
constexpr int CtrlPgDn = 288;

// Ctrl-A .. Ctrl-Z: 577 .. 602 (Ctrl-L 588).
constexpr int ctrl(char letter) { return 576 + (letter | 0x20) - 'a' + 1; }
// Alt-A .. Alt-Z: 1089 .. 1114 (Alt-Q 1105).
constexpr int alt(char letter) { return 1088 + (letter | 0x20) - 'a' + 1; }
// F1 .. F12: 2049 .. 2060 (F2 2050).
constexpr int f(int n) { return 2048 + n; }

constexpr bool printable(int code) { return code >= 32 && code <= 254; }

}  // namespace kel::key
