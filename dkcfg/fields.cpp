// load_fields and store_fields: each setting of the block as the text its field shows, and back.
#include "dkcfg/fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dkcfg/dkcfg.h"
#include "dkcfg/filespec.h"
#include "dkcfg/time_text.h"
#include "screen/dkcfg_services.h"

namespace dkcfg {

const std::array<EditedAttribute, kEditedAttributes> kEditedAttributeRows = {{
    {"Titles................:", field::kAttrTitles, 6, 6},
    {"Prompts...............:", field::kAttrPrompts, 8, 7},
    {"Input fields..........:", field::kAttrInputFields, 10, 8},
    {"Status fields.........:", field::kAttrStatusFields, 12, 9},
    {"F key lines...........:", field::kAttrFkeyLines, 14, 10},
    {"Error messages........:", field::kAttrErrorMessages, 16, 11},
    {"Help messages.........:", field::kAttrHelpMessages, 18, 12},
    {"Background............:", field::kAttrBackground, 20, 13},
    {"Calendar days.........:", field::kAttrCalendarDays, 0, 14},
    {"Calendar matching day.:", field::kAttrCalendarMatchingDay, 0, 15},
    {"Calendar titles.......:", field::kAttrCalendarTitles, 0, 16},
    {"Display date..........:", field::kAttrDisplayDate, 0, 17},
    {"Matching reminders....:", field::kAttrMatchingReminders, 0, 18},
    {"Prior reminders.......:", field::kAttrPriorReminders, 0, 19},
    {"Future reminders......:", field::kAttrFutureReminders, 0, 20},
    {"\"Reminders For\" msg...:", field::kAttrRemindersFor, 0, 21},
}};

namespace {

constexpr const char* kColourNames[] = {"None   ", "Blue   ", "Green  ", "Cyan   ",
                                        "Red    ", "Magenta", "Yellow ", "White  "};

int colour_number(char letter) {
  switch (letter | 0x20) {  // either case
    case 'n': return 0;
    case 'b': return 1;
    case 'g': return 2;
    case 'c': return 3;
    case 'r': return 4;
    case 'm': return 5;
    case 'y': return 6;
    default: return 7;
  }
}

bool yes(const char* text) { return (text[0] | 0x20) == 'y'; }

const char* yes_no(bool on) { return on ? "Yes" : "No "; }

// A zero-terminated text of at most `width` characters into a buffer of width + 1.
void copy_text(char* to, const char* from, std::size_t width) {
  std::size_t n = strnlen(from, width);
  std::memcpy(to, from, n);
  to[n] = 0;
}

// Right-aligned in `width` characters (the buffer has width + 1).
void put_number(char* to, int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
  copy_text(to, text, static_cast<std::size_t>(width));
}

void store_number(ConfigBlock& b, uint16_t at, const char* text, int width) {
  int value = 0;
  if (decimal_value(text, width, value)) set16(b, at, value);
}

void store_letter(ConfigBlock& b, uint16_t at, char letter) {
  b[at] = static_cast<uint8_t>(letter);
  b[at + 1] = 0;
}

void load_help_file(Dkcfg& d, FieldBuffers& f) {
  char* help = text_at(d.work(), field::kHelpFile);
  char filespec[kTextField + 1] = {};
  copy_text(filespec, help, kTextField);
  std::string dir, name;
  int valid = check_filespec(d.machine, filespec, dir, name);
  std::memcpy(help, filespec, std::strlen(filespec) + 1);  // the block keeps the normalised text
  bool has_drive = filespec[0] != 0 && filespec[1] == ':';
  std::string path = has_drive ? dir : dir.substr(std::min<std::size_t>(2, dir.size()));
  copy_text(f.help_path, path.c_str(), sizeof f.help_path - 1);
  if (valid && has_drive) name.erase(0, 2);
  copy_text(f.help_name, valid ? name.c_str() : "", sizeof f.help_name - 1);
}

void store_help_file(ConfigBlock& b, FieldBuffers& f) {
  std::string help = f.help_path;
  help.erase(help.find_last_not_of(' ') + 1);
  if (!help.empty() && help.back() != ':' && help.back() != '\\') help += '\\';
  help += f.help_name;
  copy_text(text_at(b, field::kHelpFile), help.c_str(), kTextField - 1);
}

}  // namespace

void split_attribute(int attribute, char* foreground, char* background, char* intensified, char* blinking) {
  std::strcpy(foreground, kColourNames[attribute & 0x07]);
  std::strcpy(background, kColourNames[(attribute >> 4) & 0x07]);
  std::strcpy(intensified, yes_no(attribute & 0x08));
  std::strcpy(blinking, yes_no(attribute & 0x80));
}

int compose_attribute(const char* foreground, const char* background, const char* intensified, const char* blinking) {
  int attribute = colour_number(foreground[0]) | colour_number(background[0]) << 4;
  if (yes(intensified)) attribute |= 0x08;
  if (yes(blinking)) attribute |= 0x80;
  return attribute;
}

void load_fields(Dkcfg& d) {
  for (auto& form : d.forms.items) apply_own_colours(form, d.own);

  ConfigBlock& b = d.work();
  FieldBuffers& f = d.fields;
  for (int i = 0; i < kEditedAttributes; ++i) {
    ColourFields& c = f.colours[i];
    split_attribute(b[kEditedAttributeRows[i].offset], c.foreground, c.background, c.intensified, c.blinking);
  }
  put_number(f.lines_per_page, get16(b, field::kLinesPerPage), 3);
  std::strcpy(f.compressed, yes_no(b[field::kCompressedPrint] == 'Y'));
  std::strcpy(f.double_print, yes_no(b[field::kDoublePrint] == 'Y'));
  std::strcpy(f.form_feed, yes_no(b[field::kFormFeed] == 'Y'));
  std::strcpy(f.auto_delete, yes_no(b[field::kAutoDelete] == 'Y'));
  std::strcpy(f.history, yes_no(b[field::kKeepHistory] == 'Y'));
  f.lines_per_inch[0] = static_cast<char>(b[field::kLinesPerInch]);
  f.lines_per_inch[1] = 0;
  copy_text(f.printout_file, text_at(b, field::kPrintoutFile), sizeof f.printout_file - 1);
  copy_text(f.reminder_file, text_at(b, field::kReminderFile), sizeof f.reminder_file - 1);

  constexpr const char* kViewModes[] = {"Today", "Day  ", "Week ", "Month", "All  "};
  int view = get16(b, field::kViewMode);
  std::strcpy(f.view_mode, kViewModes[view >= 1 && view <= 4 ? view : 0]);
  put_number(f.advance_notice, get16(b, field::kAdvanceNotice), 2);
  switch (b[field::kReminderType]) {
    case 'E': std::strcpy(f.reminder_type, "Daily     "); break;
    case 'W': std::strcpy(f.reminder_type, "Weekly    "); break;
    case 'M': std::strcpy(f.reminder_type, "Monthly   "); break;
    case 'Y': std::strcpy(f.reminder_type, "Yearly    "); break;
    default: std::strcpy(f.reminder_type, "Single day");
  }
  load_help_file(d, f);
  switch (b[field::kDateFormat]) {
    case 'D':
    case 'd': std::strcpy(f.date_format, "dd-mm-yy"); break;
    case 'Y':
    case 'y': std::strcpy(f.date_format, "yy-mm-dd"); break;
    default: std::strcpy(f.date_format, "mm-dd-yy");
  }
  std::strcpy(f.time_format, b[field::kTimeFormat] == '2' ? "24" : "12");
  std::strcpy(f.sound, yes_no(b[field::kSound] != 0));
  std::strcpy(f.tel_alarms, yes_no(b[field::kTelAlarms] != 0));
  put_number(f.lead_time, get16(b, field::kAlarmLead), 3);
  int alarm = get16(b, field::kAlarmTime);
  if (alarm < kNoAlarmTime && alarm >= 0)
    format_time(f.alarm_time, alarm, static_cast<char>(d.own[field::kTimeFormat]));
  else std::strcpy(f.alarm_time, "  :  am");
}

void store_fields(Dkcfg& d) {
  ConfigBlock& b = d.work();
  FieldBuffers& f = d.fields;
  for (int i = 0; i < kEditedAttributes; ++i) {
    const ColourFields& c = f.colours[i];
    b[kEditedAttributeRows[i].offset] = static_cast<uint8_t>(
        compose_attribute(c.foreground, c.background, c.intensified, c.blinking));
  }
  store_number(b, field::kLinesPerPage, f.lines_per_page, 3);
  store_number(b, field::kAdvanceNotice, f.advance_notice, 2);
  store_number(b, field::kAlarmLead, f.lead_time, 3);
  store_letter(b, field::kCompressedPrint, f.compressed[0]);
  store_letter(b, field::kDoublePrint, f.double_print[0]);
  store_letter(b, field::kLinesPerInch, f.lines_per_inch[0]);
  store_letter(b, field::kFormFeed, f.form_feed[0]);
  store_letter(b, field::kAutoDelete, f.auto_delete[0]);
  store_letter(b, field::kKeepHistory, f.history[0]);
  screen::trim_right(f.printout_file);
  std::strcpy(text_at(b, field::kPrintoutFile), f.printout_file);
  screen::trim_right(f.reminder_file);
  std::strcpy(text_at(b, field::kReminderFile), f.reminder_file);

  int view = 0;
  switch (f.view_mode[0]) {
    case 'D': view = 1; break;
    case 'W': view = 2; break;
    case 'M': view = 3; break;
    case 'A': view = 4; break;
  }
  set16(b, field::kViewMode, view);
  char type = f.reminder_type[0];
  store_letter(b, field::kReminderType, type == 'S' ? 'D' : type == 'D' ? 'E' : type);
  store_help_file(b, f);
  b[field::kTimeFormat] = static_cast<uint8_t>(f.time_format[0]);
  char date = f.date_format[0];
  b[field::kDateFormat] = static_cast<uint8_t>(date >= 'a' && date <= 'z' ? date - 32 : date);
  b[field::kSound] = f.sound[0] == 'Y' ? 1 : 0;
  b[field::kTelAlarms] = f.tel_alarms[0] == 'Y' ? 1 : 0;
  bool timed = check_time(f.alarm_time, static_cast<char>(d.own[field::kTimeFormat])) && f.alarm_time[3] != ' ';
  set16(b, field::kAlarmTime, timed ? parse_time(f.alarm_time) : kNoAlarmTime);
}

}  // namespace dkcfg
