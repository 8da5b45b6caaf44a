// The help loop.
#include "pageman/help.h"

#include <span>

#include "pageman/help_panels.h"
#include "pageman/renderer.h"
#include "pageman/screen.h"
#include "pc/calls/dos_calls.h"

namespace pageman {

namespace {

constexpr const char* kMenuPanels[] = {panels::kSelectingTopics, panels::kPrintingTopics, panels::kChangingColors};
constexpr const char* kTextPanels[] = {panels::kDisplayingTopics, panels::kLocatingTopics};

std::span<const char* const> panels_of(const Viewer& v, HelpSequence sequence) {
  if (sequence == HelpSequence::text) return kTextPanels;
  // The colour keys do nothing on the monochrome display, so their panel is left out there.
  std::span<const char* const> all = kMenuPanels;
  return v.screen.video_mode == 7 ? all.first(2) : all;
}

}  // namespace

void show_help(Viewer& v, HelpSequence sequence) {
  std::span<const char* const> panels = panels_of(v, sequence);
  v.window.first_column = forty_columns(v) ? 1 : 21;
  v.screen.window_mode = WindowMode::text;
  paint_window(v);
  for (std::size_t shown = 0;; shown = (shown + 1) % panels.size()) {
    v.window.help_shown = true;
    v.window.help_panel = panels[shown];
    draw_window(v, 0);
    v.window.help_shown = false;
    for (;;) {
      uint8_t key = pc::dos_read_key_raw(v.m);
      if (key == 0x1B) return;
      if (key == 0x0D) break;
    }
  }
}

}  // namespace pageman
