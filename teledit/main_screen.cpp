// The main screen: search name, directory size and limit, the last save's result, and the
// keys that lead to the record screen, printing, the list, saving and quitting.
#include "teledit/main_screen.h"

#include <cstdio>
#include <cstring>

#include "screen/form.h"
#include "screen/key_codes.h"
#include "screen/keyboard.h"
#include "screen/text_output.h"
#include "screen/video.h"
#include "teledit/directory_store.h"
#include "teledit/editor.h"
#include "teledit/listing.h"
#include "teledit/printing.h"
#include "teledit/record_screen.h"
#include "teledit/texts.h"

namespace teledit {

namespace {

namespace key = screen::key;
constexpr int16_t kEnterOnly[] = {key::kEnter, 0};

void draw_main(Editor& e) {
  screen::Screen& s = e.screen;
  const Attributes& a = e.attr;
  if (e.dir.size() == 0) std::snprintf(e.size_text, sizeof e.size_text, "%s", texts::kNewFile);
  else std::snprintf(e.size_text, sizeof e.size_text, "%5u characters", e.dir.size());
  screen::draw_form(s, &e.forms.main_form[0]);
  if (e.changed) {
    screen::put_text_attr(s, 25, 1, a.key, texts::kF10);
    screen::put_text_attr(s, 25, 5, a.text, texts::kSavePhoneDirectory);
  }
  if (!e.dir.empty()) {
    screen::put_text_attr(s, 24, 1, a.key, texts::kF1);
    screen::put_text_attr(s, 24, 4, a.text, texts::kPrintDirectory);
    screen::put_text_attr(s, 24, 28, a.key, texts::kF2);
    screen::put_text_attr(s, 24, 31, a.text, texts::kPrintMini);
    screen::put_text_attr(s, 24, 55, a.key, texts::kF3);
    screen::put_text_attr(s, 24, 58, a.text, texts::kSeeDirectory);
  }
  if (e.dir.size() >= e.limit) screen::put_text_attr(s, 13, 65, a.bright, texts::kFull);
}

// Trims search_name on both sides; its remaining length.
int trim_search_name(char* name) {
  std::size_t skip = std::strspn(name, " ");
  std::memmove(name, name + skip, std::strlen(name + skip) + 1);
  std::size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') name[--n] = 0;
  return static_cast<int>(n);
}

}  // namespace

bool quit_dialog(Editor& e) {
  screen::Screen& s = e.screen;
  const Attributes& a = e.attr;
  screen::clear_screen(s);
  screen::put_text_attr(s, 1, 1, a.list, texts::kChangesNotSaved);
  screen::put_text_attr(s, 2, 1, a.list, texts::kPressOneOf);
  screen::put_text_attr(s, 4, 5, a.bright, "S");
  screen::put_text_attr(s, 5, 5, a.bright, "Q");
  screen::put_text_attr(s, 6, 5, a.bright, "R");
  screen::put_text_attr(s, 4, 8, a.label, texts::kSaveAndQuit);
  screen::put_text_attr(s, 5, 8, a.label, texts::kQuitWithout);
  screen::put_text_attr(s, 6, 8, a.label, texts::kReturn);
  screen::set_cursor(s, 2, 41);
  for (;;) {
    switch (screen::read_key(s) | 0x20) {
      case 'q': return true;
      case 's':
        save_directory(e);
        e.quit_saved = true;
        return true;
      case 'r': return false;
      default: break;
    }
  }
}

void end_screen(Editor& e) {
  screen::clear_screen(e.screen);
  if (e.quit_saved && e.message_line[0]) {
    screen::put_text_attr(e.screen, 1, 1, e.attr.bright, e.message_line);
    screen::set_cursor(e.screen, 2, 1);
  } else {
    screen::set_cursor(e.screen, 1, 1);
  }
}

void main_screen_loop(Editor& e) {
  for (;;) {
    draw_main(e);
    e.screen.exit_keys = kEnterOnly;
    e.last_key = screen::edit_form(e.screen, &e.forms.main_form[0]);
    int n = trim_search_name(e.buf.search_name);
    bool has_entries = !e.dir.empty();
    switch (e.last_key) {
      case key::kEnter:
        if (n > 0) edit_record_screen(e, n);
        else refusal_tone(e);
        break;
      case key::kF10:
        if (e.changed) save_directory(e);
        else refusal_tone(e);
        break;
      case key::kEsc:
        if (!e.changed || quit_dialog(e)) {
          end_screen(e);
          return;
        }
        break;
      case key::kF1:
      case key::kF2:
        if (has_entries) print_directory(e, e.last_key == key::kF2);
        else refusal_tone(e);
        break;
      case key::kF3:
        if (has_entries) see_directory(e);
        else refusal_tone(e);
        break;
      default: refusal_tone(e); break;
    }
  }
}

}  // namespace teledit
