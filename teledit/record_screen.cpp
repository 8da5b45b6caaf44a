// The record screen's loop and its matching.
#include "teledit/record_screen.h"

#include <cstring>

#include "screen/form.h"
#include "screen/key_codes.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/text_output.h"
#include "screen/video.h"
#include "teledit/directory_store.h"
#include "teledit/editor.h"
#include "teledit/number_format.h"
#include "teledit/texts.h"

namespace teledit {

namespace {

namespace key = screen::key;
constexpr int16_t kNoExitKeys[] = {0};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

void upper_case(char* s) {
  for (; *s; ++s) *s = upper(*s);
}

void trim_leading(char* s) {
  std::size_t skip = std::strspn(s, " ");
  std::memmove(s, s + skip, std::strlen(s + skip) + 1);
}

bool matches(const DirNode* entry, Editor& e, int n) {
  return entry && compare_name(*entry, e.buf.search_name, n) == 0;
}

void full_notice(Editor& e) {
  screen::Screen& s = e.screen;
  screen::clear_screen(s);
  screen::put_text_attr(s, 1, 1, e.attr.list, texts::kNotFoundFull);
  screen::put_text_attr(s, 3, 1, e.attr.list, texts::kDeleteSome);
  screen::put_text_attr(s, 4, 1, e.attr.list, texts::kMayBeAdded);
  screen::put_text_attr(s, 6, 1, e.attr.list, texts::kPressEnter);
  screen::set_cursor(s, 6, 28);
  while (screen::read_key(s) != key::kEnter) {
  }
}

// Draws the form of this pass with its notices and key names.
void draw_pass(Editor& e, const MatchFlags& flags) {
  screen::Screen& s = e.screen;
  const Attributes& a = e.attr;
  link_record_form(e, e.current != nullptr);
  screen::draw_form(s, &e.forms.record_header);
  if (e.last_key == key::kF8) {
    screen::put_text_attr(s, 17, 1, a.list, texts::kRecordDeleted);
    screen::put_text_attr(s, 18, 1, a.list, texts::kToReturn);
  } else if (e.last_key == key::kF10) {
    screen::put_text_attr(s, 20, 1, a.bright, texts::kNameBlank);
  }
  if (flags.next) {
    screen::put_text_attr(s, 22, 1, a.key, texts::kPgDn);
    screen::put_text_attr(s, 22, 6, a.text, texts::kNextMatch);
  }
  if (flags.previous) {
    screen::put_text_attr(s, 22, 30, a.key, texts::kPgUp);
    screen::put_text_attr(s, 22, 35, a.text, texts::kPreviousMatch);
  }
  if (e.current) {
    screen::put_text_attr(s, 24, 26, a.key, texts::kF8);
    screen::put_text_attr(s, 24, 29, a.text, texts::kDeleteRecord);
    if (e.dir.size() < e.limit) {
      screen::put_text_attr(s, 24, 51, a.key, texts::kF9);
      screen::put_text_attr(s, 24, 54, a.text, texts::kCreateRecord);
    }
    screen::put_text_attr(s, 3, 1, a.key, texts::kExisting);
  } else {
    screen::put_text_attr(s, 3, 1, a.key, texts::kNew);
    screen::set_cursor(s, 6, 35);
  }
  if (e.last_key == key::kF1) screen::set_cursor(s, 8, 35);
}

// What the form editor left in the buffers, put into the record's own forms.
void tidy_buffers(Editor& e) {
  EditBuffers& b = e.buf;
  if (b.number_format == 3) {
    trim_leading(b.short_number);
    if (!b.short_number[0]) std::strcpy(b.short_number, "     ");
  }
  if (!e.current) {
    trim_leading(b.last_name);
    upper_case(b.last_name);
    trim_leading(b.initials);
    upper_case(b.initials);
    if (!b.initials[0]) std::strcpy(b.initials, "  ");
    else if (!b.initials[1]) std::strcat(b.initials, " ");
  }
}

}  // namespace

void refusal_tone(Editor& e) { screen::tone(e.screen, 800, 2); }

bool find_first_match(Editor& e, int n, MatchFlags& flags) {
  DirNode* at = e.dir.head();
  while (at && compare_name(*at, e.buf.search_name, n) == -1) at = at->next;
  flags = {};
  e.current = matches(at, e, n) ? at : nullptr;
  if (e.current) flags.next = matches(e.current->next, e, n);
  return e.current != nullptr;
}

void edit_record_screen(Editor& e, int n) {
  upper_case(e.buf.search_name);
  e.screen.exit_keys = kNoExitKeys;
  MatchFlags flags;
  bool stay = true;
  if (find_first_match(e, n, flags)) {
    unpack_record(e, true);
  } else if (e.dir.size() < e.limit) {
    unpack_record(e, false);
  } else {
    full_notice(e);
    stay = false;
  }

  while (stay) {
    draw_pass(e, flags);
    e.last_key = screen::edit_form(e.screen, &e.forms.record_header);
    tidy_buffers(e);
    switch (e.last_key) {
      case key::kPgDn:
        if (!flags.next) {
          refusal_tone(e);
          break;
        }
        e.current = e.current->next;
        flags.previous = true;
        flags.next = matches(e.current->next, e, n);
        unpack_record(e, true);
        break;
      case key::kPgUp:
        if (!flags.previous) {
          refusal_tone(e);
          break;
        }
        e.current = e.current->prev;
        flags.next = true;
        flags.previous = matches(e.current->prev, e, n);
        unpack_record(e, true);
        break;
      case key::kF1: change_number_format(e.buf); break;
      case key::kF8:
        if (!e.current) {
          refusal_tone(e);
          break;
        }
        delete_record(e);
        flags = {};
        break;
      case key::kF9:
        if (!e.current || e.dir.size() >= e.limit) {
          refusal_tone(e);
          break;
        }
        e.current = nullptr;
        flags = {};
        break;
      case key::kF10:
        if (e.buf.last_name[0] || e.current) {
          store_record(e);
          stay = false;
        }
        break;
      case key::kEsc: stay = false; break;
      default: refusal_tone(e); break;
    }
  }
  e.last_key = 0;
}

}  // namespace teledit
