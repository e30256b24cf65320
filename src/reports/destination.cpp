#include "reports/destination.h"

#include <string>

#include "data/globals.h"
#include "reports/own_files.h"
#include "reports/popup.h"
#include "reports/destination_sink.h"
#include "services/fixed_string.h"
#include "services/screen/fields.h"
#include "services/screen/form_cycle.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::reports {

using data::ACTION_CODE;
using data::MESSAGE_TEXT;
using data::REPORT_DEVICE;

namespace {

constexpr screen::Attr kBoxColour = 0x3F;      // box and title: bright white on cyan
constexpr screen::Attr kLabelColour = 0x38;    // labels and menu items: dark grey on cyan
constexpr screen::Attr kMessageColour = 0x3E;  // yellow on cyan
constexpr screen::Attr kBarColour = 0x70;      // the selected item: black on grey
constexpr int kBeginColour = 0xBF;             // blinking bright white on cyan
constexpr int kRows = 8, kCols = 47;           // inside the shadow

enum Field { kInvisible = 1, kDisposition, kDevice, kFileName, kBegin };

constexpr int kDeviceCols[] = {26, 31, 36, 41};

struct Locals {
  Str<7> disposition;
  Str<4> device;
  Str<80> file_name;
};

screen::ScreenDef destination_screen(Locals& v) {
  screen::ScreenDef def{9, 17, kRows + 1, kCols + 1, kLabelColour, true, {}, {}};
  def.items = popup_frame(kRows, kCols, kBoxColour);
  def.items.push_back(screen::Text{2, 4, center(data::REPORT_TITLE.view(), 41), kBoxColour});
  def.items.push_back(screen::Text{4, 4, "Disposition:"});
  def.items.push_back(screen::Text{5, 4, "Device/Name:"});

  screen::FieldDef invisible;
  invisible.kind = screen::FieldKind::Hot;
  invisible.invisible = true;

  screen::FieldDef disposition;
  disposition.kind = screen::FieldKind::Menu;
  disposition.row = 4;
  disposition.col = 17;
  disposition.var = screen::var(v.disposition);
  disposition.entries = {{4, 26, "Printer"}, {4, 34, "Screen"}, {4, 41, "Disk"}};
  disposition.entry_attr = kLabelColour;
  disposition.bar_attr = kBarColour;

  screen::FieldDef device = disposition;
  device.row = 5;
  device.var = screen::var(v.device);
  device.entries.clear();
  for (int col : kDeviceCols) device.entries.push_back({5, col, "    "});

  screen::FieldDef file_name;
  file_name.kind = screen::FieldKind::Entry;
  file_name.row = 5;
  file_name.col = 17;
  file_name.picture = screen::Picture::string(28);
  file_name.var = screen::var(v.file_name);
  file_name.attr = kLabelColour;
  file_name.edit_attr = kBarColour;

  screen::FieldDef begin;
  begin.kind = screen::FieldKind::Pause;
  begin.row = 7;
  begin.col = 14;
  begin.prompt = "Press <Enter> to begin";
  begin.prompt_attr = kBeginColour;

  def.fields = {invisible, disposition, device, file_name, begin};
  return def;
}

// Blank device items have no bar: there is nothing to pick.
void set_device_items(screen::Screen& s, bool printer) {
  screen::FieldDef& device = s.def(kDevice);
  for (size_t i = 0; i < device.entries.size(); ++i)
    device.entries[i].text = printer ? "LPT" + std::to_string(i + 1) : "    ";
  device.bar_attr = printer ? kBarColour : kLabelColour;
  s.display(kDevice);
}

// A menu field shows the entry under its bar; the screen's "CON" is no entry, so it
// is written in the field's place.
void show_device(screen::Screen& s, std::string_view text) {
  const screen::FieldDef& device = s.def(kDevice);
  s.window().show(device.row, device.col, pad(text, 4), device.attr);
}

// Only the field of the chosen disposition takes the cursor: the port menu for a
// printer, the name for a disk. The other one becomes a hot field, which hands a user
// backing up with Esc on to the field before it, so a name left over a printer port
// (or a port under a disk name) can never become the destination.
void offer_fields_of(screen::Screen& s, std::string_view disposition) {
  s.def(kDevice).kind = disposition == "Printer" ? screen::FieldKind::Menu : screen::FieldKind::Hot;
  s.def(kFileName).kind = disposition == "Disk" ? screen::FieldKind::Entry : screen::FieldKind::Hot;
}

bool ends_with_dat(std::string_view name) { return upper(rtrim(name)).ends_with(".DAT"); }

// Whether the name, as REPORT_DEVICE would hold it, leads to one of the program's
// own files.
bool names_data_file(std::string_view typed) {
  decltype(REPORT_DEVICE) held;
  held = typed;
  return names_own_file(destination_name(held.view()));
}

}  // namespace

