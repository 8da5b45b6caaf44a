// A form on the Linux console for end-to-end tests of the form editor: three fields with their
// own validation, edited until Esc. After each edit_form the key that ended it and every field's
// contents are shown on row 20, so a test reads what the editor did from the terminal.
#include <cstdio>
#include <cstring>

#include "pc/machine/cp437.h"
#include "pc/host/host_main.h"
#include "screen/form.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace {

using namespace pc::literals;
using screen::FormItem;
namespace kind = screen::kind;

constexpr int kEsc = 27;

int validate(int16_t* key, uint8_t code, const char** message) {
  int k = *key;
  switch (code) {
    case 1:  // name: letters and blanks, in upper case
      if (k >= 'a' && k <= 'z') *key = static_cast<int16_t>(k - 32);
      if ((*key >= 'A' && *key <= 'Z') || *key == ' ') return 1;
      *message = "Letters only."_dos;
      return 0;
    case 2:  // number: digits and dashes
      if ((k >= '0' && k <= '9') || k == '-') return 1;
      *message = "Digits only."_dos;
      return 0;
    default: return 1;
  }
}

struct FormProbe {
  char name[21] = "SMITH               ";
  char phone[13] = "555-1234    ";
  char notes[31] = "                              ";
  FormItem notes_field{nullptr, 3, 7 * 80 + 11, 0x70, 30, notes, notes};
  FormItem notes_label{&notes_field, kind::kLabel, 7 * 80 + 3, 0x17, 6, "Notes:", nullptr};
  FormItem phone_field{&notes_label, 2, 5 * 80 + 11, 0x70, 12, phone, phone};
  FormItem phone_label{&phone_field, kind::kLabel, 5 * 80 + 3, 0x17, 6, "Phone:", nullptr};
  FormItem name_field{&phone_label, 1, 3 * 80 + 11, 0x70, 20, name, name};
  FormItem name_label{&name_field, kind::kLabel, 3 * 80 + 3, 0x17, 5, "Name:", nullptr};
  FormItem title{&name_label, kind::kLabel, 1 * 80 + 3, 0x1E, 26, "Form probe ═ F10 or Esc"_dos, nullptr};
  FormItem header{&title, kind::kHeader, 0, 0x17, 0, nullptr, nullptr};
};

int form_main(pc::Machine& m) {
  FormProbe p;
  screen::Screen s(m, validate);
  s.message_attribute = 0x4F;
  screen::draw_form(s, &p.header);
  for (;;) {
    int key = screen::edit_form(s, &p.header);
    char line[96];
    std::snprintf(line, sizeof line, "Key %3d [%s][%s][%s]", key, p.name, p.phone, p.notes);
    screen::fill_window(s, 20, 1, 20, 80, 0x17);
    screen::put_text(s, 20, 1, line);
    if (key == kEsc) break;
  }
  screen::put_text(s, 22, 1, "Probe ended.");
  screen::set_cursor(s, 23, 1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return pc::host::run_on_host(argc, argv, form_main, pc::host::HostProgram{"desk_form_probe", true});
}
