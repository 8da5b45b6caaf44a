// The viewer's whole state, one object owned by the main routine and handed to every routine.
// The buffers that DOS fills (contents, lookup table, text chunk) and the file control blocks live
// in the machine's memory; this object holds their addresses and the positions into them.
#pragma once

#include <cstdint>

#include "pc/machine/machine.h"
#include "pc/machine/regs.h"

namespace pageman {

inline constexpr uint16_t kLookupTableSize = 3072;   // 384 entries of 8 bytes
inline constexpr uint16_t kLookupEntrySize = 8;
inline constexpr uint16_t kContentsSize = 18432;
inline constexpr uint16_t kChunkSize = 10240;
inline constexpr uint32_t kPositionLimit = 0x1000000;  // positions are 24-bit

enum class WindowMode : uint8_t { menu, text };

// `end_flag` of the renderer.
enum class EndFlag : uint8_t {
  filled = 0,       // the last drawing filled the window
  reached_end = 1,  // the last drawing reached the end of its data
  moving_back = 2,  // a backward movement is under way (text display only)
};

struct ScreenState {
  uint8_t video_mode = 3;
  uint8_t text_colour = 7;          // 0-15
  uint8_t selected_colour = 15;     // 0-15
  uint8_t background_colour = 1;    // 0-7, so the blink bit is never set
  WindowMode window_mode = WindowMode::menu;
};

// The three files and the two buffers that are read once at start-up.
struct Document {
  pc::FarPtr contents_fcb, volume_fcb, lookup_fcb;
  pc::FarPtr lookup_table;      // kLookupTableSize bytes
  pc::FarPtr contents_buffer;   // kContentsSize bytes
  uint16_t contents_read = 0;   // bytes of NAME.CON read; entry searches look at all of them
  uint16_t contents_end = 0;    // first byte the menu does not draw (<= contents_read)
  uint16_t lookup_entries = 0;  // whole entries read; the last one is `last_entry`
};

// The one window of a text volume, shared by the text display and printing.
struct TextWindow {
  pc::FarPtr chunk;                // kChunkSize bytes
  uint8_t volume_letter = 0;       // letter of the mounted volume; 0 while none is mounted
  uint32_t chunk_start = 0;        // position of the chunk's first byte
  uint16_t chunk_count = 0;        // bytes the last load read
  bool at_volume_end = false;      // the chunk reaches the end of the volume
  bool at_volume_start = false;    // the last backward load had to start at position 0
  uint32_t loads = 0;              // loads so far: tells the text display to repaint
};

// The topic menu's selection; offsets into the contents buffer.
struct MenuState {
  uint16_t menu_top = 0;
  uint16_t entry_start = 0;
  uint16_t entry_end = 0;        // the CR that ends the selected entry's dot-leader line
  uint16_t menu_stop = 0;
  uint16_t selected_lookup = 0;  // index of the lookup entry; moves with the selected entry
};

// What the renderer keeps between drawings.
struct WindowState {
  bool help_shown = false;
  const char* help_panel = nullptr;  // the panel drawn while `help_shown` is set
  uint8_t first_column = 21;
  const char* key_line = nullptr;    // "$"-terminated
  EndFlag end_flag = EndFlag::filled;
  uint16_t marker_cell = 0;          // row * columns + column of the menu marker drawn last
  uint16_t text_top = 0;             // chunk offset of the text display's top line
  uint32_t page_end = 0;             // volume position of the first line the last drawing left out
};

// A print-range bound: compared as one value, volume letter first, then the 24-bit position.
struct Bound {
  uint8_t letter = 0;  // 0: not set
  uint32_t position = 0;
  uint32_t value() const { return uint32_t{letter} << 24 | (position & 0xFFFFFF); }
  bool is_set() const { return letter != 0; }
  friend bool operator==(const Bound&, const Bound&) = default;
};

struct PrintState {
  Bound range_first, range_last;
  int first_marked = -1;  // lookup entries marked with F2 and F4, -1 when not marked
  int last_marked = -1;
  bool whole_document = false;
  bool first_chunk = false;
  bool margin_suppressed = false;
  bool volume_exhausted = false;
};

struct Viewer {
  explicit Viewer(pc::Machine& machine) : m(machine) {}

  pc::Machine& m;
  ScreenState screen;
  Document doc;
  TextWindow text;
  MenuState menu;
  WindowState window;
  PrintState print;
  uint8_t num_lock_at_start = 0;  // the Num Lock bit as the user had it
};

}  // namespace pageman
