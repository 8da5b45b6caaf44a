// DOS file services: handles, file control blocks, drives and directories, on host folders.
// DosFiles is the state they share (drives, open files, searches) and the critical-error path
// every drive access goes through.
#pragma once

#include "pc/service_header.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/files/dos_open_files.h"
#include "pc/dos/files/drives.h"
#include "pc/dos/files/host_errors.h"
#include "pc/dos/files/host_files.h"
#include "pc/machine/regs.h"

namespace pc {

class Machine;

// Where on the disk DOS was working, as interrupt 24h is told (bits 1-2 of AH).
enum class DiskArea : uint8_t { fat = 1, directory = 2, data = 3 };

// How a drive access ended once the program's critical-error handler had its say.
enum class Attempt : uint8_t {
  done,     // it worked (a write may have come back short)
  ignored,  // the handler said ignore: done, with nothing transferred
  failed,   // the call fails with `error`
  unwound,  // the handler went back to the program's call: give up at once
};
struct AccessResult {
  Attempt result = Attempt::done;
  uint16_t error = 0;
  uint32_t count = 0;  // bytes moved
};

// A directory search (functions 4Eh/4Fh): the folder's entries when it began, so that a
// program may delete what it finds while it goes on searching.
struct DirectorySearch {
  uint16_t id = 0;
  int drive = 0;
  std::string folder;
  std::vector<std::string> names;  // "." and ".." first in a subdirectory
};

class DosFiles {
 public:
  explicit DosFiles(Machine& m);
  ~DosFiles();

  Machine& machine() { return m_; }
  DriveTable& drives() { return drives_; }
  FileTable& files() { return files_; }

  // Closes every handle a program left open (at its end).
  void close_all();
  // Closes the host file of `f`, its last share, as OpenFile::finish does, but leaves its folder
  // to settle_entries (see entry_changed).
  int close_file(OpenFile& f);
  // The entries of `folder` changed (a file made or written was closed, a file renamed): they
  // reach the disk when the program next waits or ends, so that a save of several steps puts its
  // folder on the disk once.
  void entry_changed(const std::string& folder);
  // Before the program waits: read-ahead is let go (a file read after the wait is read as it is
  // on the disk then), and the changed folders are put on the disk.
  void before_wait();

  // A DOS operation on a drive. A fault injected into the drive, or a host error that DOS meets
  // as a device failure, raises interrupt 24h; `attempt` (a callable giving a HostStatus) runs
  // again while the handler answers retry. Inline, for every read and write passes here.
  template <typename Try>
  AccessResult access(int drive, HostAccess kind, DiskArea area, Try&& attempt) {
    for (;;) {
      HostStatus s;
      if (int e = drives_.at(drive).fault == DriveFault::none ? 0 : injected_error(drive, kind)) {
        s.error = e;
      } else {
        s = attempt();
      }
      if (s.ok()) return {Attempt::done, 0, s.count};
      if (std::optional<AccessResult> end = after_error(drive, kind, area, s)) return *end;
    }
  }

  // The host folder of the program's own data (its help file, its documents), where an open of
  // a name alone that is not in the current directory looks next, and opens for reading: so a
  // program finds what was installed with it from any folder. Empty: none.
  const std::string& data_folder() const { return data_folder_; }
  void set_data_folder(std::string folder) { data_folder_ = std::move(folder); }

  // The rest of a console line that a handle read did not take yet.
  std::string& console_pending() { return console_pending_; }

  uint16_t add_search(DirectorySearch s);
  const DirectorySearch* search(uint16_t id) const;

 private:
  static constexpr std::size_t kSearches = 64;  // directory searches a program may interleave

  // The host error a fault injected into the drive gives this kind of access, or 0.
  int injected_error(int drive, HostAccess kind) const;
  // Puts the changed folders on the disk.
  void settle_entries();
  // How an access that met `failed` ends: as DOS takes the host's error, and when that is a
  // device failure, as the program's critical-error handler answers; empty when it said retry.
  std::optional<AccessResult> after_error(int drive, HostAccess kind, DiskArea area, const HostStatus& failed);

  Machine& m_;
  DriveTable drives_;
  FileTable files_;
  std::string console_pending_;
  std::string data_folder_;
  std::vector<DirectorySearch> searches_;  // oldest first
  std::vector<std::string> unsettled_folders_;  // whose entry changes are not yet on the disk
  uint16_t next_search_id_ = 1;
};

}  // namespace pc
