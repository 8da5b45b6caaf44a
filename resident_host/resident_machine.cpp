// The resident host's backend.
#include "resident_host/resident_machine.h"

#include <poll.h>

#include <ctime>

#include "pc/dos/files/dos_files.h"
#include "pc/dos/installed_dos.h"
#include "pc/host/host_drives.h"

namespace pc::link {

ResidentMachine::ResidentMachine(const host::PlatformSettings& settings)
    : printers_(host::printer_targets(settings)), drive_folders_(settings.drives) {
  pc_ = std::make_unique<AssembledPc>(*this);
  host::set_printer_table(machine(), printers_);
  // No console here: a program's text goes back to the terminal it was started from.
  for (int h = 1; h <= 2; ++h) dos_state(machine()).std_console[h] = false;
}

ResidentMachine::~ResidentMachine() = default;

void ResidentMachine::use_folder(const std::string& folder) {
  host::map_drives(dos_files(machine()).drives(), drive_folders_, folder);
}

uint64_t ResidentMachine::now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

void ResidentMachine::wait(Machine& m, uint64_t until_us, WaitReason) {
  if (waiter_) {
    waiter_(m, until_us);
    return;
  }
  uint64_t now = now_us();
  if (until_us > now) poll(nullptr, 0, static_cast<int>((until_us - now + 999) / 1000));
}

uint8_t ResidentMachine::printer_status(int printer) {
  ++printer_calls_;
  return printers_[printer]->status();
}

uint8_t ResidentMachine::printer_write(int printer, uint8_t ch) {
  ++printer_calls_;
  return printers_[printer]->write(ch);
}

uint8_t ResidentMachine::printer_init(int printer) {
  ++printer_calls_;
  return printers_[printer]->init();
}

void ResidentMachine::std_stream_write(int handle, const uint8_t* data, std::size_t n) {
  if (output_ && (handle == 1 || handle == 2)) output_(handle, {reinterpret_cast<const char*>(data), n});
}

Regs printer_regs(uint8_t function, int printer, uint8_t ch) {
  Regs r;
  r.set_ah(function);
  r.set_al(ch);
  r.dx = static_cast<uint16_t>(printer);
  return r;
}

}  // namespace pc::link
