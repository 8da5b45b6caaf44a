// The link to the resident phone directory TEL: the EXTSTD queries on interrupt 11h at
// start-up, and after a save the copy of the directory into TEL's area.
#pragma once

#include <cstdint>

namespace teledit {

struct Editor;

// Set once by find_resident; the four area values stay 0 unless TEL gave an area.
struct ResidentLink {
  bool present = false;
  uint16_t segment = 0;
  uint16_t start = 0;        // where the first record goes
  uint16_t end = 0;          // end of the area: the capacity is end - start
  uint16_t end_pointer = 0;  // the word that holds the offset just past TEL's last record
};

void find_resident(Editor& e);
// Copies the directory into TEL's area when it is there and large enough; sets message_line.
void update_resident(Editor& e);

}  // namespace teledit
