// Encoding and checking of the host's messages.
#include "pc/link/protocol.h"

#include <algorithm>
#include <iterator>

namespace pc::link {

namespace {
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) { return get16(p) | uint32_t{get16(p + 2)} << 16; }
constexpr auto kLastType = static_cast<uint16_t>(Type::print_calls_reply);
}  // namespace

HeaderCheck check_header(const uint8_t* b, Header& out) {
  out.magic = get32(b);
  out.version = get16(b + 4);
  uint16_t type = get16(b + 6);
  out.type = static_cast<Type>(type);
  out.length = get32(b + 8);
  if (out.magic != kMagic) return HeaderCheck::bad_magic;
  if (out.version != kVersion) return HeaderCheck::bad_version;
  if (type == 0 || type > kLastType) return HeaderCheck::bad_type;
  if (out.length > kMaxPayload) return HeaderCheck::too_long;
  return HeaderCheck::ok;
}

const char* type_name(Type type) {
  static constexpr const char* kNames[] = {
      "none",         "hello",      "hello_reply", "interrupt", "interrupt_reply", "print",          "print_reply",
      "run",          "output",     "run_ended",   "key",       "key_reply",       "read_memory",    "memory_bytes",
      "write_memory", "write_done", "refused",     "try_again", "printer_query",   "printer_report", "cancel",
      "cancel_done",  "print_calls", "print_calls_reply",
  };
  // A type added without its name would be logged as "unknown".
  static_assert(std::size(kNames) == kLastType + 1, "a name for every type");
  auto n = static_cast<std::size_t>(type);
  return n < std::size(kNames) ? kNames[n] : "unknown";
}

std::string encode_header(Type type, std::size_t length) {
  Writer w;
  w.u32(kMagic).u16(kVersion).u16(static_cast<uint16_t>(type)).u32(static_cast<uint32_t>(length));
  return w.payload();
}

Writer& Writer::u8(uint8_t v) {
  payload_.push_back(static_cast<char>(v));
  return *this;
}
Writer& Writer::u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
Writer& Writer::u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
Writer& Writer::bytes(std::string_view b) {
  payload_.append(b);
  return *this;
}
Writer& Writer::regs(const Regs& r) {
  for (uint16_t v : {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags}) u16(v);
  return *this;
}

bool Reader::u8(uint8_t& v) {
  if (rest_.empty()) return false;
  v = static_cast<uint8_t>(rest_[0]);
  rest_.remove_prefix(1);
  return true;
}
bool Reader::u16(uint16_t& v) {
  uint8_t lo, hi;
  if (rest_.size() < 2 || !u8(lo) || !u8(hi)) return false;
  v = static_cast<uint16_t>(lo | hi << 8);
  return true;
}
bool Reader::u32(uint32_t& v) {
  uint16_t lo, hi;
  if (rest_.size() < 4 || !u16(lo) || !u16(hi)) return false;
  v = lo | uint32_t{hi} << 16;
  return true;
}
bool Reader::bytes(std::size_t n, std::string& out) {
  if (rest_.size() < n) return false;
  out.assign(rest_.substr(0, n));
  rest_.remove_prefix(n);
  return true;
}
bool Reader::regs(Regs& r) {
  if (rest_.size() < kRegsBytes) return false;
  for (uint16_t* v : {&r.ax, &r.bx, &r.cx, &r.dx, &r.si, &r.di, &r.bp, &r.ds, &r.es, &r.flags}) u16(*v);
  return true;
}

std::optional<InterruptRequest> decode_interrupt(std::string_view payload) {
  Reader rd(payload);
  InterruptRequest r;
  uint16_t text_len = 0;
  if (!rd.u8(r.vector) || !rd.regs(r.regs) || !rd.u16(text_len) || text_len > kMaxInterruptText ||
      !rd.bytes(text_len, r.text) || !rd.at_end())
    return std::nullopt;
  return r;
}

std::optional<PrintRequest> decode_print(std::string_view payload) {
  Reader rd(payload);
  PrintRequest r;
  if (!rd.u16(r.printer) || rd.rest().size() > kMaxBlock) return std::nullopt;
  r.bytes.assign(rd.rest());
  return r;
}

std::optional<RunRequest> decode_run(std::string_view payload) {
  Reader rd(payload);
  RunRequest r;
  uint8_t name_len = 0, tail_len = 0;
  if (!rd.u8(name_len) || name_len == 0 || name_len > kMaxProgramName || !rd.bytes(name_len, r.name) ||
      !rd.u8(tail_len) || tail_len > kMaxTail || !rd.bytes(tail_len, r.tail) || rd.rest().size() > kMaxFolder)
    return std::nullopt;
  r.folder.assign(rd.rest());
  // A folder is an absolute Linux path, or nothing.
  if (!r.folder.empty() && (r.folder[0] != '/' || r.folder.find('\0') != std::string::npos)) return std::nullopt;
  return r;
}

