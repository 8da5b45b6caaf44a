// Critical errors: raising interrupt 24h for a failing device during a DOS call, acting on its
// answer, and DOS's own handler, which names the error at the cursor and asks the user what to do
// ("Abort, Retry, Ignore, Fail?") as the command interpreter did.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>

#include "pc/dos/dos.h"
#include "pc/dos/dos_process.h"
#include "pc/dos/installed_dos.h"
#include "pc/machine/backend.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// The error's name by its code (DI), as DOS 3 and as the versions before it named it. A code
// beyond the table is named as the last, the general failure.
struct ErrorName {
  const char* dos3;
  const char* before;
};
constexpr ErrorName kErrorNames[] = {
    /* 00h */ {"Write protect", "Write protect"},
    /* 01h */ {"Bad unit", "Bad unit"},
    /* 02h */ {"Not ready", "Not ready"},
    /* 03h */ {"Bad command", "Bad command"},
    /* 04h */ {"Data", "Data"},
    /* 05h */ {"Bad call format", "Bad call format"},
    /* 06h */ {"Seek", "Seek"},
    /* 07h */ {"Non-DOS disk", "Non-DOS disk"},
    /* 08h */ {"Sector not found", "Sector not found"},
    /* 09h */ {"Printer out of paper", "No paper"},
    /* 0Ah */ {"Write fault", "Write fault"},
    /* 0Bh */ {"Read fault", "Read fault"},
    /* 0Ch */ {"General failure", "Disk"},
};

constexpr char kAskDos3[] = "Abort, Retry, Ignore, Fail?";
constexpr char kAskBefore[] = "Abort, Retry, Ignore?";  // fail came with DOS 3

void show(Machine& m, const std::string& text) {
  console_write(m, kConsoleDevice, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// "Not ready error reading drive A", "Write fault error writing device PRN".
std::string error_line(const DosState& d, uint8_t info, uint8_t drive, uint16_t code) {
  const ErrorName& name = kErrorNames[std::min<std::size_t>(code & 0xFF, std::size(kErrorNames) - 1)];
  std::string line = d.major >= 3 ? name.dos3 : name.before;
  line += (info & 0x01) ? " error writing" : " error reading";
  if (info & 0x80) line += std::string(" device ") + d.critical_device;
  else line += std::string(" drive ") + static_cast<char>('A' + drive);
  return line;
}

// One key through the BIOS, echoed (an extended key is not) and the line ended; none when no key
// can come any more.
std::optional<uint8_t> ask_key(Machine& m) {
  for (;;) {
    // Asked before the keyboard is, whose look for a key that never comes would wait for good.
    if (!m.backend().keys_may_come()) return std::nullopt;
    Regs waiting;
    waiting.set_ah(0x01);
    m.int86(0x16, waiting);
    if (!waiting.zero()) break;
    m.wait_for_input();
  }
  Regs r;
  r.set_ah(0x00);
  m.int86(0x16, r);
  const uint8_t ch = r.al();
  show(m, ch ? std::string(1, static_cast<char>(ch)) + "\r\n" : std::string("\r\n"));
  return ch;
}

// The answer to the prompt: asked again until the key is one of the answers. Where nobody can
// answer, the call fails.
CriticalAction ask(Machine& m, bool with_fail) {
  for (;;) {
    show(m, with_fail ? kAskDos3 : kAskBefore);
    std::optional<uint8_t> key = ask_key(m);
    if (!key) return CriticalAction::fail;
    switch (std::tolower(*key)) {
      case 'a': return CriticalAction::abort;
      case 'r': return CriticalAction::retry;
      case 'i': return CriticalAction::ignore;
      case 'f':
        if (with_fail) return CriticalAction::fail;
        break;
      default: break;
    }
  }
}

}  // namespace

// Where no key can come (the resident host's machine), the call fails without a word: nobody
// would see the question, and the machine's other work must not wait for its answer.
void dos_critical_default(Machine& m, Regs& r, FarPtr) {
  const DosState& d = dos_state(m);
  if (!m.backend().keys_may_come()) {
    r.set_al(static_cast<uint8_t>(CriticalAction::fail));
    return;
  }
  show(m, "\r\n" + error_line(d, r.ah(), r.al(), r.di) + "\r\n");
  r.set_al(static_cast<uint8_t>(ask(m, d.major >= 3)));
}

CriticalAction critical_error(Machine& m, uint8_t info, uint8_t drive, uint8_t code, const char* device) {
  DosState& d = dos_state(m);
  if (d.in_critical) return CriticalAction::fail;
  Regs r;
  r.set_ah(info);
  r.set_al(drive);
  r.di = code;
  d.critical_device = device;
  {
    // Cleared however the handler is left: a program's end while it waits for the answer too.
    struct InCritical {
      DosState& d;
      explicit InCritical(DosState& s) : d(s) { d.in_critical = true; }
      ~InCritical() { d.in_critical = false; }
    } in_critical(d);
    m.int86(0x24, r);
  }
  if (d.critical_unwind) return CriticalAction::unwind;
  auto action = static_cast<CriticalAction>(r.al() & 3);
  if (action == CriticalAction::abort) end_process(m, 0, ExitType::critical);
  return action;
}

void critical_return_to_program(Machine& m) { dos_state(m).critical_unwind = true; }

}  // namespace pc
