// The status byte of the print buffer's extended functions in words: the state of a copy, and
// the reason a function was refused.
#pragma once

#include <cstdint>
#include <string>

#include "pc/calls/print_buffer.h"
#include "pc/link/protocol.h"

namespace splc {

namespace fn = pc::print_buffer::fn;
namespace status_bits = pc::print_buffer::status_bits;

// "printing, 120 characters waiting", "paused, 35 characters waiting, can reprint the document"...
std::string state_words(uint8_t status, uint16_t waiting);
// Why `function` was refused, from the status byte it answered with.
std::string refusal_reason(uint8_t function, uint8_t status);
// What a failed print call's BIOS status means.
std::string printer_failure(uint8_t bios_status);
// "printer |lpr: ready\n" and, when there was one, "  last error, 12 s ago: ...\n".
std::string printer_lines(const pc::link::PrinterReport& r);
// "printout 3: printing, 2048 of 4096 characters sent, for 12 s, by pid 1234".
std::string printout_words(const pc::link::PrinterReport::Printout& p);

}  // namespace splc
