// The messages between programs and the resident host: one small header {magic, version, type,
// length} before every payload, payloads in little-endian order, and the size rules each type
// must meet. Anything that breaks a rule is malformed, and its connection is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/calls/printer_status.h"
#include "pc/machine/regs.h"

namespace pc::link {

inline constexpr uint32_t kMagic = 0x4C4B5344;  // "DSKL" in memory order
inline constexpr uint16_t kVersion = 4;
inline constexpr std::size_t kHeaderBytes = 12;
// The largest payload of any message: a print or memory block of 64 KB and its few fields.
inline constexpr uint32_t kMaxPayload = 0x10000 + 16;
// The most bytes one memory read or write moves, and one print message carries.
inline constexpr uint32_t kMaxBlock = 0x10000;
// The most bytes of the text at DS:SI an interrupt carries (the query's identification text).
inline constexpr uint16_t kMaxInterruptText = 256;
inline constexpr std::size_t kMaxProgramName = 32;
inline constexpr std::size_t kMaxTail = 126;
// The longest current folder a run carries (a Linux path).
inline constexpr std::size_t kMaxFolder = 4096;
// The most jobs one printer's report lists.
inline constexpr std::size_t kMaxReportedJobs = 1000;

enum class Type : uint16_t {
  hello = 1,         // client: who are you           -> hello_reply {pid u32, uid u32}
  hello_reply,
  interrupt,         // {vector u8, regs, text_len u16, text}  -> interrupt_reply {regs}
  interrupt_reply,
  print,             // {printer u16, bytes}            -> print_reply {accepted u32, status u8}
  print_reply,
  run,               // {name_len u8, name, tail_len u8, tail, folder} -> output* then run_ended {code u32}
  output,            // {handle u8, bytes}
  run_ended,
  key,               // {scan u8, ascii u8, shifts u8}  -> key_reply {taken u8}
  key_reply,
  read_memory,       // {seg u16, off u16, len u16}     -> memory_bytes {bytes}
  memory_bytes,
  write_memory,      // {seg u16, off u16, bytes}       -> write_done {}
  write_done,
  refused,           // {reason u16}: the request could not be carried out
  printer_query,     // {printer u8}                    -> printer_report
  printer_report,    // see PrinterReport
  job_action,        // {action u8, printer u8, job u32} -> job_action_done {jobs u32}
  job_action_done,
  print_calls,       // {printer u16, bytes}: one 17h 00h call each, whatever they answer
                     //   -> print_calls_reply {regs of the last call, room u32}
  print_calls_reply,
};

// The status of a print reply whose printout was dropped by a cancel.
inline constexpr uint8_t kCancelledPrintStatus = 0xFF;

// A job's state at the host.
enum class JobState : uint8_t {
  waiting = 1,   // to be printed, after the jobs before it on its printer
  printing = 2,  // being given to the printer
  held = 3,      // the printer refused it (or a host ended while printing it): sent again on retry
};
// "waiting", "printing", "held".
const char* job_state_name(JobState s);

// What a job action does: drop a job, or send a held one again.
enum class JobAction : uint8_t { cancel = 1, retry = 2 };
struct JobActionRequest {
  JobAction action = JobAction::cancel;
  uint8_t printer = 0;  // 0 to 2: whose jobs, when no number is given
  uint32_t number = 0;  // the job; 0: the printer's first (cancel) or every held one (retry)
};

enum class Refusal : uint16_t {
  unknown_program = 1,  // the host has no program of that name
  out_of_bounds = 2,    // a memory block beyond the 1 MiB address space
  not_shared = 3,       // an interrupt that is not the machine-wide kind (only 11h and 17h are)
};

struct Header {
  uint32_t magic = kMagic;
  uint16_t version = kVersion;
  Type type{};
  uint32_t length = 0;
};

enum class HeaderCheck : uint8_t { ok, bad_magic, bad_version, bad_type, too_long };

// The type's name, for the debug log: "print", "printer_query"...
const char* type_name(Type type);

// Decodes the first kHeaderBytes of `bytes` and says whether a peer may send it.
HeaderCheck check_header(const uint8_t* bytes, Header& out);
std::string encode_header(Type type, std::size_t length);

// Builds a payload.
class Writer {
 public:
  Writer& u8(uint8_t v);
  Writer& u16(uint16_t v);
  Writer& u32(uint32_t v);
  Writer& bytes(std::string_view b);
  Writer& regs(const Regs& r);
  // The whole message: header and payload.
  std::string message(Type type) const { return encode_header(type, payload_.size()) + payload_; }
  const std::string& payload() const { return payload_; }

