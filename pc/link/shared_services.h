// What a program on the terminal shares with the resident host while one runs: its printer
// service (interrupt 17h, and so DOS printer output) and the suite's query on interrupt 11h run
// on the host's machine, where the residents are; its writes into machine-wide memory (a
// resident's area) land in the host's memory; keys that a resident's hot keys may take are
// offered to the host's keyboard interrupt first. When the host goes away, the program's own
// services take over again, and a write into a resident's area fails: the resident went with it.
#pragma once

#include <memory>
#include <string>

#include "pc/machine/keyboard.h"
#include "pc/link/link_client.h"
#include "pc/machine/machine.h"
#include "pc/calls/machine_wide_memory.h"

namespace pc::link {

class SharedServices : public MachineWideMemory {
 public:
  // Points the machine's interrupts 17h and 11h at entries that forward to the host, and its
  // machine-wide memory at the host's.
  SharedServices(Machine& m, std::unique_ptr<LinkClient> link);
  ~SharedServices() override;
  SharedServices(const SharedServices&) = delete;
  SharedServices& operator=(const SharedServices&) = delete;

  bool write(FarPtr at, std::string_view bytes) override;
  // Sends the print calls answered here and not yet made on the host. Runs before the program
  // waits and now and then while it is busy, so a printout never lingers here.
  void send_print_calls();

  // The most print calls one message carries.
  static constexpr std::size_t kBatch = kMaxBlock;
  // True when a resident of the host took the key out of the keyboard stream.
  bool offer_key(KeyStroke k);
  // Keys a resident's hot keys may be: Alt with Left Shift held.
  static bool may_be_hot_key(KeyStroke k);

 private:
  void forward(Machine& m, Regs& r, uint8_t vector, FarPtr own);
  void print(Machine& m, Regs& r);

  Machine& m_;
  std::unique_ptr<LinkClient> link_;
  FarPtr own_printer_, own_equipment_;  // the machine's own services
  // Print calls answered here from the room the host gave (its job of this program's printout
  // takes them all): while `room_` lasts, a call for `printer_` answers AH as the host's last
  // answer did, and its byte waits in `calls_`.
  uint16_t printer_ = 0;
  uint32_t room_ = 0;
  uint8_t answer_ah_ = 0;
  std::string calls_;
};

// Shares `m` with the host whose socket lies in `folder`, when one runs; null otherwise.
std::unique_ptr<SharedServices> share_with_host(Machine& m, const std::string& folder);

}  // namespace pc::link
