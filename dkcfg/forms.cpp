// The seven menu forms. Positions are row and column on the 80-column screen, made linear as
// the form editor addresses cells; a field that passes column 80 goes on in the next row.
#include "dkcfg/forms.h"

#include <cstring>

namespace dkcfg {

namespace {

using screen::FormItem;
namespace kind = screen::kind;

constexpr uint8_t kTimeDigits = 0x01, kAmPm = 0x09, kFileSpec = 0x0A, kLinesPerInch = 0x0E;
constexpr uint8_t kYesNo = 0x4C, kColour = 0x4D, kReminderType = 0x4F, kTimeFormat = 0x50, kDateFormat = 0x51,
                  kViewMode = 0x52, kNumber = 0x91;

constexpr const char* kKeysFirst = "F1-Help    F10-Save and exit    PgDn-Next                     Esc-Exit to DOS";
constexpr const char* kKeysMiddle = "F1-Help    F10-Save and exit    PgDn-Next    PgUp-Previous    Esc-Exit to DOS";
constexpr const char* kKeysColour = "F1-Help    F10-Save and exit                 PgUp-Previous    Esc-Exit to DOS";

struct LegendWord {
  const char* text;
  int column;
  uint8_t attribute;
};
constexpr LegendWord kLegend[] = {
    {"None", 34, 0x70}, {"Blue", 39, 0x01},    {"Green", 44, 0x02},  {"Cyan", 50, 0x03},
    {"Red", 55, 0x04},  {"Magenta", 59, 0x05}, {"Yellow", 67, 0x06}, {"White", 74, 0x07},
};

constexpr uint16_t cell(int row, int column) { return static_cast<uint16_t>((row - 1) * 80 + column); }

class FormBuilder {
 public:
  explicit FormBuilder(std::vector<FormItem>& items) : items_(items) {
    items_.clear();
    add(kind::kHeader, 0, 0, nullptr, nullptr);
  }

  void label(int row, int column, const char* text) { add(kind::kLabel, cell(row, column), text); }
  void title(int column, const char* text) { label(1, column, text); }

  // "[", the field, and `closing` right after it. A choice field has one cursor stop: the rest
  // of its cells are covered by a display-only item.
  void field(int row, int column, int width, uint8_t kind, char* buffer, const char* closing = "]") {
    uint16_t at = cell(row, column);
    add(kind::kDisplayOnly, at - 1, "[");
    add(kind, at, static_cast<uint16_t>(width), buffer, buffer);
    if (kind & kind::kProtected) add(kind::kDisplayOnly, at + 1, static_cast<uint16_t>(width - 1), nullptr, nullptr);
    add(kind::kDisplayOnly, static_cast<uint16_t>(at + width), closing);
  }

  // "hh:mmam": digits at the hour and minute cells, the a/p letter, the colon and "m]" fixed.
  void alarm_time(int row, int column, char* buffer) {
    uint16_t at = cell(row, column);
    add(kind::kDisplayOnly, at - 1, "[");
    add(kTimeDigits, at, 7, buffer, buffer);
    add(kind::kDisplayOnly, at + 2, ":");
    add(kTimeDigits, at + 3, 2, nullptr, nullptr);
    add(kAmPm, at + 5, 1, nullptr, nullptr);
    add(kind::kDisplayOnly, at + 6, "m]");
  }

  void finish(const char* keys) {
    label(24, 2, keys);
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) items_[i].next = &items_[i + 1];
    items_.back().next = nullptr;
  }

 private:
  void add(uint8_t k, uint16_t position, const char* text) {
    add(k, position, static_cast<uint16_t>(std::strlen(text)), text, nullptr);
  }
  void add(uint8_t k, uint16_t position, uint16_t length, const char* text, char* result) {
    items_.push_back(FormItem{nullptr, k, position, 0x07, length, text, result});
  }