void GETDEVICE_(uint8_t& screen_flag) {
  Locals v;  // the device and file-name fields start blank
  screen::Screen s(destination_screen(v));
  uncover_corners(s.window(), kRows, kCols);
  v.device.clear();
  set_device_items(s, false);

  for (;;) {
    s.window().show(6, 16, center(MESSAGE_TEXT.view(), 30), kMessageColour);
    const screen::Cycle cycle = screen::accept_cycle(s, {key::Tab});
    MESSAGE_TEXT.clear();  // a message is shown once
    int key = screen::keycode();
    if (cycle == screen::Cycle::CtrlEsc) return;
    if (cycle == screen::Cycle::Completing) continue;
    if (key == key::Tab) s.update(s.field());  // Tab takes the text shown into the variable
    switch (s.field()) {
      case kInvisible:
        if (key == key::Esc) return;
        break;
      case kDisposition: {
        std::string_view chosen = v.disposition.trimmed();
        if (chosen == "Printer") {
          v.device.clear();
          screen_flag = 0;
          v.file_name.clear();
          s.display(kFileName);
          set_device_items(s, true);
          offer_fields_of(s, chosen);
          s.select(kDevice);
        } else if (chosen == "Screen") {
          v.device.clear();
          set_device_items(s, false);
          v.file_name.clear();
          s.display(kFileName);
          screen_flag = 1;
          v.device = "CON";
          show_device(s, "CON");
          REPORT_DEVICE = "CON";
          offer_fields_of(s, chosen);
          s.select(kBegin);
        } else if (chosen == "Disk") {
          v.device.clear();
          set_device_items(s, false);
          screen_flag = 0;
          offer_fields_of(s, chosen);
          s.select(kFileName);
        }
        break;
      }
      case kDevice:
        if (s.def(kDevice).kind == screen::FieldKind::Hot) {  // backed into from the name
          s.select(kDisposition);
          break;
        }
        if (v.device.blank()) {
          v.device = "LPT1";
          s.display(kDevice);
        }
        REPORT_DEVICE = v.device.view();
        s.select(kBegin);
        break;
      case kFileName:
        if (s.def(kFileName).kind == screen::FieldKind::Hot) {  // backed into from the pause
          s.select(v.disposition.trimmed() == "Printer" ? kDevice : kDisposition);
          break;
        }
        if (ends_with_dat(v.file_name.view())) {
          MESSAGE_TEXT = "Cannot end with \".DAT\"";
          screen::beep();
          s.select(kFileName);
        } else if (names_data_file(v.file_name.view())) {
          MESSAGE_TEXT = "Cannot overwrite a data file";
          screen::beep();
          s.select(kFileName);
        } else {
          REPORT_DEVICE = v.file_name.view();
          s.select(kBegin);
        }
        break;
      case kBegin:
        // A completion started by Ctrl-Enter finishes the pause with no key code.
        if (key == key::Enter || key == key::CtrlEnter || key == 0) {
          ACTION_CODE = 0;
          return;
        }
        s.select(kBegin);
        screen::beep();
        break;
      default:
        break;
    }
  }
}

}  // namespace kel::reports