std::optional<KeyRequest> decode_key(std::string_view payload) {
  Reader rd(payload);
  KeyRequest k;
  if (!rd.u8(k.scan) || !rd.u8(k.ascii) || !rd.u8(k.shifts) || !rd.at_end()) return std::nullopt;
  return k;
}

std::optional<MemoryRequest> decode_read_memory(std::string_view payload) {
  Reader rd(payload);
  MemoryRequest r;
  if (!rd.u16(r.seg) || !rd.u16(r.off) || !rd.u16(r.length) || !rd.at_end()) return std::nullopt;
  return r;
}

std::optional<MemoryRequest> decode_write_memory(std::string_view payload) {
  Reader rd(payload);
  MemoryRequest r;
  if (!rd.u16(r.seg) || !rd.u16(r.off) || rd.rest().size() > kMaxBlock) return std::nullopt;
  r.bytes.assign(rd.rest());
  r.length = static_cast<uint16_t>(r.bytes.size());
  return r;
}

std::string encode_interrupt(const InterruptRequest& r) {
  Writer w;
  w.u8(r.vector).regs(r.regs).u16(static_cast<uint16_t>(r.text.size())).bytes(r.text);
  return w.message(Type::interrupt);
}

std::string encode_print(uint16_t printer, std::string_view bytes, Type type) {
  Writer w;
  w.u16(printer).bytes(bytes);
  return w.message(type);
}

std::string encode_run(std::string_view name, std::string_view tail, std::string_view folder) {
  tail = tail.substr(0, kMaxTail);  // all DOS keeps of a command tail
  Writer w;
  w.u8(static_cast<uint8_t>(name.size())).bytes(name).u8(static_cast<uint8_t>(tail.size())).bytes(tail).bytes(folder);
  return w.message(Type::run);
}

std::string encode_key(const KeyRequest& k) {
  Writer w;
  w.u8(k.scan).u8(k.ascii).u8(k.shifts);
  return w.message(Type::key);
}

std::string encode_memory(Type type, uint16_t seg, uint16_t off, uint16_t length, std::string_view bytes) {
  Writer w;
  w.u16(seg).u16(off);
  if (type == Type::read_memory) w.u16(length);
  else w.bytes(bytes);
  return w.message(type);
}

namespace {
// Texts in a report: a 16-bit length, then the bytes.
void put_text(Writer& w, std::string_view t) {
  t = t.substr(0, 0xFFFF);
  w.u16(static_cast<uint16_t>(t.size())).bytes(t);
}
bool get_text(Reader& rd, std::string& out) {
  uint16_t n = 0;
  return rd.u16(n) && rd.bytes(n, out);
}
}  // namespace

std::string encode_printer_report(const PrinterReport& r) {
  Writer w;
  w.u8(r.status);
  for (const std::string* t : {&r.setting, &r.state, &r.reason, &r.last_error}) put_text(w, *t);
  w.u32(r.last_error_age_ms);
  std::size_t count = std::min<std::size_t>(r.printouts.size(), kMaxReportedPrintouts);
  w.u16(static_cast<uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const auto& p = r.printouts[i];
    w.u32(p.number).u8(p.flags).u32(p.accepted).u32(p.written).u32(p.age_ms).u32(p.pid);
  }
  return w.message(Type::printer_report);
}

std::optional<PrinterReport> decode_printer_report(std::string_view payload) {
  Reader rd(payload);
  PrinterReport r;
  uint16_t count = 0;
  if (!rd.u8(r.status)) return std::nullopt;
  for (std::string* t : {&r.setting, &r.state, &r.reason, &r.last_error})
    if (!get_text(rd, *t)) return std::nullopt;
  if (!rd.u32(r.last_error_age_ms) || !rd.u16(count) || count > kMaxReportedPrintouts) return std::nullopt;
  for (uint16_t i = 0; i < count; ++i) {
    PrinterReport::Printout p;
    if (!rd.u32(p.number) || !rd.u8(p.flags) || !rd.u32(p.accepted) || !rd.u32(p.written) || !rd.u32(p.age_ms) ||
        !rd.u32(p.pid))
      return std::nullopt;
    r.printouts.push_back(p);
  }
  if (!rd.at_end()) return std::nullopt;
  return r;
}

std::string encode_printer_request(Type type, uint8_t printer) {
  Writer w;
  w.u8(printer);
  return w.message(type);
}

std::optional<uint8_t> decode_printer_request(std::string_view payload) {
  Reader rd(payload);
  uint8_t printer = 0;
  if (!rd.u8(printer) || !rd.at_end() || printer > 2) return std::nullopt;
  return printer;
}

}  // namespace pc::link
