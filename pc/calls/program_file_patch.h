// Patching bytes inside an existing program file by its DOS name, the update-in-place write a
// configurator saves a program's settings block with. In place when the file can be opened for
// writing; a running program cannot be on Linux (ETXTBSY), so then a patched copy is written
// beside it (beside the file a link names) and renamed over it, keeping owner, mode, ACLs and
// extended attributes; the copy's name, `.NAME.MAKER-` and six letters or digits, marks it as the
// maker's, and copies that a run killed part way left behind are removed when no other copy is
// being written there (see host_copy_folder.h), whatever their mode. Either way nothing
// but the patched bytes changes, the data and the folder reach the disk, and what was written is
// read back. The position is 64 bits: a program file may be larger than DOS's 4 GB. Failures
// reach the program as DOS's would: a device failure through interrupt 24h, anything else as a
// file that did not open or a write that did not complete.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

struct FilePatch {
  bool opened = false;   // the file was found and could be taken for the update
  bool written = false;  // every byte went out, is on the disk and reads back as written
};

FilePatch patch_file(Machine& m, const char* name, uint64_t position, const uint8_t* data, uint32_t count,
                     const char* maker);

}  // namespace pc
