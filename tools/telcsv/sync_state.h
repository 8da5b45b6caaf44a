// What the directory and its address book folder looked like at the last sync, kept beside
// TEL.DAT as TEL.SYN: the folder, and for each card that an entry came from or went to, the
// card's file name, a hash of its whole content and the entry's record as it stood. A text file
// of our own: a line "desk-tel-sync 1", a line "folder<TAB>PATH", then a line a pair,
// "card<TAB>FILE<TAB>HASH<TAB>RECORD", the hash 16 hexadecimal digits, the record body in hex,
// and a line for each card left out, "left<TAB>FILE<TAB>HASH".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telcsv {

inline constexpr char kSyncStateFile[] = "TEL.SYN";
// The new state while it is written, removed and made anew by the next save after a crash.
inline constexpr char kSyncStateNewFile[] = "TEL.S$$";

struct SyncPair {
  std::string file;        // the card's name in the folder
  uint64_t card_hash = 0;  // content_hash of the card file as it was
  std::string entry;       // the entry's record body (the record from offset 1) as it was
  bool operator==(const SyncPair&) const = default;
};

// A card the directory could not hold, as it was: named at the sync that found it so, and quietly
// left out after, until it changes.
struct LeftOut {
  std::string file;
  uint64_t card_hash = 0;
  bool operator==(const LeftOut&) const = default;
};

struct SyncState {
  std::string folder;  // the folder synced with, absolute
  std::vector<SyncPair> pairs;
  std::vector<LeftOut> left_out;
  bool operator==(const SyncState&) const = default;
};

// FNV-1a, 64 bits: a change of a card shows as a change of its hash.
uint64_t content_hash(std::string_view bytes);

std::string state_text(const SyncState& state);
// False when the text is no state of ours or a line of it is damaged: a sync then stops rather
// than take every card for a new one.
bool read_state(std::string_view text, SyncState& state);

}  // namespace telcsv
