// The machine: native entries, vector dispatch, the interrupt controller, ports and time.
#include "pc/machine/machine.h"

#include <stdexcept>

namespace pc {

namespace {
// Native entry record: a reserved opcode pair, the routine number, and an IRET.
constexpr uint8_t kEntryOp0 = 0xFE, kEntryOp1 = 0x38, kIret = 0xCF;
}  // namespace

Machine::Machine(Backend& backend, const MachineConfig& config) : backend_(backend), config_(config) {
  epoch_us_ = backend_.now_us();
  mem_.write8({kBiosRomSeg, kModelByteOffset}, config.model);
}

Machine::~Machine() = default;

FarPtr Machine::install_entry(FarPtr at, NativeRoutine routine) {
  routines_.push_back(std::make_unique<NativeRoutine>(std::move(routine)));
  auto number = static_cast<uint16_t>(routines_.size() - 1);
  mem_.write8(at, kEntryOp0);
  mem_.write8(at.plus(1), kEntryOp1);
  mem_.write16(at.plus(2), number);
  mem_.write8(at.plus(4), kIret);
  return at;
}

const NativeRoutine* Machine::routine_at(FarPtr at) const {
  uint32_t record = mem_.read32(at);  // the opcode pair, then the routine number
  if ((record & 0xFFFF) != (kEntryOp0 | kEntryOp1 << 8)) return nullptr;
  uint16_t number = static_cast<uint16_t>(record >> 16);
  return number < routines_.size() ? routines_[number].get() : nullptr;
}

bool Machine::is_entry(FarPtr at) const { return routine_at(at) != nullptr; }

void Machine::call_far(FarPtr entry, Regs& r) {
  // The record is read and the routine found once: every interrupt a program makes comes here.
  const NativeRoutine* routine = routine_at(entry);
  if (!routine) return;  // no code there that we can run: behaves as IRET
  (*routine)(*this, r, entry);
}

void Machine::int86(uint8_t vector_number, Regs& r) {
  if (++call_depth_ == 1) {
    call_is_work_ = true;
    uint64_t now = backend_.now_us();  // read once: the clock costs as much as the rest of the call
    pump_at(now);
    backend_.service_call(*this, now);
  }
  struct Leave {
    Machine& m;
    ~Leave() {
      if (--m.call_depth_ == 0 && m.call_is_work_) m.work_since_poll_ = true;
    }
  } leave{*this};
  call_far(vector(vector_number), r);
}

void Machine::raise_irq(int irq) {
  irq_pending_ |= static_cast<uint8_t>(1 << irq);
  deliver_pending_irqs();
}

void Machine::deliver_pending_irqs() {
  while (interrupts_enabled_ && irq_pending_) {
    int irq = 0;
    while (!(irq_pending_ & (1 << irq))) ++irq;
    // Fully nested: an interrupt in service blocks itself and every lower priority.
    if (irq_in_service_ & ((2 << irq) - 1)) return;
    auto bit = static_cast<uint8_t>(1 << irq);
    if (irq == 1) {
      if (!keyboard_.load_next()) {
        irq_pending_ &= ~bit;
        continue;
      }
      if (!keyboard_.has_queued()) irq_pending_ &= ~bit;
    } else {
      irq_pending_ &= ~bit;
    }
    irq_in_service_ |= bit;
    interrupts_enabled_ = false;  // the processor clears IF on entry; the handler may sti()
    Regs r;
    int86(static_cast<uint8_t>(8 + irq), r);
    interrupts_enabled_ = true;
  }
}

uint8_t Machine::in(uint16_t port) {
  switch (port) {
    case 0x60: return keyboard_.data_port();
    case 0x61: return speaker_.port61();
    case 0x20: return irq_in_service_;
    case 0x21: return 0x00;  // interrupt mask: everything enabled
    case 0x3DA:
    case 0x3BA: return read_crt_status();
    default: return 0xFF;
  }
}

void Machine::out(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x20:
      if (value == 0x20 && irq_in_service_) {
        // Non-specific end of interrupt: the highest priority in service is done.
        irq_in_service_ &= static_cast<uint8_t>(irq_in_service_ - 1);
        deliver_pending_irqs();
      }
      break;
    case 0x42: speaker_.write_counter(*this, value); break;
    case 0x43: speaker_.write_control(*this, value); break;
    case 0x61: speaker_.write_port61(*this, value); break;
    default: break;  // timer channels 0-1, CRT controller, mode registers: nothing to model
  }
}

