// The terminal key decoder on bytes from outside, as a terminal (or a paste) may send them.
#include "pc/host/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  pc::host::StringSource source(std::string(reinterpret_cast<const char*>(data), size));
  while (!source.used_up()) {
    if (pc::host::decode_keys(source, 0).empty() && !source.used_up()) continue;
  }
  return 0;
}
