// The menus' field buffers and the two conversions between them and the work block: load_fields
// once at start-up, store_fields after every return of the form editor.
#pragma once

#include <array>
#include <cstdint>

#include "dkcfg/config_block.h"

namespace dkcfg {

struct Dkcfg;

// One edited attribute: its four fields on the colour menus.
struct ColourFields {
  char foreground[8];
  char background[8];
  char intensified[4];
  char blinking[4];
};

// The attributes the colour menus edit, in the order the long menu lists them; the short menu
// shows the first eight.
struct EditedAttribute {
  const char* prompt;  // 23 characters
  uint16_t offset;     // in the block
  int short_row;       // 0: not on the short menu
  int long_row;
};
inline constexpr int kEditedAttributes = 16;
inline constexpr int kShortMenuAttributes = 8;
extern const std::array<EditedAttribute, kEditedAttributes> kEditedAttributeRows;

// Each buffer is its field's width and a zero; forms that show one setting share its buffer.
struct FieldBuffers {
  char date_format[9];
  char time_format[3];
  char sound[4];
  char help_path[67];
  char help_name[13];  // the help file's name, kept off the screens
  char reminder_file[75];
  char view_mode[6];
  char advance_notice[3];
  char reminder_type[11];
  char auto_delete[4];
  char history[4];
  char tel_alarms[4];
  char lead_time[4];
  char alarm_time[8];
  char printout_file[80];
  char lines_per_page[4];
  char lines_per_inch[2];
  char compressed[4];
  char double_print[4];
  char form_feed[4];
  std::array<ColourFields, kEditedAttributes> colours;
};

void split_attribute(int attribute, char* foreground, char* background, char* intensified, char* blinking);
int compose_attribute(const char* foreground, const char* background, const char* intensified, const char* blinking);

// Fills every buffer from the work block (normalising its help_file) and gives all forms the
// configurator's own colours.
void load_fields(Dkcfg& d);
// Converts every buffer into the work block; a second call in a row changes nothing.
void store_fields(Dkcfg& d);

}  // namespace dkcfg
