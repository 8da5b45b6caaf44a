// validate_key. A choice field's one cursor cell picks a whole word by its first letter: the
// word is written from that cell, then the editor enters the key over its first character.
#include "dkcfg/validate_key.h"

#include <cstring>
#include <string_view>

#include "dkcfg/dkcfg.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace dkcfg {

namespace {

constexpr uint16_t kInsertOn = 0x80;

struct Choice {
  char key;
  const char* word;
};

bool is_digit(int k) { return k >= '0' && k <= '9'; }
bool is_letter(int k) { return (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z'); }
int upper(int k) { return (k >= 'a' && k <= 'z') ? k - 32 : k; }
int lower(int k) { return (k >= 'A' && k <= 'Z') ? k + 32 : k; }

bool file_spec_character(int k) {
  constexpr std::string_view kMarks = "$&@!%`'()-{}_\\.: ";
  return is_letter(k) || is_digit(k) ||
         (k > 0 && k < 0x80 && kMarks.find(static_cast<char>(k)) != std::string_view::npos);
}

// Writes the word of the key at the cursor (Insert off); false when the key has no word.
template <std::size_t N>
bool choose(Dkcfg& d, int16_t key, const Choice (&choices)[N]) {
  for (const Choice& c : choices) {
    if (c.key != key) continue;
    if (!(d.screen.indicator_flags & kInsertOn)) {
      int row = 1, column = 1;
      screen::get_cursor(d.screen, row, column);
      screen::put_text(d.screen, row, column, c.word);
    }
    return true;
  }
  return false;
}

int refuse(const char** message, const char* text) {
  *message = text;
  return 0;
}

constexpr Choice kYesNo[] = {{'Y', "Yes"}, {'N', "No "}};
constexpr Choice kColours[] = {{'N', "None   "}, {'B', "Blue   "}, {'G', "Green  "}, {'C', "Cyan   "},
                               {'R', "Red    "}, {'M', "Magenta"}, {'Y', "Yellow "}, {'W', "White  "}};
constexpr Choice kReminderTypes[] = {
    {'S', "Single day"}, {'D', "Daily     "}, {'W', "Weekly    "}, {'M', "Monthly   "}, {'Y', "Yearly    "}};
constexpr Choice kTimeFormats[] = {{'1', "12"}, {'2', "24"}};
constexpr Choice kDateFormats[] = {{'m', "mm-dd-yy"}, {'d', "dd-mm-yy"}, {'y', "yy-mm-dd"}};
constexpr Choice kViewModes[] = {{'T', "Today"}, {'D', "Day  "}, {'W', "Week "}, {'M', "Month"}, {'A', "All  "}};

}  // namespace

int validate_key(Dkcfg& d, int16_t* key, uint8_t code, const char** message) {
  int k = *key;
  switch (code) {
    case 0x01:
      if (is_digit(k) || k == ' ') return 1;
      return refuse(message, "Only numbers are allowed at this position.");
    case 0x03:
      if (is_letter(k) || is_digit(k)) return 1;
      return refuse(message, "Alpha-Numeric only field");
    case 0x04:
      if (is_letter(k)) return 1;
      return refuse(message, "Alpha only field");
    case 0x05:
      if (k >= 0x20 && k <= 0x7E) return 1;
      return refuse(message, "Printable character only field.");
    case 0x06:
      if (k >= 0 && k < 0x80) return 1;
      return refuse(message, "ASCII character only field.");
    case 0x07: return 1;
    case 0x09:
      *key = static_cast<int16_t>(lower(k));
      if (*key == 'a' || *key == 'p') return 1;
      return refuse(message, "Only a/p are allowed at this position.");
    case 0x0A:
      if (file_spec_character(k)) return 1;
      d.filespec_message[0] = static_cast<char>(k);  // the message names the last refused one
      return refuse(message, d.filespec_message.data());
    case 0x0C:
      *key = static_cast<int16_t>(upper(k));
      if (choose(d, *key, kYesNo)) return 1;
      return refuse(message, "Only Y/N are allowed at this postion.");
    case 0x0D:
      *key = static_cast<int16_t>(upper(k));
      if (choose(d, *key, kColours)) return 1;
      return refuse(message, "Please choose N, B, G, C, R, M, Y, or W.");
    case 0x0E:
      if (k == '6' || k == '8' || k == ' ') return 1;
      return refuse(message, "Please chose 6, 8, or a blank for default.");
    case 0x0F:
      *key = static_cast<int16_t>(upper(k));
      if (choose(d, *key, kReminderTypes)) return 1;
      return refuse(message, "Please choose either S, D, W, M, or Y.");
    case 0x10:
      if (choose(d, *key, kTimeFormats)) return 1;
      return refuse(message, "Please choose either 12 hour or 24 hour format.");
    case 0x11:
      *key = static_cast<int16_t>(lower(k));
      if (choose(d, *key, kDateFormats)) return 1;
      return refuse(message, "Please choose either m, d, or y.");
    case 0x12:
      *key = static_cast<int16_t>(upper(k));
      if (choose(d, *key, kViewModes)) return 1;
      return refuse(message, "Please choose either T, D, W, M, or A.");
    case 0x91:
      if (is_digit(k)) return 1;
      return refuse(message, "Only numbers are allowed at this position.");
    default: return refuse(message, nullptr);
  }
}

}  // namespace dkcfg
