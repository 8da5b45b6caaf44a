// An address book folder as vdirsyncer and khard keep it (a "vdir"): one card to a file named
// NAME.vcf. Read and written on the host itself, since DOS lists only short names. A card is
// written whole under a temporary name beginning with a dot (which vdirsyncer and khard pass
// over), put on the disk, and renamed over its name, so that a reader finds the old card or the
// new one and never part of it.
#pragma once

#include <string>
#include <vector>

#include "tools/telcsv/sync_plan.h"

namespace telcsv {

// The cards of `folder` in the order of their names; false with the reason when it cannot be
// read. Names beginning with a dot, or holding a control character, are not cards.
bool read_vdir(const std::string& folder, std::vector<VdirCard>& cards, std::string& error);

// `was`: the card as the sync read it, or null for a new card. A card found changed since (by
// vdirsyncer or khard while the sync ran), or a new card's name found taken, is left as it is
// and the write fails.
bool write_vdir_card(const std::string& folder, const VdirCard& card, const std::string* was, std::string& error);

// Removes the temporary files a stopped sync left in `folder`.
void remove_vdir_leftovers(const std::string& folder);

// A card already gone counts as deleted; one changed since the sync read it (`was`) is kept.
bool delete_vdir_card(const std::string& folder, const std::string& file, const std::string& was, std::string& error);

}  // namespace telcsv
