// Reading both sides and the state, refusing what is unsafe, and writing in the safe order.
#include "tools/telcsv/sync.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <unordered_map>

#include "pc/calls/dos_calls.h"
#include "screen/heap.h"
#include "teledit/command_words.h"
#include "teledit/directory_file.h"
#include "teledit/directory_fit.h"
#include "teledit/directory_store.h"
#include "tools/telcsv/editor_watch.h"
#include "tools/telcsv/sync_plan.h"
#include "tools/telcsv/vdir.h"

namespace telcsv {

namespace {

using teledit::counted;
using teledit::put_error;
using teledit::put_line;

// A file of the current folder through DOS; false when it cannot be opened or read.
bool read_dos_file(pc::Machine& m, const char* name, std::string& out) {
  out.clear();
  pc::DosResult open = pc::dos_open(m, name, 0);
  if (!open.ok) return false;
  char chunk[4096];
  pc::DosResult got;
  while ((got = pc::dos_read(m, open.value, chunk, sizeof chunk)).ok && got.value > 0) out.append(chunk, got.value);
  pc::dos_close(m, open.value);
  return got.ok;
}

bool replace_with(pc::Machine& m, const teledit::ReplaceNames& names, const std::string& bytes) {
  return teledit::replace_file(m, names, [&](uint16_t h) {
    return teledit::write_bytes(m, h, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  });
}

// A random UID in the form of a UUID (version 4), as address books make them.
std::string random_uid(std::mt19937_64& random) {
  uint64_t high = random(), low = random();
  high = (high & ~0xF000ull) | 0x4000ull;
  low = (low & ~(3ull << 62)) | (2ull << 62);
  char uid[40];
  std::snprintf(uid, sizeof uid, "%08llx-%04llx-%04llx-%04llx-%012llx", static_cast<unsigned long long>(high >> 32),
                static_cast<unsigned long long>(high >> 16 & 0xFFFF), static_cast<unsigned long long>(high & 0xFFFF),
                static_cast<unsigned long long>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
  return uid;
}

bool write_cards(pc::Machine& m, const std::string& folder, const std::vector<VdirCard>& cards, const SyncPlan& plan) {
  // A temporary card of a sync that was stopped is made anew, never written through.
  remove_vdir_leftovers(folder);
  std::unordered_map<std::string, const std::string*> read;
  for (const VdirCard& c : cards) read.emplace(c.file, &c.text);
  auto was = [&read](const std::string& file) {
    auto at = read.find(file);
    return at == read.end() ? nullptr : at->second;
  };
  std::string error;
  for (const VdirCard& c : plan.writes)
    if (!write_vdir_card(folder, c, was(c.file), error)) break;
  if (error.empty())
    for (const std::string& file : plan.deletions)
      if (!delete_vdir_card(folder, file, *was(file), error)) break;
  if (error.empty()) return true;
  put_error(m, "Cannot write the card " + error +
                   ". TEL.DAT and TEL.SYN are as they were; the next sync " "finishes the work.");
  return false;
}

// A teledit with this folder's directory open, named with `then` after it.
bool editor_running(pc::Machine& m, const std::string& then) {
  std::vector<int> editors = editors_in(".");
  if (editors.empty()) return false;
  put_error(m, "teledit (process " + std::to_string(editors[0]) + ") has this folder's TEL.DAT open: end it first. " +
                   then);
  return true;
}

// The state of the last sync with `folder` (`kept`: there was one), or a new one; false, with the
// reason told, for a damaged state or one of another folder.
bool read_last_sync(pc::Machine& m, const std::string& folder, SyncState& last, bool& kept) {
  std::string text;
  kept = read_dos_file(m, kSyncStateFile, text);
  if (!kept) {
    last.folder = folder;
    return true;
  }
  const std::string name = kSyncStateFile;
  if (!read_state(text, last)) {
    put_error(
        m,
        name +
            " is damaged: nothing synced. Remove it to sync as for the first time (entries and cards " "that match are paired again).");
    return false;
  }
  if (last.folder == folder) return true;
  put_error(m, "TEL.DAT was last synced with " + last.folder + ": nothing synced. Remove " + name +
                   " to sync it with " + folder + ".");
  return false;
}

}  // namespace

int sync_directory(pc::Machine& m, const std::string& folder_given) {
  std::error_code ec;
  std::string folder = std::filesystem::canonical(folder_given, ec).string();
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    put_error(m, "There is no folder " + folder_given + " to sync with.");
    return 1;
  }
  if (editor_running(m, "Nothing synced.")) return 1;

  std::string before;
  bool had_directory = read_dos_file(m, teledit::kDirectoryFile, before);
  screen::Heap heap(0x20000);
  teledit::DirectoryList dir([&heap](uint16_t n) { return heap.share(n); });
  teledit::LoadResult loaded = teledit::load_records(m, teledit::kDirectoryFile, dir, teledit::kLargestLimit);
  if (loaded == teledit::LoadResult::bad_length || loaded == teledit::LoadResult::too_large) {
    put_error(m, "TEL.DAT is damaged or too large: use TELRESTR to restore the backup. Nothing synced.");
    return 1;
  }
  const bool had_entries = !dir.empty();

  SyncState last;
  bool state_kept = false;
  if (!read_last_sync(m, folder, last, state_kept)) return 1;

  std::vector<VdirCard> cards;
  std::string error;
  if (!read_vdir(folder, cards, error)) {
    put_error(m, "Cannot read " + error + ". Nothing synced.");
    return 1;
  }
  std::mt19937_64 random{std::random_device{}()};
  SyncPlan plan = plan_sync(dir, cards, last, [&random] { return random_uid(random); });
  if (had_entries && dir.empty()) {
    // The editor never saves an empty directory: a folder emptied, or another one, is no reason
    // to lose the whole directory.
    put_error(m, "Every entry would be deleted: nothing synced. TEL.DAT and " + folder_given + " are as they were.");
    return 1;
  }

  for (const std::string& r : plan.refusals) put_error(m, r);
  for (const std::string& c : plan.conflicts) put_error(m, c);
  if (!write_cards(m, folder, cards, plan)) return 1;
  if (plan.directory_changed) {
    // An editor started since would save over the new directory: the cards it lacks would then
    // look deleted in the directory at the next sync.
    if (editor_running(m, "TEL.DAT is as it was; the next sync finishes the work.")) return 1;
    std::string now;
    if (read_dos_file(m, teledit::kDirectoryFile, now) != had_directory || now != before) {
      put_error(m, "TEL.DAT was changed while the sync ran: it is left as it is. Sync again.");
      return 1;
    }
    if (!teledit::replace_file(m, teledit::ReplaceNames{},
                               [&](uint16_t h) { return teledit::write_records(m, h, dir); })) {
      put_error(m, "Directory not saved: check the drive. TEL.DAT is as it was; the next sync finishes the work.");
      return 1;
    }
  }
  if (plan.state != last || !state_kept) {
    teledit::ReplaceNames names{kSyncStateFile, nullptr, kSyncStateNewFile, nullptr};
    if (!replace_with(m, names, state_text(plan.state))) {
      put_error(m, std::string(kSyncStateFile) + " not saved: check the drive. The next sync pairs the cards again.");
      return 1;
    }
  }
  std::string done = "Synced TEL.DAT with " + folder_given + ": " + counted(plan.writes.size(), "card", "cards") +
                     " written, " + std::to_string(plan.deletions.size()) + " deleted; " +
                     counted(plan.entries_added, "entry", "entries") + " added, " +
                     std::to_string(plan.entries_changed) + " changed, " + std::to_string(plan.entries_deleted) +
                     " deleted";
  if (!plan.state.left_out.empty()) done += "; " + counted(plan.state.left_out.size(), "card", "cards") + " left out";
  if (!plan.conflicts.empty()) done += "; " + counted(plan.conflicts.size(), "conflict", "conflicts");
  put_line(m, done + ".");
  return plan.conflicts.empty() ? 0 : 1;
}

}  // namespace telcsv
