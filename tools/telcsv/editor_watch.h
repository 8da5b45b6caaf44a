// Whether a directory editor of this user has the directory of a folder open. teledit reads
// TEL.DAT at its start and writes it at a save, holding no lock in between, so the sync looks
// for it as the system shows it: a process of the same user running teledit with that folder as
// its current directory (where it reads TEL.DAT). A directory written under such an editor would
// be overwritten by its next save, and the sync would take the entries lost for deleted.
#pragma once

#include <string>
#include <vector>

namespace telcsv {

// The process ids of this user's teledit processes whose current folder is `folder`.
std::vector<int> editors_in(const std::string& folder);

}  // namespace telcsv
