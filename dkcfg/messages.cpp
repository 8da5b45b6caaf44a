// Status line, beeps, error reports and the failure exit.
#include "dkcfg/messages.h"

#include <string>

#include "dkcfg/dkcfg.h"
#include "pc/calls/dos_calls.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace dkcfg {

namespace {

constexpr int kStatusCells = 54;

struct ReportLines {
  int code;
  const char* first;
  const char* second;
};

constexpr ReportLines kReports[] = {
    {report::kDiskFull, "The diskette in drive %c is full.", "Please insert another disk and retry the command."},
    {report::kNotReady, "Disk drive %c is not ready.",
     "Please insert a diskette into the drive, close the door, and retry the command."},
    {report::kWriteProtected, "The diskette in drive %c is write protected.",
     "Please remove the write protect tab or change the diskette;  retry the command."},
    {report::kBadDiskette, "The diskette in drive %c is bad.", "Please insert another diskette and retry the command."},
    {report::kReadError, "An error occurred while trying to read from device %s.",
     "Please correct the condition and retry the command."},
    {report::kWriteError, "An error occurred while trying to write to device %s.",
     "Please correct the condition and retry the command."},
};

std::string formatted(const char* text, char drive, const char* name) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '%' && p[1] == 'c') {
      out += drive;
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      out += name;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

void show_status(Dkcfg& d, int attribute, const char* text) {
  screen::save_cells(d.screen, 25, 1, d.status_save.data(), kStatusCells * 2);
  screen::fill_window(d.screen, 25, 1, 25, kStatusCells, attribute);
  screen::put_text(d.screen, 25, 1, text);
}

void clear_status(Dkcfg& d) { screen::restore_cells(d.screen, 25, 1, d.status_save.data(), kStatusCells * 2); }

void beep(Dkcfg& d) {
  if (d.own[field::kSound]) screen::buzz(d.screen);
}

void beep_tone(Dkcfg& d, int frequency, int duration) {
  if (d.own[field::kSound]) screen::tone(d.screen, frequency, duration);
}

void show_error_screen(Dkcfg& d, int code, const char* name) {
  screen::Screen& s = d.screen;
  screen::save_cells(s, 1, 1, d.error_screen_save.data(), 4000);
  screen::hide_cursor(s);
  int row = 1, column = 1;
  screen::get_cursor(s, row, column);
  screen::set_cursor(s, 1, 1);
  screen::fill_window(s, 1, 1, 25, 80, d.own[field::kAttrBackground]);

  char drive = static_cast<char>('A' + pc::dos_get_drive(d.machine));
  bool about_drive = code >= report::kDiskFull && code <= report::kBadDiskette;
  if (about_drive && name[0] != 0 && name[1] == ':') drive = upper(name[0]);
  for (const ReportLines& r : kReports) {
    if (r.code != code) continue;
    int attribute = d.own[field::kAttrErrorMessages];
    screen::put_text_attr(s, 1, 1, attribute, formatted(r.first, drive, name).c_str());
    screen::put_text_attr(s, 3, 1, attribute, formatted(r.second, drive, name).c_str());
  }
  screen::put_text_attr(s, 25, 1, d.own[field::kAttrFkeyLines], "Press any key to return.");
  beep(d);
  screen::read_key(s);

  screen::restore_cells(s, 1, 1, d.error_screen_save.data(), 4000);
  screen::set_cursor(s, row, column);
  screen::restore_cursor(s);
}

void fail_exit(Dkcfg& d, int code) {
  screen::fill_window(d.screen, 25, 1, 25, 80, d.saved_top_left_attribute);
  screen::set_border_colour(d.screen, 0);
  screen::set_cursor(d.screen, 24, 1);
  pc::dos_exit(d.machine, static_cast<uint8_t>(code));
}

void print_text(Dkcfg& d, int handle, std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  pc::dos_write(d.machine, static_cast<uint16_t>(handle), out.data(), static_cast<uint16_t>(out.size()));
}

}  // namespace dkcfg
