// The configurator's own settings block, kept in the program's initialised data so that it is
// stored in the program file, found there like any other block and changed by configuring the
// program itself. The signature's two halves are kept apart, so that the file holds the
// signature once: at the start of this block.
#pragma once

#include <array>

#include "dkcfg/config_block.h"

namespace dkcfg {

// The block as this program's file holds it (a later save into the file shows in the next run).
ConfigBlock read_own_block();

// What the search pattern holds before each search fills it in: "ZTQ.." and a zero.
std::array<char, 6> initial_signature_pattern();
// The pattern filled in from the two halves: the signature and a zero.
void fill_signature_pattern(std::array<char, 6>& pattern);

}  // namespace dkcfg
