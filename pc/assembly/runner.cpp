// The program runner: a new process for the program, its data area, and its end.
#include "pc/assembly/runner.h"

#include "pc/dos/dos.h"
#include "pc/dos/dos_process.h"
#include "pc/dos/installed_dos.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {
constexpr char kTooBig[] = "Program too big to fit in memory\r\n";
}  // namespace

int run_program(Machine& m, const ProgramMain& main, std::string_view tail) {
  DosState& d = dos_state(m);
  // The command interpreter's state, which the machine returns to when the program ends.
  const Process shell = m.process();
  const uint16_t shell_psp = d.current_psp, shell_code = d.code_seg;
  const FarPtr shell_dta = d.dta;

  uint16_t psp = load_process(m, tail);
  if (!psp) {
    console_write(m, 1, reinterpret_cast<const uint8_t*>(kTooBig), sizeof kTooBig - 1);
    return kNotLoaded;
  }
  m.process() = Process{psp, static_cast<uint16_t>(psp + prefix::kParagraphs), Machine::kTransferSize};
  d.dta = {psp, prefix::kTailLength};
  m.backend().program_started(m);
  ProgramEnd end;
  try {
    end.code = main(m);
  } catch (const ProgramEnd& e) {
    end = e;
  }
  finish_process(m, end);
  m.process() = shell;
  d.current_psp = shell_psp;
  d.code_seg = shell_code;
  d.dta = shell_dta;
  m.backend().program_ended(m);
  return end.code & 0xFF;
}

}  // namespace pc
