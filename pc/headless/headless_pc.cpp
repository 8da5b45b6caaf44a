// The headless PC: a deterministic backend for tests.
#include "pc/headless/headless_pc.h"

#include <algorithm>

#include "pc/machine/address_map.h"
#include "pc/machine/cp437.h"
#include "pc/dos/files/dos_files.h"
#include "pc/dos/installed_dos.h"

namespace pc::headless {

namespace {
constexpr uint64_t kBuzzGapUs = 20000;  // toggles closer than this belong to one buzz
}  // namespace

// The machine is made last: it asks this backend for the time and reports to it while it powers on.
HeadlessPc::HeadlessPc(const MachineConfig& config) { pc_ = std::make_unique<AssembledPc>(*this, config); }

HeadlessPc::~HeadlessPc() = default;

void HeadlessPc::key(KeyStroke k) {
  script_.push_back({Event::stroke, k, pending_delay_us_, {}});
  pending_delay_us_ = 0;
}

void HeadlessPc::keys(std::initializer_list<KeyStroke> ks) {
  for (KeyStroke k : ks) key(k);
}

void HeadlessPc::type(std::string_view text) {
  for (char c : text) key(keys::from_char(c));
}

void HeadlessPc::press_lock(uint8_t lock_bit) {
  uint8_t scan = lock_bit == shift::kCapsLock ? keys::kScanCaps
               : lock_bit == shift::kNumLock  ? keys::kScanNum
                                              : keys::kScanScroll;
  script_.push_back({Event::lock, {scan, 0, 0}, pending_delay_us_, {}});
  pending_delay_us_ = 0;
}

void HeadlessPc::pause_ms(uint64_t ms) { pending_delay_us_ += ms * 1000; }

void HeadlessPc::action(std::function<void()> f) {
  script_.push_back({Event::call, {}, pending_delay_us_, std::move(f)});
  pending_delay_us_ = 0;
}

void HeadlessPc::key_now(KeyStroke k) { pc_->machine().keyboard().press(pc_->machine(), k); }

void HeadlessPc::advance_ms(uint64_t ms) {
  now_us_ += ms * 1000;
  pc_->machine().pump();
}

void HeadlessPc::ticks(int n) {
  now_us_ = std::max(now_us_, ticks_to_us(pc_->machine().ticks_raised() + static_cast<uint64_t>(n)));
  pc_->machine().pump();
}

void HeadlessPc::deliver(const Event& e) {
  Machine& m = pc_->machine();
  last_delivery_us_ = now_us_;
  idle_empty_us_ = 0;
  if (e.kind == Event::call) {
    e.action();
  } else if (e.kind == Event::lock) {
    m.keyboard().send_code(m, e.k.scan);
    m.keyboard().send_code(m, e.k.scan | 0x80);
  } else {
    m.keyboard().press(m, e.k);
  }
}

void HeadlessPc::wait(Machine& m, uint64_t until_us, WaitReason why) {
  if (why == WaitReason::delay) {
    now_us_ = std::max(now_us_, until_us);
    return;
  }
  if (!script_.empty()) {
    Event e = script_.front();
    uint64_t due = last_delivery_us_ + e.delay_us;
    if (due > now_us_) {
      // Let time pass towards the event; a blocked read goes all the way.
      now_us_ = why == WaitReason::key_block ? due : std::min(due, std::max(until_us, now_us_));
      if (due > now_us_) return;
    }
    script_.pop_front();
    deliver(e);
    return;
  }
  if (why == WaitReason::key_block) throw ScriptEnded();
  // A program polling with nothing due sees time go by a tick at a time, up to the idle limit.
  if (until_us == kNoTimeLimit) until_us = now_us_ + ticks_to_us(1);
  uint64_t step = until_us > now_us_ ? until_us - now_us_ : 1;
  now_us_ += step;
  idle_empty_us_ += step;
  if (idle_empty_us_ > idle_limit_us) throw ScriptEnded();
}

void HeadlessPc::speaker(Machine&, const SpeakerState& s) {
  bool was_sounding = speaker_.gate && speaker_.data;
  bool sounding = s.gate && s.data;
  if (was_sounding && (!sounding || s.divisor != speaker_.divisor)) {
    uint32_t div = speaker_.divisor ? speaker_.divisor : 65536;
    sounds_.push_back({Sound::tone, static_cast<uint32_t>(kPitHz / div), tone_start_us_, now_us_ - tone_start_us_, 0});
  }
  if (sounding && (!was_sounding || s.divisor != speaker_.divisor)) tone_start_us_ = now_us_;
  if (!s.gate && !speaker_.gate && s.data != speaker_.data) {
    if (!sounds_.empty() && sounds_.back().kind == Sound::buzz && now_us_ - last_toggle_us_ < kBuzzGapUs) {
      sounds_.back().toggles++;
      sounds_.back().duration_us = now_us_ - sounds_.back().start_us;
    } else {
      sounds_.push_back({Sound::buzz, 0, now_us_, 0, 1});
    }
    last_toggle_us_ = now_us_;
  }
  speaker_ = s;
}

VirtualPrinter& HeadlessPc::printer_now(int printer) {
  VirtualPrinter& p = printers_[printer];
  if (p.tick != pc_->machine().ticks_raised()) {
    p.tick = pc_->machine().ticks_raised();
    p.taken = 0;
  }
  return p;
}

uint8_t HeadlessPc::printer_status(int printer) {
  const VirtualPrinter& p = printer_now(printer);
  bool quota_used = p.per_tick >= 0 && p.taken >= p.per_tick;
  return quota_used ? static_cast<uint8_t>(p.status & ~0x80) : p.status;
}

uint8_t HeadlessPc::printer_write(int printer, uint8_t ch) {
  uint8_t status = printer_status(printer);
  if (!(status & 0x80) || (status & 0x29)) return static_cast<uint8_t>(status | 0x01);
  VirtualPrinter& p = printers_[printer];
  p.output += static_cast<char>(ch);
  ++p.taken;
  if (p.on_accept) p.on_accept(ch);
  return printer_status(printer);
}

void HeadlessPc::std_stream_write(int handle, const uint8_t* data, std::size_t n) {
  if (handle >= 0 && handle < 3) streams_[handle].append(reinterpret_cast<const char*>(data), n);
}

void HeadlessPc::redirect(int handle) { dos_state(pc_->machine()).std_console[handle] = false; }

void HeadlessPc::map_drive(char letter, const std::string& folder) { dos_files(pc_->machine()).drives()[letter].root = folder; }

void HeadlessPc::set_fault(char letter, DriveFault fault) { dos_files(pc_->machine()).drives()[letter].fault = fault; }

int HeadlessPc::run(const ProgramMain& main, std::string_view tail) { return run_program(pc_->machine(), main, tail); }

uint16_t HeadlessPc::display_seg() const {
  return pc_->machine().mem().read8(bios_data(bda::kVideoMode)) == 7 ? kMonoVideoSeg : kColourVideoSeg;
}

int HeadlessPc::columns() const { return pc_->machine().mem().read16(bios_data(bda::kVideoColumns)); }

uint8_t HeadlessPc::char_at(int row, int column) const {
  return pc_->machine().mem().read8({display_seg(), static_cast<uint16_t>((row * columns() + column) * 2)});
}

uint8_t HeadlessPc::attr_at(int row, int column) const {
  return pc_->machine().mem().read8({display_seg(), static_cast<uint16_t>((row * columns() + column) * 2 + 1)});
}

std::string HeadlessPc::text(int row, int column, int count) const {
  std::string out;
  for (int i = 0; i < count; ++i) {
    int cell = row * columns() + column + i;
    append_utf8(out, kCp437[char_at(cell / columns(), cell % columns())]);
  }
  return out;
}

std::string HeadlessPc::row_text(int row) const { return text(row, 0, columns()); }

std::string HeadlessPc::screen_text() const {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    std::string line = row_text(r);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    if (r < 24) out += '\n';
  }
  return out;
}

HeadlessPc::Cursor HeadlessPc::cursor() const {
  uint16_t pos = pc_->machine().mem().read16(bios_data(bda::kCursorPos));
  uint16_t shape = pc_->machine().mem().read16(bios_data(bda::kCursorShape));
  return {pos >> 8, pos & 0xFF, shape, (shape & 0x2000) != 0};
}

}  // namespace pc::headless
