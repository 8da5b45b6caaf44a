// DOS's character devices behind handles and names: the console (keyboard and display, or the
// host's streams when redirected), NUL, AUX and the printers.
#include <algorithm>

#include "pc/dos/dos.h"
#include "pc/dos/files/dos_file_services.h"
#include "pc/dos/installed_dos.h"
#include "pc/dos/files/host_errors.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// Device information words (function 44h/00h): bit 7 a device, 6 not at the end of input,
// 4 output through interrupt 29h, 2 NUL, 1 console output, 0 console input; a printer also
// reports output until busy (bit 13) and open/close calls (bit 11).
constexpr uint16_t kConsoleInfo = 0x80D3;
constexpr uint16_t kNulInfo = 0x8084;
constexpr uint16_t kAuxInfo = 0x80C0;
constexpr uint16_t kPrinterInfo = 0xA8C0;
constexpr uint16_t kFileNotWritten = 0x0040;  // on a file: not written since it was opened

int stream_of(OpenFile::Kind k) { return k == OpenFile::Kind::std_input ? 0 : k == OpenFile::Kind::std_output ? 1 : 2; }

bool reads_console(OpenFile::Kind k) {
  return k == OpenFile::Kind::std_input || k == OpenFile::Kind::std_output || k == OpenFile::Kind::std_error ||
         k == OpenFile::Kind::console;
}

}  // namespace

std::shared_ptr<OpenFile> open_device(Device device, uint8_t mode) {
  std::shared_ptr<OpenFile> f;
  switch (device) {
    case Device::con: f = std::make_shared<OpenFile>(OpenFile::Kind::console); break;
    case Device::nul: f = std::make_shared<OpenFile>(OpenFile::Kind::nul); break;
    case Device::aux: f = std::make_shared<OpenFile>(OpenFile::Kind::aux); break;
    case Device::lpt1: f = std::make_shared<OpenFile>(OpenFile::Kind::printer, 0); break;
    case Device::lpt2: f = std::make_shared<OpenFile>(OpenFile::Kind::printer, 1); break;
    case Device::lpt3: f = std::make_shared<OpenFile>(OpenFile::Kind::printer, 2); break;
    case Device::none: return nullptr;
  }
  f->access = mode;
  return f;
}

uint32_t device_read(DosFiles& d, OpenFile& f, uint8_t* out, uint32_t n) {
  if (!reads_console(f.kind) || n == 0) return 0;  // NUL, AUX and printers have no input
  // The console gives a line at a time; what the program did not take waits for its next read.
  std::string& pending = d.console_pending();
  if (pending.empty()) {
    uint8_t line[130];
    std::size_t got = console_read_line(d.machine(), line, sizeof line);
    pending.assign(reinterpret_cast<const char*>(line), got);
  }
  auto take = static_cast<uint32_t>(std::min<std::size_t>(n, pending.size()));
  std::copy_n(pending.begin(), take, out);
  pending.erase(0, take);
  return take;
}

AccessResult device_write(DosFiles& d, OpenFile& f, const uint8_t* data, uint32_t n) {
  Machine& m = d.machine();
  switch (f.kind) {
    case OpenFile::Kind::std_input:
    case OpenFile::Kind::std_output:
    case OpenFile::Kind::std_error:
      if (dos_state(m).std_console[stream_of(f.kind)]) check_break(m);  // DOS looks for Ctrl-C on the console
      console_write(m, stream_of(f.kind), data, n);
      return {Attempt::done, 0, n};
    case OpenFile::Kind::console:
      check_break(m);
      console_write(m, kConsoleDevice, data, n);
      return {Attempt::done, 0, n};
    case OpenFile::Kind::printer:
      for (uint32_t i = 0; i < n; ++i) {
        uint8_t code = 0;
        if (printer_output(m, f.printer, data[i], &code)) continue;
        if (dos_state(m).critical_unwind) return {Attempt::unwound, 0, i};
        return {Attempt::failed, error_after_fail(code), i};
      }
      return {Attempt::done, 0, n};
    case OpenFile::Kind::nul:
    case OpenFile::Kind::aux:
    case OpenFile::Kind::file: return {Attempt::done, 0, n};
  }
  return {Attempt::done, 0, n};
}

uint16_t device_information(DosFiles& d, const OpenFile& f) {
  switch (f.kind) {
    case OpenFile::Kind::std_input:
    case OpenFile::Kind::std_output:
    case OpenFile::Kind::std_error:
      // Redirected, the stream is a file on the current drive as far as the program can tell.
      if (!dos_state(d.machine()).std_console[stream_of(f.kind)]) return static_cast<uint16_t>(d.drives().current);
      return kConsoleInfo;
    case OpenFile::Kind::console: return kConsoleInfo;
    case OpenFile::Kind::nul: return kNulInfo;
    case OpenFile::Kind::aux: return kAuxInfo;
    case OpenFile::Kind::printer: return kPrinterInfo;
    case OpenFile::Kind::file:
      if (f.stream) return kAuxInfo;  // a host pipe or device: a character device, as AUX is
      return static_cast<uint16_t>(f.drive | (f.written ? 0 : kFileNotWritten));
  }
  return 0;
}

}  // namespace pc
