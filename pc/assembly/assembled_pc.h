// The PC assembled: a machine with the BIOS's and DOS's routines at their vectors and DOS's state
// in the machine's slot for system software. The backends, the resident host and the tests make
// one to have a machine that runs programs; the machine itself knows neither BIOS nor DOS.
#pragma once

#include <memory>

#include "pc/machine/machine.h"

namespace pc {

struct InstalledDos;

class AssembledPc {
 public:
  explicit AssembledPc(Backend& backend, const MachineConfig& config = {});
  ~AssembledPc();
  AssembledPc(const AssembledPc&) = delete;
  AssembledPc& operator=(const AssembledPc&) = delete;

  Machine& machine() { return machine_; }

 private:
  Machine machine_;
  std::unique_ptr<InstalledDos> dos_;
};

}  // namespace pc
