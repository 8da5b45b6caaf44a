// The diskette prompt and the change of text volume.
#include "pageman/volumes.h"

#include "pageman/document.h"
#include "pageman/screen.h"
#include "pageman/texts.h"
#include "pc/calls/bios_calls.h"
#include "pc/calls/dos_calls.h"

namespace pageman {

bool mount_volume(Viewer& v, uint8_t letter) {
  if (letter == v.text.volume_letter) return true;
  blank_screen(v);
  show_at(v, texts::kInsertDiskette, {10, 31}, {10, 11});
  pc::video_write_char(v.m, letter, 1);  // beside the text, the cursor stays
  show_at(v, texts::kPressEnterWhenReady, {11, 28}, {11, 8});
  for (;;) {
    if (pc::dos_read_key_raw(v.m) != '\r') return false;
    if (v.text.volume_letter != 0) close_descriptor(v, v.doc.volume_fcb);
    v.text.volume_letter = 0;  // until the open succeeds, nothing is mounted
    set_volume_extension(v, letter);
    if (open_descriptor(v, v.doc.volume_fcb)) {
      v.text.volume_letter = letter;
      return true;
    }
  }
}

}  // namespace pageman
