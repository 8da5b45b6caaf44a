// The editor's top level: the command line, the start-up sequence (limit, loading, resident
// query, colours, title box) and the main screen.
#include "teledit/teledit.h"

#include <cstdio>
#include <string>
#include <vector>

#include "pc/calls/bios_calls.h"
#include "screen/form.h"
#include "screen/key_codes.h"
#include "screen/keyboard.h"
#include "screen/text_output.h"
#include "screen/video.h"
#include "teledit/command_words.h"
#include "teledit/directory_store.h"
#include "teledit/editor.h"
#include "teledit/field_types.h"
#include "teledit/main_screen.h"
#include "teledit/texts.h"

namespace teledit {

namespace {

constexpr uint8_t kMonochromeMode = 7;

// False after the usage screen: an unknown option, or more than one argument.
bool read_command_line(Editor& e) {
  std::vector<std::string> args = command_words(e.m);
  if (args.size() == 1 && (args[0] == "/m" || args[0] == "/M")) e.monochrome_option = true;
  if (args.empty() || e.monochrome_option) return true;
  screen::clear_screen(e.screen);
  screen::put_text_attr(e.screen, 1, 1, e.attr.text, texts::kUnknownOption);
  screen::put_text_attr(e.screen, 3, 8, e.attr.text, texts::kFormat);
  screen::set_cursor(e.screen, 4, 1);
  return false;
}

void set_screen_colours(Editor& e) {
  if (pc::video_get_mode(e.m).mode != kMonochromeMode && !e.monochrome_option) e.attr = kColourAttributes;
  build_forms(e);
  Forms& f = e.forms;
  for (BoxLine* line : {&f.top, &f.empty, &f.title, &f.version, &f.notice1, &f.notice2, &f.bottom})
    box_translate(line->data());
}

void title_screen(Editor& e) {
  screen::draw_form(e.screen, &e.forms.title_form[0]);
  screen::set_cursor(e.screen, 20, 55);
  while (screen::read_key(e.screen) != screen::key::kEnter) {
  }
}

}  // namespace

Editor::Editor(pc::Machine& machine)
    : m(machine),
      screen(machine, validate_key),
      dir([this](uint16_t bytes) { return screen::checked_share(screen, bytes); }) {
  screen.heap.set_free_bytes(kDataMemory);
}

int teledit_main(pc::Machine& m) {
  Editor e(m);
  if (!read_command_line(e)) return 0;
  e.limit = directory_limit(e.screen.heap.free_bytes());
  std::snprintf(e.limit_text, sizeof e.limit_text, "Limit:  %u", e.limit);
  load_directory(e);
  find_resident(e);
  set_screen_colours(e);
  title_screen(e);
  main_screen_loop(e);
  return 0;
}

}  // namespace teledit
