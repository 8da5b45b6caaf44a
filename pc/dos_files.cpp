// Placeholder until the file services land.
#include "pc/dos_files.h"

namespace pc {
DosFiles::DosFiles(Machine& m) : m_(m) {}
DosFiles::~DosFiles() = default;
bool DosFiles::service(Regs&) { return false; }
void DosFiles::close_all() {}
}  // namespace pc
