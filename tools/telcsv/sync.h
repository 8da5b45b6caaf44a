// `telcsv sync FOLDER`: the directory TEL.DAT and an address book folder (a vdir, as vdirsyncer
// and khard keep one) brought in step both ways, with the state of the last sync kept beside
// TEL.DAT in TEL.SYN. The writes go in an order that a sync stopped at any point leaves both
// sides whole and the next one finishes the work: the cards first (each written whole and
// renamed into place), then TEL.DAT by the editor's safe save, the state last.
#pragma once

#include <string>

namespace pc {
class Machine;
}

namespace telcsv {

// 0 in step; 1 with a conflict (both versions kept, each named), or when the sync was refused or
// failed (nothing written, or what was written finished by the next sync).
int sync_directory(pc::Machine& m, const std::string& folder);

}  // namespace telcsv
