// The machine the resident host keeps: real time, the 18.2 Hz clock, the Linux printers of the
// settings, and no console. Its printers never make it wait: a target that cannot take a
// character says so in its status. What its programs print on their standard streams goes to whoever
// asked for the run; when a call must wait, the host serves its other connections meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "pc/assembly/assembled_pc.h"
#include "pc/machine/backend.h"
#include "pc/host/printers/printer_target.h"
#include "pc/host/settings.h"
#include "pc/machine/machine.h"

namespace pc::link {

class ResidentMachine : public Backend {
 public:
  // Serves the host's connections until `until_us` (machine time) or until one was served.
  using Waiter = std::function<void(Machine& m, uint64_t until_us)>;
  using Output = std::function<void(int handle, std::string_view bytes)>;

  explicit ResidentMachine(const host::PlatformSettings& settings);
  ~ResidentMachine() override;

  Machine& machine() { return pc_->machine(); }
  void set_waiter(Waiter w) { waiter_ = std::move(w); }
  void set_output(Output o) { output_ = std::move(o); }
  // The drives as the settings map them, with `folder` (a Linux path) as the current directory:
  // a program run here for someone finds its files where they were typed.
  void use_folder(const std::string& folder);

  host::PrinterTarget& target(int printer) { return *printers_[printer]; }
  // The printout on `printer` is over (its program has gone).
  void end_printout(int printer) { printers_[printer]->end_printout(); }
  // Calls of the printers so far (status, writes, initialising): a clock that feeds nothing
  // makes none.
  uint64_t printer_calls() const { return printer_calls_; }
  // Characters offered to `printer` itself so far.
  uint64_t printer_writes(int printer) const { return writes_[printer]; }

  uint64_t now_us() override;
  void wait(Machine& m, uint64_t until_us, WaitReason why) override;
  bool keys_may_come() override { return false; }  // no keyboard: nobody answers DOS's questions
  uint8_t printer_status(int printer) override;
  uint8_t printer_write(int printer, uint8_t ch) override;
  uint8_t printer_init(int printer) override;
  void std_stream_write(int handle, const uint8_t* data, std::size_t n) override;

 private:
  host::PrinterTargets printers_;
  std::array<std::string, 26> drive_folders_;
  uint64_t printer_calls_ = 0;
  std::array<uint64_t, 3> writes_{};
  Waiter waiter_;
  Output output_;
  std::unique_ptr<AssembledPc> pc_;  // last: it asks this backend for the time as it powers on
};

}  // namespace pc::link
