// The two-way sync between the directory and an address book folder, worked out in memory: which
// entry each card of the last sync belongs to now, what changed on either side since, and so
// which cards to write or delete, how the directory changes (applied to it here, by the editor's
// rules for what it may hold) and the state to keep. Nothing is read or written here.
//
// An entry is found again by its record as the state holds it, else by the record its card maps
// to now (a sync stopped after writing the card or TEL.DAT), else by its last name and initials
// (a changed number or comment). A card whose content and entry match what the state would record
// is taken as that pair, so a sync stopped at any write is finished by the next, nothing doubled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "teledit/directory_list.h"
#include "tools/telcsv/sync_state.h"

namespace telcsv {

struct VdirCard {
  std::string file;  // its name in the folder
  std::string text;
};

struct SyncPlan {
  std::vector<VdirCard> writes;         // new and changed cards
  std::vector<std::string> deletions;   // cards of entries deleted in the directory
  bool directory_changed = false;
  SyncState state;                      // to keep once both sides are written
  // Changed on both sides: both versions kept, each named here. The card stays as it is and its
  // version joins the directory beside the entry as it was there; that entry is no card's now
  // and goes to a new card at the next sync unless the user deletes it before.
  std::vector<std::string> conflicts;
  // Cards the directory cannot hold, left as they are: each named at the sync that finds it so
  // (new or changed), and counted in state.left_out at every sync.
  std::vector<std::string> refusals;
  int entries_added = 0, entries_changed = 0, entries_deleted = 0;
};

// A UID for a new card.
using NewUid = std::function<std::string()>;

// `dir` becomes the directory to write; `cards` are the folder's cards.
SyncPlan plan_sync(teledit::DirectoryList& dir, const std::vector<VdirCard>& cards, const SyncState& last,
                   const NewUid& new_uid);

}  // namespace telcsv
