// The configurator's field validator: what each field kind of its menus accepts, how it changes
// the key, the choice words it writes, and its refusal messages.
#pragma once

#include <cstdint>

namespace dkcfg {

struct Dkcfg;

// Nonzero accepts *key (maybe replaced); 0 refuses with *message (null for none).
int validate_key(Dkcfg& d, int16_t* key, uint8_t code, const char** message);

}  // namespace dkcfg
