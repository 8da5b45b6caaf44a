// The directory editor's state, one object for the whole run: the machine and the screen
// library, the attribute set, the directory and its edit buffers, the resident link and the
// forms. Every routine of the editor takes it.
#pragma once

#include <cstdint>

#include "pc/machine/machine.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "teledit/directory_list.h"
#include "teledit/forms.h"
#include "teledit/record.h"
#include "teledit/resident_link.h"

namespace teledit {

// Six display attributes, fixed at start-up; the monochrome set until colours are chosen.
struct Attributes {
  uint8_t text = 0x07;    // texts after key names, the option error, clearing of message rows
  uint8_t label = 0x07;   // field labels, the quit dialog's choices
  uint8_t list = 0x07;    // listing lines, full-screen notices, an existing record's name
  uint8_t bright = 0x0F;  // titles, the title box, message_line, saving and printing notices
  uint8_t key = 0x0F;     // key names, "New record", "Existing record", "Directory size:"
  uint8_t field = 0x70;   // input fields
};
inline constexpr Attributes kColourAttributes{0x0C, 0x0B, 0x0A, 0x0E, 0x0D, 0x1B};

// The texts of the record being shown or edited, each with its NUL.
struct EditBuffers {
  char last_name[kNameMax + 1] = {};
  char initials[kInitials + 1] = {};
  uint8_t number_format = 1;
  char raw_number[kLongNumber + 1] = {};
  char area_code[4] = {};
  char exchange[4] = {};
  char line_number[5] = {};
  char short_number[kShortNumber + 1] = {};
  char long_number[kLongNumber + 1] = {};
  char extension[kExtensionMax + 1] = {};
  char comments[kCommentsMax + 1] = {};
  char search_name[kNameMax + 1] = {};
};

inline constexpr int kMessageLine = 68;
inline constexpr int kStatusText = 16;

struct Editor {
  explicit Editor(pc::Machine& machine);

  pc::Machine& m;
  screen::Screen screen;
  Attributes attr;
  bool monochrome_option = false;

  DirectoryList dir;
  DirNode* current = nullptr;  // what the record screen, the listing and printing work on
  bool changed = false;        // the list differs from TEL.DAT
  uint16_t limit = 0;          // fixed at start-up; gates loading and new records
  char message_line[kMessageLine + 1] = {};  // the result of the last save
  EditBuffers buf;
  ResidentLink link;

  // Main screen.
  char size_text[kStatusText + 1] = {};
  char limit_text[kStatusText + 1] = {};
  int last_key = 0;
  bool quit_saved = false;

  Forms forms;
};

}  // namespace teledit
