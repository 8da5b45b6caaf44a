// Printing from the topic menu: a range of topics marked with F2 and F4 (in either order), or
// the whole document with F6, sent byte by byte through DOS printer output.
#pragma once

#include <cstdint>

#include "pageman/viewer.h"

namespace pageman {

// Each marks its bound with the given lookup entry and prints once both bounds are set; the
// menu then shows which bound is still missing.
void mark_range_first(Viewer& v, uint16_t entry);
void mark_range_last(Viewer& v, uint16_t entry);
void print_all(Viewer& v);

}  // namespace pageman