uint8_t Machine::read_crt_status() {
  ++crt_reads_;
  uint8_t status = (crt_reads_ & 1) ? 0x01 : 0x00;  // horizontal retrace every other read
  if ((crt_reads_ & 31) < 2) status |= 0x09;        // vertical retrace now and then
  return status;
}

void Machine::pump_at(uint64_t now) {
  if (pumping_) return;  // a tick's handler calling a service must not raise the next ticks early
  uint64_t due = now > epoch_us_ ? us_to_ticks(now - epoch_us_) : 0;
  if (due <= ticks_raised_) return;  // most calls: no tick is due yet
  pumping_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{pumping_};
  // Ticks missed while interrupts were off are lost but for one request, as on the PC.
  if (due > ticks_raised_ + 1 && interrupts_enabled_ && !(irq_in_service_ & 1) && !timer_hooked())
    catch_up_ticks(due - 1);
  while (ticks_raised_ < due) {
    ++ticks_raised_;
    raise_irq(0);
  }
}

void Machine::wait_us(uint64_t us) {
  uint64_t until = backend_.now_us() + us;
  while (backend_.now_us() < until) {
    wait(until, WaitReason::delay);
    pump();
  }
}

bool Machine::timer_hooked() const { return vector(0x08) != bios_timer_ || vector(0x1C) != bios_user_tick_; }

uint64_t Machine::idle_until() const {
  bool clock_watched = time_read_tick_ != 0 && ticks_raised_ <= time_read_tick_;
  if (timer_hooked() || clock_watched) return epoch_us_ + ticks_to_us(ticks_raised_ + 1);
  return kNoTimeLimit;
}

void Machine::catch_up_ticks(uint64_t due) {
  // What the BIOS tick handler would have done, tick by tick, with nobody else on the timer.
  FarPtr ticks_at = bios_data(bda::kTimerTicks);
  uint64_t ticks = mem_.read32(ticks_at) + (due - ticks_raised_);
  if (ticks >= kTicksPerDay) mem_.write8(bios_data(bda::kTimerOverflow), 1);
  mem_.write32(ticks_at, static_cast<uint32_t>(ticks % kTicksPerDay));
  ticks_raised_ = due;
}

void Machine::wait(uint64_t until_us, WaitReason why) {
  if (software_) software_->before_wait();
  backend_.wait(*this, until_us, why);
}

void Machine::wait_for_input() {
  wait(idle_until(), WaitReason::key_block);
  pump();
}

void Machine::wait_for_interrupt() {
  wait(epoch_us_ + ticks_to_us(ticks_raised_ + 1), WaitReason::key_poll);
  pump();
}

void Machine::poll_found_nothing() {
  call_is_work_ = false;
  if (!work_since_poll_) {
    wait(idle_until(), WaitReason::key_poll);
    pump();
  }
  work_since_poll_ = false;
}

FarPtr Machine::near_alloc(uint16_t bytes) {
  if (process_.data_used + bytes > 0x10000) throw std::length_error("program data segment full");
  FarPtr p{process_.data_seg, static_cast<uint16_t>(process_.data_used)};
  mem_.fill(p, 0, bytes);
  process_.data_used += bytes;
  return p;
}

void Machine::bios_timer_set() {
  bios_timer_ = vector(0x08);
  bios_user_tick_ = vector(0x1C);
}

}  // namespace pc
