// Start-up and exit of the viewer.
#include "pageman/pageman.h"

#include <string>

#include "pageman/document.h"
#include "pageman/menu.h"
#include "pageman/screen.h"
#include "pageman/texts.h"
#include "pageman/viewer.h"
#include "pc/machine/address_map.h"
#include "pc/calls/bios_calls.h"
#include "pc/calls/dos_calls.h"
#include "pc/calls/program_prefix.h"
#include "pc/machine/keyboard.h"

namespace pageman {

namespace {

constexpr uint16_t kHiddenCursor = 0x2010;
constexpr uint16_t kMonoCursor = 0x0B0C;
constexpr uint16_t kColourCursor = 0x0607;
using pc::prefix::kTail;
using pc::prefix::kTailLength;

pc::FarPtr keyboard_flags() { return pc::bios_data(pc::bda::kKbdFlags); }

// The command tail after its leading blank, up to the first CR or full stop.
std::string base_name(pc::Machine& m) {
  uint16_t psp = m.process().psp;
  uint8_t length = m.mem().read8({psp, kTailLength});
  std::string name;
  for (uint16_t at = kTail + 1; at < kTail + length; ++at) {
    char c = static_cast<char>(m.mem().read8({psp, at}));
    if (c == '\r' || c == '.') break;
    name += c;
  }
  return name;
}

void allocate_buffers(Viewer& v) {
  v.doc.lookup_table = v.m.near_alloc(kLookupTableSize);
  v.doc.contents_buffer = v.m.near_alloc(kContentsSize);
  v.text.chunk = v.m.near_alloc(kChunkSize);
}

// The cursor shown again and Num Lock as the user had it.
void restore_console(Viewer& v) {
  pc::video_set_cursor_shape(v.m, v.screen.video_mode == 7 ? kMonoCursor : kColourCursor);
  pc::Memory& mem = v.m.mem();
  mem.write8(keyboard_flags(), (mem.read8(keyboard_flags()) & ~pc::shift::kNumLock) | v.num_lock_at_start);
}

[[noreturn]] void end_early(Viewer& v, const char* message) {
  pc::dos_print_string(v.m, message);
  restore_console(v);
  pc::dos_exit(v.m, 0);
}

[[noreturn]] void end_with_files_open(Viewer& v, const char* message) {
  close_descriptor(v, v.doc.contents_fcb);
  close_descriptor(v, v.doc.volume_fcb);
  end_early(v, message);
}

void start_up(Viewer& v) {
  pc::Memory& mem = v.m.mem();
  v.num_lock_at_start = mem.read8(keyboard_flags()) & pc::shift::kNumLock;
  mem.write8(keyboard_flags(), mem.read8(keyboard_flags()) | pc::shift::kNumLock);
  std::string name = base_name(v.m);
  pc::video_set_cursor_shape(v.m, kHiddenCursor);
  v.screen.video_mode = pc::video_get_mode(v.m).mode;
  if (v.screen.video_mode == 0 || v.screen.video_mode == 2 || v.screen.video_mode == 7) v.screen.background_colour = 0;

  if (name.size() > kNameFieldSize) end_early(v, texts::kNameTooLong);
  make_descriptors(v, name);
  allocate_buffers(v);
  if (!open_descriptor(v, v.doc.contents_fcb)) end_early(v, texts::kNoContents);
  open_with_prompt(v, v.doc.volume_fcb);
  v.text.volume_letter = 'A';
  open_with_prompt(v, v.doc.lookup_fcb);
  read_contents(v);
  read_lookup_table(v);
  if (!find_entry(v, 0)) end_with_files_open(v, texts::kNoTopics);
  if (v.doc.lookup_entries == 0) end_with_files_open(v, texts::kNoLookupEntries);
  start_menu(v);
}

[[noreturn]] void leave(Viewer& v) {
  blank_screen(v);
  close_descriptor(v, v.doc.contents_fcb);
  if (v.text.volume_letter != 0) close_descriptor(v, v.doc.volume_fcb);
  restore_console(v);
  pc::dos_exit(v.m, 0);
}

}  // namespace

int pageman_main(pc::Machine& m) {
  Viewer v(m);
  start_up(v);
  topic_menu(v);
  leave(v);
}

}  // namespace pageman
