// The help screens: pages of the help file named in the own block, shown over the menu and
// paged with PgDn and PgUp as each page's kind allows.
#pragma once

#include <cstdint>

namespace dkcfg {

struct Dkcfg;

// Shows pages from `page` on until Esc; the screen, cursor and cursor shape are then as before.
void show_help_pages(Dkcfg& d, int page);

// Reads a line of at most size - 1 bytes up to a line feed (not stored; the byte before it is
// dropped when the line is not empty). False at the end of the file or a read error, also when
// some bytes came first.
bool read_help_line(Dkcfg& d, char* buffer, int size, uint16_t handle);

}  // namespace dkcfg
