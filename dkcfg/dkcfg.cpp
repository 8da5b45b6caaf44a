// The configurator's main flow: start-up, the menu loop with its page keys, help and checks,
// and the end with or without saving.
#include "dkcfg/dkcfg.h"

#include <cstring>

#include "dkcfg/block_file.h"
#include "dkcfg/help_pages.h"
#include "dkcfg/messages.h"
#include "dkcfg/own_block.h"
#include "dkcfg/screen_checks.h"
#include "dkcfg/start_up.h"
#include "dkcfg/validate_key.h"
#include "pc/calls/dos_calls.h"
#include "pc/machine/machine.h"
#include "screen/break_handlers.h"
#include "screen/dkcfg_services.h"
#include "screen/form.h"
#include "screen/key_codes.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace dkcfg {

namespace {

using namespace screen::key;

constexpr int kNotFoundCode = 18;
constexpr int kTitleWait = 200;  // hundredths of a second
constexpr int kHundredthsPerMinute = 6000;

struct MenuScreen {
  FormId form;
  int help_page;
};
constexpr MenuScreen kOrganizerMenus[] = {
    {FormId::organizer_1, 2}, {FormId::organizer_2, 8}, {FormId::tel, 20},
    {FormId::printer, 14},    {FormId::long_colour, 0},
};
constexpr MenuScreen kGeneralMenus[] = {{FormId::general, 24}, {FormId::short_colour, 0}};

struct MenuSet {
  const MenuScreen* screens;
  int count;
};

uint16_t time_now(pc::Machine& m) {
  pc::DosTime t = pc::dos_get_time(m);
  return static_cast<uint16_t>(t.second * 100 + t.hundredths);
}

// Polls the clock until the title has been shown for two seconds (one wrap of the minute
// counted).
void wait_on_title(Dkcfg& d) {
  for (;;) {
    int now = time_now(d.machine);
    if (now < d.start_time) now += kHundredthsPerMinute;
    if (now - d.start_time >= kTitleWait) return;
  }
}

// Edits the screens until Esc, or F10 on a screen whose checks pass; returns that key.
int run_menus(Dkcfg& d, MenuSet set) {
  int current = 0;
  for (;;) {
    const MenuScreen& menu = set.screens[current];
    int key = screen::edit_form(d.screen, d.forms.form(menu.form));
    clear_status(d);
    store_fields(d);
    bool passed = check_screen(d, menu.form, key);
    if (passed) {
      switch (key) {
        case kPgUp:
          if (current > 0) screen::draw_form(d.screen, d.forms.form(set.screens[--current].form));
          else beep(d);
          break;
        case kPgDn:
          if (current + 1 < set.count) screen::draw_form(d.screen, d.forms.form(set.screens[++current].form));
          else beep(d);
          break;
        case kF1: show_help_pages(d, menu.help_page); break;
        case kEsc:
        case kF10: break;
        default: beep(d);
      }
    }
    if (key == kEsc || (key == kF10 && passed)) return key;
  }
}

}  // namespace

Dkcfg::Dkcfg(pc::Machine& m) : Dkcfg(m, read_own_block()) {}

Dkcfg::Dkcfg(pc::Machine& m, const ConfigBlock& own_block)
    : machine(m),
      screen(m, [this](int16_t* key, uint8_t code,
                       const char** message) { return validate_key(*this, key, code, message); }),
      own(own_block),
      signature_pattern(initial_signature_pattern()) {
  screen.beep = [this] { dkcfg::beep(*this); };
  screen.beep_tone = [this](int frequency, int duration) { dkcfg::beep_tone(*this, frequency, duration); };
  std::strcpy(filespec_message.data(), "x is not a valid filespec character.");
  build_forms(forms, fields);
}

int dkcfg_main(pc::Machine& m) {
  Dkcfg d(m);
  screen::Screen& s = d.screen;

  screen::clear_screen(s);
  d.saved_top_left_attribute = static_cast<uint8_t>(screen::get_attribute(s, 1, 1));
  show_title(d);
  screen::set_cursor(s, 16, 1);
  d.start_time = time_now(m);
  process_command_line(d, command_words(d));

  show_status(d, d.own[field::kAttrStatusFields], "Reading program...");
  d.work_memory = screen::checked_alloc(s, kBlockSize);
  screen::install_break_handlers(s);
  d.block_position = locate_block(d, d.program_file.data());
  if (d.block_position == 0) {
    screen::remove_break_handlers(s);
    fail_exit(d, kNotFoundCode);
  }
  clear_status(d);
  if (!d.quick_mode) wait_on_title(d);

  int start_mode = screen::get_video_mode(s);
  bool mode_changed = start_mode < 2;
  if (mode_changed) screen::set_video_mode(s, 2);
  s.message_attribute = d.own[field::kAttrErrorMessages];
  load_fields(d);

  MenuSet set = get16(d.work(), field::kOrganizerFlag) ? MenuSet{kOrganizerMenus, 5} : MenuSet{kGeneralMenus, 2};
  screen::draw_form(s, d.forms.form(set.screens[0].form));
  show_status(d, d.own[field::kAttrStatusFields], text_at(d.own, field::kIdentText));
  int last_key = run_menus(d, set);

  if (mode_changed) screen::set_video_mode(s, start_mode);
  screen::set_cursor(s, 1, 1);
  screen::clear_screen(s);
  screen::set_border_colour(s, 0);
  if (last_key == kF10) write_block(d, d.program_file.data(), d.block_position);
  screen::remove_break_handlers(s);
  return 0;
}

}  // namespace dkcfg
