// The virtual PC's hardware: address space, vector table with native entries, ports and devices.
// The BIOS and DOS that run on it are installed by the PC's assembly (pc/assembly); a machine
// knows them only as the routines its vectors name and the slot their state is kept in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pc/machine/address_map.h"
#include "pc/machine/backend.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/memory.h"
#include "pc/machine/regs.h"
#include "pc/machine/speaker.h"

namespace pc {

class MachineWideMemory;

// A native routine entered through a far address; `entry` is the address it was entered at.
using NativeRoutine = std::function<void(class Machine& m, Regs& r, FarPtr entry)>;

enum class Adapter : uint8_t {
  monochrome,       // mode 7 only, display memory at B000h
  colour,           // modes 0-3, retrace waits needed (no enhanced BIOS bytes)
  enhanced_colour,  // modes 0-3 with the enhanced adapter's BIOS data (no retrace waits)
};

struct MachineConfig {
  Adapter adapter = Adapter::enhanced_colour;
  uint8_t video_mode = 3;              // mode after power-on (7 on a monochrome adapter)
  bool multitasking_shadow = false;    // video FEh/FFh answered as a multitasking environment
  uint8_t dos_major = 3, dos_minor = 30;  // 1, 2 or 3.30: DOS 1 has no memory arena
  uint32_t start_ticks = 0;            // time of day at power-on, in ticks since midnight
  uint16_t memory_kb = 640;            // conventional memory; programs get what DOS leaves of it
  uint8_t model = kModelPc;            // machine model byte at F000h:FFFEh (FCh an AT)
};

// The state of the system software installed on a machine (its DOS) is an object of a class
// derived from this one. The machine holds it for the routines it enters, neither knowing nor
// owning it; the PC's assembly makes it, puts it in the machine's slot and keeps it.
class InstalledSoftware {
 public:
  // The machine is about to wait (for a key, a tick or a span of time): what the software keeps
  // for the program that may have gone out of date, or is owed to the disk, is settled now.
  virtual void before_wait() {}

 protected:
  ~InstalledSoftware() = default;
};

// How a process ended, as DOS records it (the high byte of function 4Dh's answer).
enum class ExitType : uint8_t { normal = 0, ctrl_break = 1, critical = 2, resident = 3 };

// Thrown to end the running program (DOS end functions, interrupts 20h and 27h, Ctrl-Break, the
// runner's "end the program"); caught by the runner, which ends DOS's current process (its
// memory freed, or kept as resident) and restores the console.
struct ProgramEnd {
  int code = 0;
  ExitType type = ExitType::normal;
  uint32_t keep_paragraphs = 0;  // resident: memory kept from the prefix on
};

// The program being run: its prefix and the segment the runner gave it for data the machine's
// services must see (DOS buffers, file control blocks, transfer areas).
struct Process {
  uint16_t psp = 0;
  uint16_t data_seg = 0;
  uint32_t data_used = 0;  // bump allocator inside data_seg, after the wrappers' transfer area
};

class Machine {
 public:
  Machine(Backend& backend, const MachineConfig& config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Memory& mem() { return mem_; }
  const Memory& mem() const { return mem_; }
  Backend& backend() { return backend_; }
  const MachineConfig& config() const { return config_; }

  // --- interrupts -------------------------------------------------------------------------
  // A software interrupt: through the vector table to whatever entry the vector names.
  void int86(uint8_t vector, Regs& r);
  // A far call to an entry (chaining to a saved vector). An address that holds no native entry
  // record acts as a bare IRET.
  void call_far(FarPtr entry, Regs& r);
  // Places a native entry record (FE 38 nn nn CF) at `at` and returns `at`.
  FarPtr install_entry(FarPtr at, NativeRoutine routine);
  // True when `at` holds a native entry record.
  bool is_entry(FarPtr at) const;

  FarPtr vector(uint8_t n) const { return mem_.read_far(vector_slot(n)); }
  void set_vector(uint8_t n, FarPtr p) { mem_.write_far(vector_slot(n), p); }

  // The interrupt flag, and hardware interrupt requests through the interrupt controller.
  void cli() { interrupts_enabled_ = false; }
  // Interrupts on again: one that came meanwhile is taken now. Inline, for a program that
  // brackets every touch of display memory with cli and sti spends most of its calls here.
  void sti() {
    interrupts_enabled_ = true;
    if (irq_pending_) deliver_pending_irqs();
  }
  bool interrupts_enabled() const { return interrupts_enabled_; }
  void raise_irq(int irq);

  // --- ports ------------------------------------------------------------------------------
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);

