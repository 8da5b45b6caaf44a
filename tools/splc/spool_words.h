// The status byte of the print buffer's extended functions in words: the state of a copy, and
// the reason a function was refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/calls/print_buffer.h"
#include "pc/link/protocol.h"

namespace splc {

namespace fn = pc::print_buffer::fn;
namespace status_bits = pc::print_buffer::status_bits;

// "printing, 120 characters waiting", "paused, 35 characters waiting, can reprint the document"...
// An idle buffer with jobs of its printer not printed says so instead of "everything printed":
// "idle, 1 job held".
std::string state_words(uint8_t status, uint16_t waiting, const std::vector<pc::link::PrinterReport::JobEntry>& jobs = {});
// Why `function` was refused, from the status byte it answered with.
std::string refusal_reason(uint8_t function, uint8_t status);
// What a failed print call's BIOS status means.
std::string printer_failure(uint8_t bios_status);
// "printer |lpr: ready\n" and, when there was one, "  last error, 12 s ago: ...\n".
std::string printer_lines(const pc::link::PrinterReport& r);
// "job 3: printing, 2048 of 4096 characters sent, for 12 s", "job 2: held, 4500 characters, for
// 3 min: the command exit status 1".
std::string job_words(const pc::link::PrinterReport::JobEntry& j);
// "1 printing, 2 held", or empty without jobs.
std::string jobs_summary(const std::vector<pc::link::PrinterReport::JobEntry>& jobs);

}  // namespace splc
