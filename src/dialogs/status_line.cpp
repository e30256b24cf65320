/*
 * Keeps the status window and its 80-character text as separate file-wide state, so text set while
 * the window is closed is kept and appears at the next open.
 */
#include "dialogs/status_line.h"

#include <optional>

#include "services/fixed_string.h"
#include "services/screen/window.h"

namespace kel::dialogs {
namespace {

std::optional<screen::Window> g_status_window;
Str<80> g_status_text;

void show_status() {
  if (g_status_window) g_status_window->show(1, 1, g_status_text.view());
}

}  // namespace

void open_status_screen() {
  // A second open closes the first window, so row 25 is restored before being covered again.
  g_status_window.reset();
  g_status_window.emplace(25, 1, 1, 80, 0x70, true);
  show_status();
}

void close_status_screen() { g_status_window.reset(); }

bool status_screen_open() { return g_status_window.has_value(); }

void set_status_text(std::string_view text) {
  g_status_text = text;
  show_status();
}

std::string_view status_text() { return g_status_text.view(); }

void reset_status_line() {
  g_status_window.reset();
  g_status_text.clear();
}

}  // namespace kel::dialogs
