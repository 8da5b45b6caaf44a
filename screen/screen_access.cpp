// The screen access descriptor, retrace waits and the shadow-buffer update.
#include "screen/screen_access.h"

#include "pc/machine/address_map.h"
#include "pc/calls/bios_calls.h"

namespace screen {

namespace {
constexpr uint8_t kWaitsForDisplayEnable = 0x04;  // bit of 0040h:0087h on an enhanced adapter
}  // namespace

ScreenAccess screen_info(Screen& s) {
  pc::Machine& m = s.machine;
  pc::VideoModeInfo mode = pc::video_get_mode(m);
  ScreenAccess a;
  a.method = (mode.mode == 2 || mode.mode == 3) ? kRetraceAccess : kPlainAccess;
  a.bytes_per_row = static_cast<uint16_t>(mode.columns * 2);
  pc::FarPtr hardware{mode.mode == 7 ? pc::kMonoVideoSeg : pc::kColourVideoSeg, 0};
  a.buffer = pc::video_shadow_buffer(m, hardware);
  if (a.buffer.seg != hardware.seg) {
    a.method = kShadowAccess;
  } else {
    a.buffer = hardware;
    // An enhanced adapter's BIOS that does not wait for display enable needs no retrace waits.
    bool enhanced = m.mem().read16(pc::bios_data(pc::bda::kSavePointer)) != 0;
    bool waits = m.mem().read8(pc::bios_data(pc::bda::kEgaInfo)) & kWaitsForDisplayEnable;
    if (a.method == kRetraceAccess && enhanced && !waits) a.method = kPlainAccess;
  }
  return a;
}

void update_display(Screen& s, pc::FarPtr start, uint16_t byte_count) {
  auto cells = static_cast<uint16_t>((uint32_t{byte_count} + 1) / 2);
  if (cells != 0) pc::video_update_shadow(s.machine, start, cells);
}

void await_retrace(Screen& s, const ScreenAccess& a) {
  if (a.method != kRetraceAccess) return;
  pc::Machine& m = s.machine;
  uint8_t status = m.in(kCrtStatusPort);
  if (status & kVerticalRetrace) return;
  while (status & kHorizontalRetrace) status = m.in(kCrtStatusPort);  // let this retrace pass
  do {
    status = m.in(kCrtStatusPort);
  } while (!(status & (kHorizontalRetrace | kVerticalRetrace)));
}

}  // namespace screen
