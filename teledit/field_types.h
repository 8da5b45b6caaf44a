// The editor's field validator: the seven field types and their refusal messages.
#pragma once

#include <cstdint>

namespace teledit {

// Nonzero accepts the key unchanged; 0 refuses it and stores the refusal message.
int validate_key(int16_t* key, uint8_t type, const char** message);

}  // namespace teledit
