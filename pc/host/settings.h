// The platform's settings: environment variables with the DESK_ prefix (printer targets, drive
// folders, the console's video mode, the virtual printer's paper, the runtime folder) and the
// user's NO_COLOR, read once when a program starts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pc/host/printers/dot_matrix/paper.h"

namespace pc::host {

// Looks a variable up; null when it is not set.
using EnvLookup = std::function<const char*(const char*)>;
// The process's own environment.
EnvLookup process_environment();

struct PlatformSettings {
  std::array<std::string, 3> printers;  // DESK_LPT1..3 as given; empty: not set
  std::array<std::string, 26> drives;   // DESK_DRIVE_A..Z as absolute folders; empty: unmapped
  std::optional<uint8_t> video_mode;    // DESK_VIDEO; none: chosen from the terminal
  // DESK_PAPER; none: the locale's paper size, asked only when a printer renders on paper.
  std::optional<dot_matrix::Paper> paper;
  std::string default_printer_file;     // where LPT1 prints when DESK_LPT1 is not set
  // NO_COLOR is set and not empty (no-color.org): the terminal is drawn on as one without colours.
  bool no_colour = false;
};

// Reads every setting. `cwd` makes relative drive folders absolute. False with a message in
// `error` when a value cannot be used; nothing is changed anywhere then.
bool read_settings(const EnvLookup& env, const std::string& cwd, PlatformSettings& out, std::string& error);

// The folder for the resident host's socket: DESK_RUNTIME_DIR, else $XDG_RUNTIME_DIR/desk, else
// /tmp/desk-UID.
std::string runtime_dir(const EnvLookup& env, unsigned uid);
std::string runtime_dir();

// LPT1's file with no setting: $XDG_DATA_HOME/desk/LPT1.PRN, else ~/.local/share/desk/LPT1.PRN.
// Empty when no home folder is known.
std::string default_printer_file(const EnvLookup& env);

}  // namespace pc::host
