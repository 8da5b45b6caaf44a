// The document's files and the buffers read from them at start-up.
#include "pageman/document.h"

#include <string>

#include "pageman/texts.h"
#include "pc/calls/dos_calls.h"

namespace pageman {

namespace {

// File control block layout.
constexpr uint16_t kFcbDrive = 0x00;         // 0: the default drive
constexpr uint16_t kFcbName = 0x01;          // 8 bytes, blank-padded
constexpr uint16_t kFcbExtension = 0x09;     // 3 bytes
constexpr uint16_t kFcbRecordSize = 0x0E;    // word
constexpr uint16_t kFcbRandomRecord = 0x21;  // dword: with 1-byte records, the byte position
constexpr uint16_t kFcbSize = 37;
constexpr uint16_t kVolumeLetterIndex = 2;   // in the extension: "QT" and the letter

pc::FarPtr make_descriptor(Viewer& v, std::string_view base_name, const char* extension) {
  pc::FarPtr fcb = v.m.near_alloc(kFcbSize);
  pc::Memory& mem = v.m.mem();
  mem.write8(fcb.plus(kFcbDrive), 0);
  mem.fill(fcb.plus(kFcbName), ' ', kNameFieldSize);
  mem.copy_in(fcb.plus(kFcbName), base_name.data(), base_name.size());
  mem.copy_in(fcb.plus(kFcbExtension), extension, 3);
  return fcb;
}

}  // namespace

void make_descriptors(Viewer& v, std::string_view base_name) {
  v.doc.contents_fcb = make_descriptor(v, base_name, "CON");
  v.doc.volume_fcb = make_descriptor(v, base_name, "QTA");
  v.doc.lookup_fcb = make_descriptor(v, base_name, "LUT");
}

bool open_descriptor(Viewer& v, pc::FarPtr fcb) {
  if (pc::dos_fcb_open(v.m, fcb) != 0) return false;
  v.m.mem().write16(fcb.plus(kFcbRecordSize), 1);
  return true;
}

void open_with_prompt(Viewer& v, pc::FarPtr fcb) {
  while (!open_descriptor(v, fcb)) {
    // CR LF, the name field and the extension as they stand (11 characters), then the prompt.
    std::string message = "\r\n";
    for (uint16_t i = 0; i < kNameFieldSize + 3; ++i)
      message += static_cast<char>(v.m.mem().read8(fcb.plus(static_cast<uint16_t>(kFcbName + i))));
    message += texts::kNotFound;
    pc::dos_print_string(v.m, message.c_str());
    pc::dos_read_key(v.m);
  }
}

void close_descriptor(Viewer& v, pc::FarPtr fcb) { pc::dos_fcb_close(v.m, fcb); }

void set_volume_extension(Viewer& v, uint8_t letter) {
  v.m.mem().write8(v.doc.volume_fcb.plus(kFcbExtension + kVolumeLetterIndex), letter);
}

uint16_t read_block(Viewer& v, pc::FarPtr fcb, pc::FarPtr buffer, uint32_t position, uint16_t count) {
  pc::dos_set_dta(v.m, buffer);
  v.m.mem().write32(fcb.plus(kFcbRandomRecord), position);
  // Only the count matters: a short read is the end of the file, whatever the status says.
  return pc::dos_fcb_random_block_read(v.m, fcb, count).count;
}

void read_contents(Viewer& v) {
  Document& d = v.doc;
  d.contents_read = read_block(v, d.contents_fcb, d.contents_buffer, 0, kContentsSize);
  // A shorter file ends with its end mark, which the menu never draws.
  d.contents_end = d.contents_read == kContentsSize ? kContentsSize
                 : d.contents_read > 0              ? static_cast<uint16_t>(d.contents_read - 1)
                                                    : 0;
}

void read_lookup_table(Viewer& v) {
  Document& d = v.doc;
  uint16_t bytes = read_block(v, d.lookup_fcb, d.lookup_table, 0, kLookupTableSize);
  // A trailing piece of an entry is no entry: nothing beyond the whole entries is ever read.
  d.lookup_entries = bytes / kLookupEntrySize;
}

uint8_t contents_byte(const Viewer& v, uint16_t offset) { return v.m.mem().read8(v.doc.contents_buffer.plus(offset)); }

LookupEntry lookup_entry(const Viewer& v, uint16_t index) {
  pc::FarPtr at = v.doc.lookup_table.plus(static_cast<uint16_t>(index * kLookupEntrySize));
  const pc::Memory& mem = v.m.mem();
  // Byte 4 the letter, byte 5 the high byte of the position, then its low word.
  return {mem.read8(at.plus(4)), uint32_t{mem.read8(at.plus(5))} << 16 | mem.read16(at.plus(6))};
}

uint16_t last_entry(const Viewer& v) {
  return v.doc.lookup_entries > 0 ? static_cast<uint16_t>(v.doc.lookup_entries - 1) : 0;
}

}  // namespace pageman
