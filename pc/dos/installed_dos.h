// DOS as installed on a machine: its own state and its file services, kept in the machine's slot
// for system software, where every DOS routine finds them from the machine it runs on.
#pragma once

#include "pc/service_header.h"

#include "pc/dos/dos_state.h"
#include "pc/dos/files/dos_files.h"
#include "pc/machine/machine.h"

namespace pc {

struct InstalledDos final : InstalledSoftware {
  explicit InstalledDos(Machine& m) : files(m) {}
  void before_wait() override { files.before_wait(); }
  DosState state;
  DosFiles files;
};

inline DosState& dos_state(Machine& m) { return static_cast<InstalledDos&>(m.software()).state; }
inline DosFiles& dos_files(Machine& m) { return static_cast<InstalledDos&>(m.software()).files; }

}  // namespace pc
