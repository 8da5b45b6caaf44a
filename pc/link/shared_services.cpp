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
}  // namespace

SharedServices::SharedServices(Machine& m, std::unique_ptr<LinkClient> link)
    : m_(m), link_(std::move(link)), own_printer_(m.vector(0x17)), own_equipment_(m.vector(0x11)) {
  m.set_machine_wide_memory(this);
  m.set_vector(0x17, m.install_entry(kPrinterEntry, [this](Machine& mm, Regs& r, FarPtr) {
    if (r.ah() == 0x00) return print(mm, r);
    forward(mm, r, 0x17, own_printer_);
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
  // One call alone, whose answer is the program's; its reply gives the room for the calls that
  // follow.
  room_ = 0;
  Regs last = r;
  if (!link_ || !link_->print_calls(r.dx, std::string(1, static_cast<char>(r.al())), last, room_)) {
    if (link_) debug_log::write("link", "the resident host has gone: the program works alone");
    link_.reset();
    room_ = 0;
    m.call_far(own_printer_, r);
    return;
  }
  r.set_ah(last.ah());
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
