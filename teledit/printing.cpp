// The print job: heading, listing lines in groups of four, page breaks, and the printer prompts.
#include "teledit/printing.h"

#include <cstring>

#include "pc/calls/bios_calls.h"
#include "pc/calls/dos_calls.h"
#include "pc/calls/printer_status.h"
#include "screen/key_codes.h"
#include "screen/keyboard.h"
#include "screen/text_output.h"
#include "teledit/editor.h"
#include "teledit/listing.h"
#include "teledit/texts.h"

namespace teledit {

namespace {

namespace key = screen::key;
constexpr uint16_t kPrinter = 0;
constexpr uint8_t kIoError = pc::printer_bits::kIoError, kOutOfPaper = pc::printer_bits::kPaperOut;
constexpr int kFullPageGroups = 12, kMiniPageGroups = 18;

// Superscript on, condensed on, line spacing 8/72 inch (set, activate, set again).
constexpr char kMiniSetup[] = "\x1BS0\x0F\x1B" "A\x08\x1B" "2\x1B" "A\x08";
// Super/subscript off, condensed off, line spacing 1/6 inch (sent twice).
constexpr char kMiniReset[] = "\x1BT\x12\x1B" "2\x1B" "2";
constexpr char kLineEnd[] = "\r\n";
constexpr char kFormFeed[] = "\x0C";

}  // namespace

bool ask_continue(Editor& e) {
  screen::put_text_attr(e.screen, 22, 1, e.attr.bright, texts::kSpaceOrEsc);
  int k;
  do {
    k = screen::read_key(e.screen);
  } while (k != ' ' && k != key::kEsc);
  screen::fill_window(e.screen, 22, 1, 22, 80, e.attr.text);
  return k == ' ';
}

bool printer_ready(Editor& e) {
  for (;;) {
    uint8_t status = pc::printer_status(e.m, kPrinter);
    if (!(status & (kOutOfPaper | kIoError))) break;
    screen::put_text_attr(e.screen, 20, 1, e.attr.bright, texts::kMakeReady);
    if (!ask_continue(e)) return false;
  }
  screen::fill_window(e.screen, 20, 1, 20, 40, e.attr.bright);
  return true;
}

bool print_text(Editor& e, const char* text) {
  bool ready = printer_ready(e);
  while (*text && ready) {
    uint8_t status = pc::printer_print(e.m, kPrinter, static_cast<uint8_t>(*text));
    if (status & kIoError) ready = printer_ready(e);  // the same character again once the printer is ready
    else ++text;
  }
  return ready;
}

void print_directory(Editor& e, bool mini) {
  if (!printer_ready(e)) return;
  e.current = e.dir.head();
  bool ok = printer_ready(e);
  int page_groups = kFullPageGroups;
  if (mini) {
    ok = print_text(e, kMiniSetup);
    page_groups = kMiniPageGroups;
  }
  if (!ok) return;
  ok = print_text(e, texts::kHeading);

  screen::fill_window(e.screen, 22, 1, 22, 80, e.attr.text);
  int lines = 0, groups = 0;
  bool esc = false;
  while (e.current && ok && !esc) {
    screen::put_text_attr(e.screen, 22, 1, e.attr.bright, texts::kPrinting);
    char line[kLineWidth + sizeof kLineEnd];
    format_line(e, line);
    std::strcat(line, kLineEnd);
    ok = print_text(e, line);
    e.current = e.current->next;
    if (lines == 3 && ok) {
      lines = 0;
      ok = print_text(e, kLineEnd);
      ++groups;
    } else {
      ++lines;
    }
    if (groups == page_groups && ok) {
      groups = 0;
      ok = print_text(e, kFormFeed);
    }
    if (pc::dos_key_waiting(e.m) && screen::read_key(e.screen) == key::kEsc) esc = true;
  }
  if (mini && ok) print_text(e, kMiniReset);
}

}  // namespace teledit
