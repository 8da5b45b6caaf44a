// The own block and the signature's halves. Both are read through volatile so that the
// compiler never folds a value of the block into the code (the file may have been patched
// since) nor joins the halves into a second copy of the signature.
#include "dkcfg/own_block.h"

#include <cstddef>

namespace dkcfg {

namespace {

struct BlockImage {
  uint8_t bytes[kBlockSize];
};

constexpr char kSignatureHead[] = "ZTQ";
constexpr char kSignatureTail[] = "DK";

consteval void put_text(BlockImage& b, uint16_t at, const char* text) {
  for (std::size_t i = 0; text[i]; ++i) b.bytes[at + i] = static_cast<uint8_t>(text[i]);
}

consteval BlockImage initial_own_block() {
  BlockImage b{};
  put_text(b, field::kSignature, kSignatureHead);
  put_text(b, field::kSignature + 3, kSignatureTail);
  put_text(b, field::kIdentText, "DKCFG V1.00  Datebook Keeper profile configurator");
  put_text(b, field::kReminderFile, "DK");
  constexpr uint8_t kColours[] = {0x03, 0x0F, 0x0E, 0x07, 0x70, 0x07, 0x1F, 0x07, 0x0B,
                                  0x03, 0x03, 0x0E, 0x02, 0x0E, 0x07, 0x1F, 0x0C};
  for (std::size_t i = 0; i < sizeof kColours; ++i) b.bytes[field::kAttrPrompts + i] = kColours[i];
  b.bytes[field::kLinesPerPage] = 80;
  put_text(b, field::kCompressedPrint, "Y");
  put_text(b, field::kDoublePrint, "Y");
  put_text(b, field::kLinesPerInch, "8");
  put_text(b, field::kFormFeed, "Y");
  put_text(b, field::kPrintoutFile, "prn");
  b.bytes[field::kAdvanceNotice] = 7;
  put_text(b, field::kReminderType, "D");
  put_text(b, field::kAutoDelete, "Y");
  put_text(b, field::kKeepHistory, "N");
  put_text(b, field::kHelpFile, "DKCFG.HLP");
  b.bytes[field::kDateFormat] = 'M';
  b.bytes[field::kTimeFormat] = '1';
  b.bytes[field::kSound] = 1;
  b.bytes[field::kAlarmLead] = 10;
  b.bytes[field::kAlarmTime] = kNoAlarmTime & 0xFF;
  b.bytes[field::kAlarmTime + 1] = kNoAlarmTime >> 8;
  return b;
}

// Kept even though nothing names it directly: the program file must carry it.
[[gnu::used]] const volatile BlockImage own_block_image = initial_own_block();

[[gnu::used]] const volatile char signature_head[] = "ZTQ";
[[gnu::used]] const volatile char signature_tail[] = "DK";
[[gnu::used]] const volatile char signature_pattern_start[6] = {'Z', 'T', 'Q', '.', '.', 0};

}  // namespace

ConfigBlock read_own_block() {
  ConfigBlock b{};
  for (std::size_t i = 0; i < kBlockSize; ++i) b[i] = own_block_image.bytes[i];
  return b;
}

std::array<char, 6> initial_signature_pattern() {
  std::array<char, 6> p{};
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = signature_pattern_start[i];
  return p;
}

void fill_signature_pattern(std::array<char, 6>& pattern) {
  std::size_t n = 0;
  for (std::size_t i = 0; signature_head[i]; ++i) pattern[n++] = signature_head[i];
  for (std::size_t i = 0; signature_tail[i]; ++i) pattern[n++] = signature_tail[i];
  pattern[n] = 0;
}

}  // namespace dkcfg
