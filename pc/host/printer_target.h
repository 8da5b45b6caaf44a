// One parallel printer on the host: a line-printer device, a file, or a command that receives
// the output (`|command`). The BIOS status bits come from the target's state.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/calls/printer_status.h"
#include "pc/host/settings.h"
#include "pc/machine/machine.h"

namespace pc::host {


// The BIOS status of a line-printer device's LPGETSTATUS byte (the time-out bit is the BIOS's).
constexpr uint8_t bios_status_of_lp(int lp_status) { return static_cast<uint8_t>((lp_status & 0xF8) ^ 0x48); }
// The status after a write that failed with the host error `err`.
uint8_t status_of_write_error(int err);

class PrinterTarget {
 public:
  enum class Kind : uint8_t { none, device, file, command };

  // `setting` is a path (a device is recognised as a character device) or "|command"; empty:
  // no printer. `create_folder`: the file's folder is made when missing (the default file).
  explicit PrinterTarget(std::string setting, bool create_folder = false);
  ~PrinterTarget();
  PrinterTarget(const PrinterTarget&) = delete;
  PrinterTarget& operator=(const PrinterTarget&) = delete;

  bool present() const { return kind_ != Kind::none; }
  Kind kind() const { return kind_; }
  uint8_t status();
  uint8_t write(uint8_t ch);
  uint8_t init() { return status(); }
  // Puts out what a file target holds back; a machine calls it before it waits.
  void flush();
  // The program has ended: a command sees the end of its input and is waited for.
  void close();

  // How long a busy device may keep a character waiting before the write times out.
  static constexpr int kDeviceTimeOutMs = 10'000;
  // A file target takes characters into memory and writes them this many at a time (and when
  // the machine waits), so a feeder sending a whole ring in one tick keeps up.
  static constexpr std::size_t kFileBatch = 8192;

 private:
  bool open_target();
  uint8_t device_status();

  Kind kind_ = Kind::none;
  std::string target_;  // path or command
  bool create_folder_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool failed_ = false;  // a command that could not be started or has gone
  std::string held_;     // a file target's characters not yet written; kept until they are
  int held_error_ = 0;   // why the last write of them failed
};

using PrinterTargets = std::array<std::unique_ptr<PrinterTarget>, 3>;
// LPT1 to LPT3 as the settings make them (LPT1 falls back to its default file).
PrinterTargets printer_targets(const PlatformSettings& s);
// The BIOS data area as those printers leave it: no port word where a printer is missing, and
// the count of printers in the equipment word.
void set_printer_table(Machine& m, const PrinterTargets& printers);

}  // namespace pc::host
