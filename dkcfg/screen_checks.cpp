// Per-screen checks: file specifications, the lines per page and the alarm time.
#include "dkcfg/screen_checks.h"

#include <cstring>
#include <string>

#include "dkcfg/dkcfg.h"
#include "dkcfg/filespec.h"
#include "dkcfg/messages.h"
#include "dkcfg/time_text.h"
#include "screen/key_codes.h"
#include "screen/video.h"

namespace dkcfg {

namespace {

using namespace screen::key;

// check_filespec on a field of the work block, which keeps the normalised text.
bool block_filespec(Dkcfg& d, uint16_t at) {
  char filespec[kTextField + 1] = {};
  std::memcpy(filespec, text_at(d.work(), at), kTextField);
  std::string dir, name;
  int valid = check_filespec(d.machine, filespec, dir, name);
  std::memcpy(text_at(d.work(), at), filespec, std::strlen(filespec) + 1);
  return valid;
}

bool reminder_files(Dkcfg& d) {
  std::string copy(text_at(d.work(), field::kReminderFile),
                   strnlen(text_at(d.work(), field::kReminderFile), kTextField));
  copy += ".dat";
  std::string dir, name;
  return check_filespec(d.machine, copy.data(), dir, name);
}

bool lines_per_page(const char* text) {
  if (text[0] == ' ' && text[1] == ' ' && text[2] == ' ') return false;
  if (text[0] != ' ' && text[2] != ' ' && text[1] == ' ') return false;
  int value = 0;
  return decimal_value(text, 3, value) && value >= 10;
}

bool fail(Dkcfg& d, const char* message, int row) {
  show_status(d, d.own[field::kAttrErrorMessages], message);
  beep(d);
  screen::set_cursor(d.screen, row, 1);
  return false;
}

}  // namespace

bool check_screen(Dkcfg& d, FormId screen, int key) {
  bool leaving_forward = key == kPgDn || key == kF10;
  bool leaving = leaving_forward || key == kPgUp;
  switch (screen) {
    case FormId::organizer_1:
      if (!leaving_forward) return true;
      if (!block_filespec(d, field::kHelpFile)) return fail(d, "Invalid help file specification", 13);
      if (!reminder_files(d)) return fail(d, "Invalid reminder files specification", 16);
      return true;
    case FormId::printer:
      if (!leaving) return true;
      if (!lines_per_page(d.fields.lines_per_page)) return fail(d, "The lines per page must be >=10 and <=999", 10);
      if (!block_filespec(d, field::kPrintoutFile)) return fail(d, "Invalid printout file specification", 7);
      return true;
    case FormId::tel:
      if (!leaving) return true;
      if (!check_time(d.fields.alarm_time, static_cast<char>(d.own[field::kTimeFormat])))
        return fail(d, "Invalid time specification", 16);
      return true;
    case FormId::general:
      if (!leaving_forward) return true;
      if (!block_filespec(d, field::kHelpFile)) return fail(d, "Invalid help file specification", 10);
      return true;
    default: return true;
  }
}

}  // namespace dkcfg
