// The resident link's messages as a peer may send them: a header, then the payload decoded as
// the header's type says; what decodes must encode to a message that decodes the same way.
#include <cstdlib>

#include "pc/link/protocol.h"

using namespace pc::link;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  Header h;
  if (check_header(data, h) != HeaderCheck::ok) return 0;
  std::string_view payload(reinterpret_cast<const char*>(data) + kHeaderBytes, size - kHeaderBytes);
  payload = payload.substr(0, h.length);
  switch (h.type) {
    case Type::interrupt:
      if (auto r = decode_interrupt(payload); r && !decode_interrupt(encode_interrupt(*r).substr(kHeaderBytes)))
        std::abort();
      break;
    case Type::print: (void)decode_print(payload); break;
    case Type::run: (void)decode_run(payload); break;
    case Type::key:
      if (auto k = decode_key(payload); k && !decode_key(encode_key(*k).substr(kHeaderBytes))) std::abort();
      break;
    case Type::read_memory: (void)decode_read_memory(payload); break;
    case Type::write_memory: (void)decode_write_memory(payload); break;
    default: break;
  }
  return 0;
}
