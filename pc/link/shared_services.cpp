// Forwarding of a program's printer service and resident query to the host.
#include "pc/link/shared_services.h"

#include "pc/machine/address_map.h"
#include "pc/calls/extstd.h"
#include "pc/log/debug_log.h"
#include "pc/link/protocol.h"

namespace pc::link {

namespace {
// Free ROM space for the forwarding entries, apart from the BIOS's own slots.
constexpr FarPtr kPrinterEntry{kBiosRomSeg, 0xD000};
constexpr FarPtr kEquipmentEntry{kBiosRomSeg, 0xD008};
// A print call the host cannot take now is made again after this long, the clock and the
// program's signals going on meanwhile.
constexpr uint64_t kRetryUs = 20'000;
// How long a print call waits for another program's printout to end before the program is told
// its printer is not ready, as a printer that stays busy times out.
constexpr uint64_t kTurnWaitUs = 10'000'000;
}  // namespace

SharedServices::SharedServices(Machine& m, std::unique_ptr<LinkClient> link)
    : m_(m), link_(std::move(link)), own_printer_(m.vector(0x17)), own_equipment_(m.vector(0x11)) {
  m.set_machine_wide_memory(this);
  m.set_vector(0x17, m.install_entry(kPrinterEntry, [this](Machine& mm, Regs& r, FarPtr) {
    if (r.ah() == 0x00) return print(mm, r);
    send_print_calls();  // whatever comes next, the calls made before it come first
    room_ = 0;           // and another call may change what the next print call answers
    forward_printer(mm, r);
  }));
  m.set_vector(0x11, m.install_entry(kEquipmentEntry, [this](Machine& mm, Regs& r, FarPtr) {
    // Only the suite's query concerns the residents; the equipment word is this machine's.
    if (r.ax == kExtstdMarker && r.bx == kExtstdMarker) forward(mm, r, 0x11, own_equipment_);
    else mm.call_far(own_equipment_, r);
  }));
}

SharedServices::~SharedServices() {
  send_print_calls();
  if (m_.machine_wide_memory() == this) m_.set_machine_wide_memory(nullptr);
}

void SharedServices::send_print_calls() {
  if (calls_.empty()) return;
  std::string calls = std::move(calls_);
  calls_.clear();
  Regs last;
  if (!link_ || !link_->print_calls(printer_, calls, last, room_)) {
    link_.reset();  // the host has gone, and the resident with it
    room_ = 0;
    return;
  }
  answer_ah_ = last.ah();
}

void SharedServices::print(Machine& m, Regs& r) {
  if (room_ > 0 && r.dx == printer_) {
    calls_ += static_cast<char>(r.al());
    r.set_ah(answer_ah_);
    if (--room_ == 0 || calls_.size() >= kBatch) send_print_calls();
    return;
  }
  send_print_calls();
  // One call alone, waiting as on a busy printer while the host cannot take it; then the room
  // behind it, for the calls that follow.
  room_ = 0;
  forward_printer(m, r);
  if (!link_ || (r.ah() & printer_bits::kNotTaken)) return;
  Regs ignored;
  if (!link_->print_calls(r.dx, std::string(), ignored, room_)) {
    link_.reset();
    room_ = 0;
    return;
  }
  printer_ = r.dx;
  answer_ah_ = r.ah();
}

bool SharedServices::write(FarPtr at, std::string_view bytes) {
  send_print_calls();
  // Checked here, so that the host never has to refuse: a failed exchange means it has gone.
  if (!link_ || bytes.size() > kMaxBlock || !in_address_space(at.seg, at.off, static_cast<uint32_t>(bytes.size())))
    return false;
  if (link_->write_memory(at, bytes)) return true;
  link_.reset();
  return false;
}

void SharedServices::forward(Machine& m, Regs& r, uint8_t vector, FarPtr own) {
  send_print_calls();  // whatever comes next, the calls made before it come first
  room_ = 0;           // and another call may change what the next print call answers
  if (link_) {
    std::string text;
    if (vector == 0x11) {
      text.resize(kMaxInterruptText);
      m.mem().copy_out(text.data(), r.ds_si(), text.size());
    }
    Regs answer = r;
    if (link_->interrupt(vector, answer, text)) {
      r = answer;
      return;
    }
    debug_log::write("link", "the resident host has gone: the program works alone");
    link_.reset();  // from now on the program works alone
  }
  m.call_far(own, r);
}

void SharedServices::forward_printer(Machine& m, Regs& r) {
  uint64_t held_since = 0;
  while (link_) {
    Regs answer = r;
    TryAgain why{};
    switch (link_->printer_call(answer, why)) {
      case LinkClient::PrinterAnswer::done: r = answer; return;
      case LinkClient::PrinterAnswer::lost: link_.reset(); break;  // from now on the program works alone
      case LinkClient::PrinterAnswer::try_again:
        if (why == TryAgain::held) {
          uint64_t now = m.now_us();
          if (!held_since) {
            held_since = now;
          } else if (now - held_since >= kTurnWaitUs) {
            r.set_ah(kHeldPrinterStatus);
            return;
          }
        }
        m.wait_us(kRetryUs);
        break;
    }
  }
  m.call_far(own_printer_, r);
}

bool SharedServices::may_be_hot_key(KeyStroke k) {
  constexpr uint8_t kHot = shift::kAlt | shift::kLeftShift;
  return (k.shifts & kHot) == kHot;
}

bool SharedServices::offer_key(KeyStroke k) {
  if (!link_ || !may_be_hot_key(k)) return false;
  send_print_calls();
  room_ = 0;  // a hot key may take room or clear the ring
  bool taken = false;
  if (!link_->offer_key(k, taken)) {
    link_.reset();
    return false;
  }
  return taken;
}

std::unique_ptr<SharedServices> share_with_host(Machine& m, const std::string& folder) {
  ConnectResult found = ConnectResult::absent;
  auto link = LinkClient::connect(folder, &found);
  if (!link) {
    if (found != ConnectResult::absent)
      debug_log::write("link", "no resident host answers at " + folder +
                                   (found == ConnectResult::stale ? " (a stale socket)" : ""));
    return nullptr;
  }
  debug_log::write("link", "sharing the printers and residents of the host, pid " + std::to_string(link->host_pid()));
  return std::make_unique<SharedServices>(m, std::move(link));
}

}  // namespace pc::link
