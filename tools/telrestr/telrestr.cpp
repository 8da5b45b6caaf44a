// Restoring the directory from its backup.
#include "tools/telrestr/telrestr.h"

#include <string>
#include <vector>

#include "pc/calls/dos_calls.h"
#include "teledit/command_words.h"
#include "teledit/directory_file.h"
#include "teledit/directory_fit.h"
#include "teledit/directory_store.h"
#include "teledit/record.h"
#include "tools/command_line/command_line_on_pc.h"

namespace telrestr {

namespace {
using teledit::put_error;
using teledit::put_line;
constexpr uint8_t kOpenRead = 0;
constexpr uint16_t kLimit = teledit::kLargestLimit;  // the editor's directory limit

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

// Why the editor would not load `backup` whole, or empty when it would.
std::string refusal(const std::vector<uint8_t>& backup) {
  if (backup.empty()) return "TEL.BAK is empty";
  switch (teledit::editor_fit(backup)) {
    case teledit::Fit::bad_length: return "TEL.BAK is damaged too (a record of a bad length)";
    case teledit::Fit::past_limit:
      return "TEL.BAK holds more than the editor's " + std::to_string(kLimit) + " characters";
    // The editor drops a last record cut short without a word: that would lose an entry.
    case teledit::Fit::cut_short: return "TEL.BAK ends in a record cut short";
    case teledit::Fit::whole: break;
  }
  return {};
}

const tool_command_line::Tool kTool = {"telrestr",
                                       {""},
                                       "Restores the backup TEL.BAK as TEL.DAT, if the editor would load it whole.\n",
                                       {}};

}  // namespace

int telrestr_main(pc::Machine& m) {
  namespace cl = tool_command_line;
  cl::CommandLine line = cl::read_command_line(kTool, teledit::command_words(m));
  if (cl::Answer a; cl::answered(kTool, line, a)) return cl::tell_on_pc(m, a);
  if (!line.operands.empty())
    return cl::tell_on_pc(m, cl::wrong_command_line(kTool, "unexpected word " + line.operands[0]));
  std::vector<uint8_t> backup;
  if (!read_backup(m, backup)) {
    put_error(m, "There is no backup TEL.BAK to restore: nothing was changed.");
    return 1;
  }
  // Only a backup the editor loads whole replaces the directory.
  if (std::string why = refusal(backup); !why.empty()) {
    put_error(m, why + ": nothing was changed.");
    return 1;
  }
  teledit::ReplaceNames names;
  names.backup = nullptr;
  auto write = [&m, &backup](uint16_t handle) { return teledit::write_bytes(m, handle, backup.data(), backup.size()); };
  if (!teledit::replace_file(m, names, write)) {
    put_error(m, "TEL.DAT could not be restored: check the drive. TEL.DAT and TEL.BAK are as they were.");
    return 1;
  }
  put_line(m, "TEL.DAT restored from TEL.BAK (" + std::to_string(backup.size()) + " bytes).");
  return 0;
}

}  // namespace telrestr
