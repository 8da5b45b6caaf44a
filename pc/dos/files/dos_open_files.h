// The files and devices a program has open: DOS's table of open files (one entry is shared by
// duplicated handles, and so is its position), the program's 20 handles, and the files opened
// through file control blocks, which the program finds again by the slot DOS notes in the block.
#pragma once

#include "pc/service_header.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos/files/dos_file_buffer.h"
#include "pc/dos/files/host_files.h"

namespace pc {

struct OpenFile {
  enum class Kind : uint8_t {
    file,        // a host file
    std_input,   // the standard streams as the program found them
    std_output,
    std_error,
    console,     // CON opened by name: the keyboard and the display, whatever is redirected
    nul,
    aux,         // no serial port is attached: output goes nowhere, input is at its end
    printer,
  };
  Kind kind = Kind::file;
  int printer = 0;               // printers: 0 = LPT1
  int fd = -1;                   // files: the host descriptor
  int drive = 0;                 // files: 0 = A
  uint8_t access = 2;            // 0 read, 1 write, 2 both
  bool write_protected = false;  // opened for writing on a read-only medium: writes fail as on a
                                 // write-protected diskette
  bool stream = false;           // a host pipe, terminal or device the companion tools asked for:
                                 // read and written in order, a character device to DOS
  bool written = false;
  bool to_commit = false;        // made or written: closing puts data and entry on the disk
  std::string folder;            // files: the host folder that holds it
  uint64_t position = 0;         // the handles' file pointer (past 4 GB only by the wide seek)
  bool stamp_set = false;        // function 57h set `stamp`: it outlasts later writes
  DosStamp stamp;
  uint64_t device = 0, inode = 0;  // files: the host file, to tell it under another entry
  // Files: another entry was opened on the same host file. Reads and writes keep the buffers of
  // such entries in step, and look at the other entries only then.
  bool shares_host_file = false;
  FileBuffer buffer;             // files: read ahead, or written and not yet put to the host
  uint16_t write_error = 0;      // a gathered write failed (DOS error): every later write, the
                                 // commit and the close report it

  OpenFile() = default;
  explicit OpenFile(Kind k, int printer_number = 0) : kind(k), printer(printer_number) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  bool is_file() const { return kind == Kind::file; }
  bool can_read() const { return access != 1; }
  bool can_write() const { return access != 0; }
  bool same_file(const OpenFile& other) const {
    return this != &other && is_file() && other.is_file() && device == other.device && inode == other.inode;
  }
  // Writes what is gathered, puts a set date and time back, commits what changed and closes the
  // host file; the host's error, or 0. `sync_folder`: the folder goes to the disk too (else the
  // caller sees to it).
  int finish(bool sync_folder = true);
};

// Where a file control block's file is kept: DOS notes it in the block's reserved bytes.
struct FcbSlot {
  uint16_t slot = 0;
  uint32_t tag = 0;  // tells a current slot from a block left over from an earlier open
};

class FileTable {
 public:
  static constexpr int kHandles = 20;
  static constexpr std::size_t kFcbFiles = 255;

  FileTable() { reset(); }

  // A handle's file (none: no file there). A call holds its share of the file while it works
  // with it, so the file outlives the call even when a critical-error handler closes or reuses
  // the handle meanwhile.
  std::shared_ptr<OpenFile> handle(uint16_t h) const { return h < kHandles ? handles_[h] : nullptr; }
  // The lowest free handle for `f`, or -1 when all are taken.
  int add_handle(std::shared_ptr<OpenFile> f);
  void set_handle(int h, std::shared_ptr<OpenFile> f) { handles_[static_cast<std::size_t>(h)] = std::move(f); }
  // Frees the handle; the file itself when no other handle or block shares it.
  std::shared_ptr<OpenFile> take_handle(uint16_t h);

  // False when DOS has no room for another file control block file.
  bool add_fcb_file(std::shared_ptr<OpenFile> f, FcbSlot& slot);
  std::shared_ptr<OpenFile> fcb_file(FcbSlot slot) const;
  std::shared_ptr<OpenFile> take_fcb_file(FcbSlot slot);

  // A program's end: the five standard handles again, nothing else open.
  void reset();
  // Every open file (one behind two handles is met twice).
  template <typename Visit>
  void for_each_file(Visit visit) const {
    for (const auto& h : handles_)
      if (h) visit(*h);
    for (const FcbEntry& e : fcb_files_)
      if (e.file) visit(*e.file);
  }

 private:
  struct FcbEntry {
    std::shared_ptr<OpenFile> file;
    uint32_t tag = 0;
  };
  std::array<std::shared_ptr<OpenFile>, kHandles> handles_;
  std::vector<FcbEntry> fcb_files_;
  uint32_t next_tag_ = 1;
};

}  // namespace pc