  std::vector<FormItem>& items_;
};

void organizer_1(FormBuilder& f, FieldBuffers& b) {
  f.title(27, "Datebook Keeper Profile Menu");
  f.label(7, 1, "Date format (mm-dd-yy, dd-mm-yy, yy-mm-dd).....:");
  f.field(7, 51, 8, kDateFormat, b.date_format);
  f.label(9, 1, "Time format (12 hour / 24 hour)................:");
  f.field(9, 51, 2, kTimeFormat, b.time_format, " hour]");
  f.label(11, 1, "Sound (beeps) allowed (Y/N)?...................:");
  f.field(11, 51, 3, kYesNo, b.sound);
  f.label(13, 1, "Help file <Drive><Path> (blank = use default)..:");
  f.field(13, 51, 66, kFileSpec, b.help_path);
  f.label(16, 1, "Default <Drive><Path>Name for reminder files...:");
  f.field(16, 51, 74, kFileSpec, b.reminder_file);
  f.finish(kKeysFirst);
}

void organizer_2(FormBuilder& f, FieldBuffers& b) {
  f.title(27, "Datebook Keeper Profile Menu");
  f.label(8, 1, "Initial view mode (T,D,W,M,A)..................:");
  f.field(8, 51, 5, kViewMode, b.view_mode);
  f.label(11, 1, "Default reminder data:");
  f.label(13, 3, "Advanced notice (0-99).......................:");
  f.field(13, 51, 2, kNumber, b.advance_notice, " days]");
  f.label(14, 3, "Reminder type (S,D,W,M,Y)....................:");
  f.field(14, 51, 10, kReminderType, b.reminder_type);
  f.label(15, 3, "Automatic deletion at expiration date (Y/N) ?:");
  f.field(15, 51, 3, kYesNo, b.auto_delete);
  f.label(16, 3, "Add to history file when deleted (Y/N) ?.....:");
  f.field(16, 51, 3, kYesNo, b.history);
  f.finish(kKeysMiddle);
}

void tel(FormBuilder& f, FieldBuffers& b) {
  f.title(33, "TEL Profile Menu");
  f.label(9, 1, "Set TEL alarms if TEL is installed ?...........:");
  f.field(9, 51, 3, kYesNo, b.tel_alarms);
  f.label(11, 1, "Default alarm leadtime in minutes (0-999)......:");
  f.field(11, 51, 3, kNumber, b.lead_time);
  f.label(13, 1, "Default alarm time to use for reminders which do");
  f.label(14, 3, "not have a specified time (blank means do not");
  f.label(15, 3, "set alarms for reminders which do not have a ");
  f.label(16, 3, "specified time)..............................:");
  f.alarm_time(16, 51, b.alarm_time);
  f.finish(kKeysMiddle);
}

void printer(FormBuilder& f, FieldBuffers& b) {
  f.title(31, "Printer Profile Menu");
  f.label(4, 1, "Printer configuration:");
  f.label(6, 1, "Filename for printout (use PRN");
  f.label(7, 3, "for the printer)..............:");
  f.field(7, 36, 79, kFileSpec, b.printout_file);
  f.label(10, 1, "Lines per page (10-999).........:");
  f.field(10, 36, 3, kNumber, b.lines_per_page);
  f.label(12, 1, "Lines per inch (6/8/blank)......:");
  f.field(12, 36, 1, kLinesPerInch, b.lines_per_inch);
  f.label(14, 1, "Compressed print (Y/N) ?........:");
  f.field(14, 36, 3, kYesNo, b.compressed);
  f.label(16, 1, "Double print allowed (Y/N) ?....:");
  f.field(16, 36, 3, kYesNo, b.double_print);
  f.label(18, 1, "Form Feed at end of page (Y/N) ?:");
  f.field(18, 36, 3, kYesNo, b.form_feed);
  f.finish(kKeysMiddle);
}

void general(FormBuilder& f, FieldBuffers& b) {
  f.title(32, "DKCFG Profile Menu");
  f.label(8, 1, "Sound (beeps) allowed (Y/N)?...................:");
  f.field(8, 51, 3, kYesNo, b.sound);
  f.label(10, 1, "Help file <Drive><Path> (blank = use default)..:");
  f.field(10, 51, 66, kFileSpec, b.help_path);
  f.finish(kKeysFirst);
}

void colours(FormBuilder& f, FieldBuffers& b, bool long_menu) {
  f.title(32, "Color Profile Menu");
  f.label(3, 28, "Foreground");
  f.label(3, 42, "Intensified");
  f.label(3, 57, "Background");
  f.label(3, 71, "Blinking");
  f.label(4, 30, "Color");
  f.label(4, 59, "Color");
  for (int i = 0; i < kEditedAttributes; ++i) {
    const EditedAttribute& a = kEditedAttributeRows[i];
    int row = long_menu ? a.long_row : a.short_row;
    if (row == 0) continue;
    ColourFields& c = b.colours[i];
    f.label(row, 1, a.prompt);
    f.field(row, 29, 7, kColour, c.foreground);
    f.field(row, 46, 3, kYesNo, c.intensified);
    f.field(row, 58, 7, kColour, c.background);
    f.field(row, 73, 3, kYesNo, c.blinking);
  }
  f.label(22, 1, "NOTE: The choices for color are:");
  for (const LegendWord& w : kLegend) f.label(22, w.column, w.text);
  f.finish(kKeysColour);
}

}  // namespace

void build_forms(Forms& forms, FieldBuffers& b) {
  auto build = [&](FormId id) { return FormBuilder(forms.items[static_cast<int>(id)]); };
  FormBuilder f1 = build(FormId::organizer_1);
  organizer_1(f1, b);
  FormBuilder f2 = build(FormId::organizer_2);
  organizer_2(f2, b);
  FormBuilder f3 = build(FormId::tel);
  tel(f3, b);
  FormBuilder f4 = build(FormId::printer);
  printer(f4, b);
  FormBuilder f5 = build(FormId::long_colour);
  colours(f5, b, true);
  FormBuilder f6 = build(FormId::general);
  general(f6, b);
  FormBuilder f7 = build(FormId::short_colour);
  colours(f7, b, false);
}

void apply_own_colours(std::vector<FormItem>& form, const ConfigBlock& own) {
  for (FormItem& item : form) {
    if (item.kind == kind::kHeader) item.attribute = own[field::kAttrBackground];
    else if (item.kind == kind::kLabel) item.attribute = own[field::kAttrPrompts];
    else item.attribute = own[field::kAttrInputFields];
  }
  form[1].attribute = own[field::kAttrTitles];  // the title follows the header
  form.back().attribute = own[field::kAttrFkeyLines];
  for (FormItem& item : form)
    for (const LegendWord& w : kLegend)
      if (item.kind == kind::kLabel && item.text == w.text) item.attribute = w.attribute;
}

}  // namespace dkcfg