  // --- time -------------------------------------------------------------------------------
  uint64_t now_us() { return backend_.now_us(); }
  uint64_t uptime_us() { return backend_.now_us() - epoch_us_; }
  // Raises the timer interrupts that are due by now.
  void pump() { pump_at(backend_.now_us()); }
  // The same, with the time now_us() has just given.
  void pump_at(uint64_t now_us);
  // Waits (without spinning) until `us` microseconds have passed; input goes on arriving.
  void wait_us(uint64_t us);
  // Waits for input; used while a program waits for a key. The machine sleeps until the next
  // timer tick only when something needs the tick (a hooked timer, a program watching the
  // clock); else only input wakes it, and the clock catches up then.
  void wait_for_input();
  // Waits, with interrupts enabled, for the next timer tick or input: for code that spins until
  // an interrupt handler has changed something. The headless PC plays its script meanwhile.
  void wait_for_interrupt();
  // Timer interrupts raised since power-on (the clock's own count, whatever programs do to
  // the tick count of the BIOS data area).
  uint64_t ticks_raised() const { return ticks_raised_; }
  // A poll service found nothing. Two such polls with no other service call between them mean
  // the program is idling: the machine waits for input (as wait_for_input) instead of spinning.
  void poll_found_nothing();
  // The program has read the time of day (its tick count): while it goes on watching the clock,
  // idle waits end at every tick.
  void time_read() { time_read_tick_ = ticks_raised_ + 1; }
  // A service that neither counts as work nor as a poll (shift state, get mode).
  void neutral_call() { call_is_work_ = false; }

  // --- devices ----------------------------------------------------------------------------
  Keyboard& keyboard() { return keyboard_; }
  Speaker& speaker() { return speaker_; }
  // The system software's state (see InstalledSoftware); set once, before anything runs.
  InstalledSoftware& software() { return *software_; }
  void set_software(InstalledSoftware& software) { software_ = &software; }
  // The BIOS has set its timer vectors (08h, 1Ch): while they stay as they are now, nothing but
  // the BIOS counts the ticks, and an idle machine need not wake for them.
  void bios_timer_set();
  // Where writes into machine-wide memory go (pc/calls/machine_wide_memory.h); null: this machine's own
  // memory. The keeper is not owned and clears itself before it goes.
  MachineWideMemory* machine_wide_memory() const { return machine_wide_; }
  void set_machine_wide_memory(MachineWideMemory* keeper) { machine_wide_ = keeper; }

  // --- the running program ----------------------------------------------------------------
  Process& process() { return process_; }
  // Reserves `bytes` in the program's data segment (zeroed); the address stays valid for the run.
  FarPtr near_alloc(uint16_t bytes);
  // A scratch area in the program's data segment for the typed wrappers' buffers.
  static constexpr uint16_t kTransferSize = 0x8000;
  FarPtr transfer_area() const { return {process_.data_seg, 0}; }

  // Status port 3DAh of the colour adapter: horizontal retrace (bit 0) and vertical retrace
  // (bit 3) come and go as the port is read, so waiting loops always end.
  uint8_t read_crt_status();
  // How often the status port has been read (a test sees whether a program waits for retraces).
  uint32_t crt_status_reads() const { return crt_reads_; }

 private:
  void deliver_pending_irqs();
  // Every wait of the machine: the system software settles what it keeps, then the backend waits.
  void wait(uint64_t until_us, WaitReason why);
  // True when a program or resident has hooked the timer (08h) or its user tick (1Ch).
  bool timer_hooked() const;
  // Until when an idle program may sleep (kNoTimeLimit: until input).
  uint64_t idle_until() const;
  // The ticks due by `due` without a hooked timer: the BIOS count moves on in one step.
  void catch_up_ticks(uint64_t due);
  // The routine whose entry record is at `at`, or null when there is none.
  const NativeRoutine* routine_at(FarPtr at) const;

  Backend& backend_;
  MachineConfig config_;
  Memory mem_;
  // Each routine in its own allocation: one that runs may add entries (the list grows) and
  // stays where it is, and finding one by number is a plain index.
  std::vector<std::unique_ptr<NativeRoutine>> routines_;
  Keyboard keyboard_;
  Speaker speaker_;
  InstalledSoftware* software_ = nullptr;
  Process process_;
  MachineWideMemory* machine_wide_ = nullptr;

  bool interrupts_enabled_ = true;
  uint8_t irq_in_service_ = 0;
  uint8_t irq_pending_ = 0;
  uint64_t ticks_raised_ = 0;    // timer interrupts raised since power-on
  uint64_t time_read_tick_ = 0;  // the program read the time during tick time_read_tick_ - 1 (0: never)
  FarPtr bios_timer_, bios_user_tick_;  // the vectors 08h and 1Ch as the BIOS set them
  uint64_t epoch_us_ = 0;        // machine time at power-on
  int call_depth_ = 0;
  bool pumping_ = false;
  bool call_is_work_ = true;     // the current top-level service did something
  bool work_since_poll_ = true;  // a working service ran since the last empty poll
  uint32_t crt_reads_ = 0;
};

}  // namespace pc
