// make_sample_organizer OUTPUT: writes DK.EXE, a stand-in for the organizer's program file. It is
// not a program (the organizer is not part of the suite); it is laid out like one (an EXE header,
// code and data) and carries a settings block with the organizer flag set, so that dkcfg offers
// all five of its menus on it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "dkcfg/config_block.h"

namespace {

using namespace dkcfg;

constexpr uint32_t kFileSize = 48 * 1024;
constexpr uint32_t kBlockAt = 0x9A40;  // in the data, well away from the end of the file

void put(ConfigBlock& b, uint16_t at, const char* text) { std::memcpy(&b[at], text, std::strlen(text) + 1); }

ConfigBlock organizer_block() {
  ConfigBlock b{};
  put(b, field::kSignature, "ZTQDK");
  put(b, field::kIdentText, "DK V1.00  Datebook Keeper (sample program file)");
  put(b, field::kReminderFile, "C:\\DK\\DK");
  constexpr uint8_t kColours[] = {0x03, 0x0F, 0x0E, 0x1F, 0x70, 0x07, 0x1F, 0x0A, 0x0B,
                                  0x03, 0x02, 0x0E, 0x07, 0x4F, 0x0E, 0x1F, 0x0C};
  std::memcpy(&b[field::kAttrPrompts], kColours, sizeof kColours);
  set16(b, field::kLinesPerPage, 66);
  put(b, field::kCompressedPrint, "N");
  put(b, field::kDoublePrint, "Y");
  put(b, field::kLinesPerInch, "6");
  put(b, field::kFormFeed, "Y");
  put(b, field::kPrintoutFile, "prn");
  set16(b, field::kOrganizerFlag, 1);
  set16(b, field::kAdvanceNotice, 3);
  put(b, field::kReminderType, "W");
  put(b, field::kAutoDelete, "Y");
  put(b, field::kKeepHistory, "Y");
  put(b, field::kHelpFile, "DKCFG.HLP");
  b[field::kDateFormat] = 'M';
  b[field::kTimeFormat] = '1';
  b[field::kSound] = 1;
  b[field::kTelAlarms] = 1;
  set16(b, field::kAlarmLead, 15);
  set16(b, field::kAlarmTime, 9 * 60);
  set16(b, field::kViewMode, 2);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample_organizer OUTPUT\n";
    return 2;
  }
  std::string file(kFileSize, '\0');
  const char header[] = "MZ";
  std::memcpy(file.data(), header, 2);
  file[2] = static_cast<char>(kFileSize % 512);
  file[3] = static_cast<char>((kFileSize % 512) >> 8);
  file[4] = static_cast<char>((kFileSize + 511) / 512);
  // Code: a made-up but steady byte pattern; data: the organizer's texts and its block.
  uint32_t x = 0x2545F491;
  for (uint32_t i = 0x200; i < 0x9000; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    file[i] = static_cast<char>(x);
  }
  const char texts[] = "Datebook Keeper\0Reminders For\0Cannot open reminder file\0Press F1 for help\0";
  std::memcpy(file.data() + 0x9000, texts, sizeof texts);
  ConfigBlock block = organizer_block();
  std::memcpy(file.data() + kBlockAt, block.data(), block.size());

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::cerr << "make_sample_organizer: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