 private:
  std::string payload_;
};

// Reads a payload; every read past its end fails, and so does the whole decode.
class Reader {
 public:
  explicit Reader(std::string_view payload) : rest_(payload) {}
  bool u8(uint8_t& v);
  bool u16(uint16_t& v);
  bool u32(uint32_t& v);
  bool bytes(std::size_t n, std::string& out);
  bool regs(Regs& r);
  std::string_view rest() const { return rest_; }
  bool at_end() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

inline constexpr std::size_t kRegsBytes = 20;

// The decoded requests, each with its own size rule.
struct InterruptRequest {
  uint8_t vector = 0;
  Regs regs;
  std::string text;  // the bytes at DS:SI, for the host to place in its own memory
};
struct PrintRequest {
  uint16_t printer = 0;
  std::string bytes;
};
struct RunRequest {
  std::string name;
  std::string tail;
  std::string folder;  // the caller's current folder, where its DOS files are; empty: none
};
struct KeyRequest {
  uint8_t scan = 0, ascii = 0, shifts = 0;
};
struct MemoryRequest {
  uint16_t seg = 0, off = 0;
  uint16_t length = 0;   // read
  std::string bytes;     // write
};

// One printer as the host sees it: its target and state, and its jobs.
struct PrinterReport {
  struct JobEntry {
    uint32_t number = 0;
    uint8_t state = 0;      // a JobState: waiting, printing, held
    bool complete = false;  // its program has ended it
    uint32_t size = 0, sent = 0;
    uint32_t age_s = 0;     // since its first character
    uint32_t pid = 0;       // the program printing it, while it is not complete
    std::string reason;     // why it is held
  };
  uint8_t status = 0;  // the BIOS status byte
  std::string setting, state, reason, last_error;
  uint32_t last_error_age_ms = 0;
  std::vector<JobEntry> jobs;
};

std::string encode_printer_report(const PrinterReport& r);
std::optional<PrinterReport> decode_printer_report(std::string_view payload);
std::string encode_printer_request(Type type, uint8_t printer);
std::optional<uint8_t> decode_printer_request(std::string_view payload);
std::string encode_job_action(const JobActionRequest& r);
std::optional<JobActionRequest> decode_job_action(std::string_view payload);

std::optional<InterruptRequest> decode_interrupt(std::string_view payload);
std::optional<PrintRequest> decode_print(std::string_view payload);
std::optional<RunRequest> decode_run(std::string_view payload);
std::optional<KeyRequest> decode_key(std::string_view payload);
std::optional<MemoryRequest> decode_read_memory(std::string_view payload);
std::optional<MemoryRequest> decode_write_memory(std::string_view payload);

std::string encode_interrupt(const InterruptRequest& r);
std::string encode_print(uint16_t printer, std::string_view bytes, Type type = Type::print);
std::string encode_run(std::string_view name, std::string_view tail, std::string_view folder);
std::string encode_key(const KeyRequest& k);
std::string encode_memory(Type type, uint16_t seg, uint16_t off, uint16_t length, std::string_view bytes);

// True when `length` bytes from seg:off stay inside the 1 MiB address space.
constexpr bool in_address_space(uint16_t seg, uint16_t off, uint32_t length) {
  return (uint32_t{seg} << 4) + off + length <= 0x100000;
}

}  // namespace pc::link
