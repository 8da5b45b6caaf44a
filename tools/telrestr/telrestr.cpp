// Restoring the directory from its backup.
#include "tools/telrestr/telrestr.h"

#include <string>
#include <vector>

#include "pc/calls/dos_calls.h"
#include "screen/heap.h"
#include "teledit/command_words.h"
#include "teledit/directory_file.h"
#include "teledit/record.h"

namespace telrestr {

namespace {
using teledit::put_line;
constexpr uint8_t kOpenRead = 0;

// The whole backup; false when it cannot be opened or read.
bool read_backup(pc::Machine& m, std::vector<uint8_t>& bytes) {
  pc::DosResult open = pc::dos_open(m, teledit::kBackupFile, kOpenRead);
  if (!open.ok) return false;
  uint8_t chunk[4096];
  bool ok = true;
  for (;;) {
    pc::DosResult got = pc::dos_read(m, open.value, chunk, sizeof chunk);
    if (!got.ok) ok = false;
    if (!got.ok || got.value == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got.value);
  }
  pc::dos_close(m, open.value);
  return ok;
}
}  // namespace

int telrestr_main(pc::Machine& m) {
  if (!teledit::command_words(m).empty()) {
    put_line(m, "Usage: telrestr   (restores TEL.BAK as TEL.DAT)");
    return 1;
  }
  std::vector<uint8_t> backup;
  if (!read_backup(m, backup)) {
    put_line(m, "There is no backup TEL.BAK to restore: nothing was changed.");
    return 1;
  }
  // A backup that is itself damaged would only replace one damaged directory by another.
  screen::Heap heap(0x20000);
  teledit::DirectoryList check([&heap](uint16_t n) { return heap.allocate(n); });
  if (teledit::load_records(m, teledit::kBackupFile, check, 40960) ==
      teledit::LoadResult::bad_length) {
    put_line(m, "TEL.BAK is damaged too: nothing was changed.");
    return 1;
  }
  teledit::ReplaceNames names;
  names.backup = nullptr;
  auto write = [&m, &backup](uint16_t handle) { return teledit::write_bytes(m, handle, backup.data(), backup.size()); };
  if (!teledit::replace_file(m, names, write)) {
    put_line(m, "TEL.DAT could not be restored: check the drive. TEL.DAT and TEL.BAK are as they were.");
    return 1;
  }
  put_line(m, "TEL.DAT restored from TEL.BAK (" + std::to_string(backup.size()) + " bytes).");
  return 0;
}

}  // namespace telrestr
