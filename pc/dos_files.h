// DOS file services: handles, file control blocks, drives and directories, on host folders.
#pragma once

#include <memory>

#include "pc/drives.h"
#include "pc/regs.h"

namespace pc {

class Machine;

class DosFiles {
 public:
  explicit DosFiles(Machine& m);
  ~DosFiles();

  DriveTable& drives() { return drives_; }

  // The file and drive functions of interrupt 21h; false when AH is none of them.
  bool service(Regs& r);
  // Closes every handle a program left open (at its end).
  void close_all();

 private:
  Machine& m_;
  DriveTable drives_;
};

}  // namespace pc
