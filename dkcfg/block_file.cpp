// locate_block, write_block and the chunked search behind locate_block. The search reads many
// chunks at a time and searches them in the same order as one chunk at a time would, so the
// answer is the same; where such a read comes back short it goes on chunk by chunk, as far as
// the chunks can be read.
#include "dkcfg/block_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dkcfg/dkcfg.h"
#include "dkcfg/messages.h"
#include "dkcfg/own_block.h"
#include "pc/calls/dos_calls.h"
#include "pc/machine/machine.h"
#include "pc/calls/program_file_patch.h"
#include "screen/break_handlers.h"
#include "screen/video.h"

namespace dkcfg {

namespace {

constexpr std::size_t kSignatureLength = 5;
constexpr uint16_t kSegmentParagraphs = 0x1000;
constexpr uint16_t kPspMemoryTop = 0x02;  // the prefix's word: first paragraph beyond the program

// The lowest offset in `bytes` where the signature begins and wholly fits, or -1.
long find_in(const uint8_t* bytes, std::size_t length, const char* signature) {
  if (length < kSignatureLength) return -1;
  const uint8_t* end = bytes + length - kSignatureLength + 1;
  for (const uint8_t* p = bytes; p < end; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, signature[0], static_cast<std::size_t>(end - p)));
    if (!p) return -1;
    if (std::memcmp(p + 1, signature + 1, kSignatureLength - 1) == 0) return p - bytes;
  }
  return -1;
}

// The start that searching the chunks of `bytes` one by one from the last would find first: the
// lowest start in the last chunk that holds one. Starts lie in the first `chunks` chunks; a
// signature may run on into the bytes after them. One forward pass instead of one per chunk.
long find_in_chunks(const uint8_t* bytes, uint32_t chunks, std::size_t length, const char* signature) {
  long best = -1;
  std::size_t from = 0;
  const std::size_t starts_end = std::size_t{chunks} * kChunk;
  while (from < starts_end) {
    long at = find_in(bytes + from, length - from, signature);
    if (at < 0) break;
    std::size_t start = from + static_cast<std::size_t>(at);
    if (start >= starts_end) break;
    best = static_cast<long>(start);  // a later chunk's first start wins over an earlier one
    from = (start / kChunk + 1) * kChunk;
  }
  return best;
}

// DOS's own seek ends within 4 GB; the platform's wide one reaches the whole file.
bool seek_to(pc::Machine& m, uint16_t handle, uint64_t position) {
  return pc::dos_seek_wide(m, handle, static_cast<int64_t>(position), 0).ok;
}

int read_error_report(int word) {
  if (word == 0x0102) return report::kNotReady;
  if (word == 0x0101) return report::kReadError;
  return (word >> 8) == 1 ? report::kBadDiskette : report::kReadError;
}

int write_error_report(int word, bool opened) {
  if (word == 0) return opened ? report::kDiskFull : report::kWriteError;
  if (word == 0x0100) return report::kWriteProtected;
  if (word == 0x0101) return report::kWriteError;
  if (word == 0x0102) return report::kNotReady;
  return (word >> 8) == 1 ? report::kBadDiskette : report::kWriteError;
}

}  // namespace

uint64_t search_signature(uint64_t size, const char* signature, const ReadAt& read) {
  std::vector<uint8_t> area(kSearchArea);
  return search_signature(size, signature, read, area.data());
}

uint64_t search_signature(uint64_t size, const char* signature, const ReadAt& read, uint8_t* area) {
  uint8_t carry[kCarried];
  uint32_t carried = 0;  // nothing follows the last chunk of the file
  for (uint64_t top = size; top >= kChunk;) {
    auto chunks = static_cast<uint32_t>(std::min<uint64_t>(kChunksPerRead, top / kChunk));
    uint64_t start = top - uint64_t{chunks} * kChunk;
    if (read(start, area, chunks * kChunk)) {
      std::memcpy(area + chunks * kChunk, carry, carried);
      long at = find_in_chunks(area, chunks, chunks * kChunk + carried, signature);
      if (at >= 0) return start + static_cast<uint64_t>(at);
      std::memcpy(carry, area, kCarried);
    } else {
      for (uint32_t j = chunks; j-- > 0;) {
        if (!read(start + uint64_t{j} * kChunk, area, kChunk)) return 0;
        std::memcpy(area + kChunk, carry, carried);
        long at = find_in(area, kChunk + carried, signature);
        if (at >= 0) return start + uint64_t{j} * kChunk + static_cast<uint64_t>(at);
        std::memcpy(carry, area, kCarried);
        carried = kCarried;
      }
    }
    carried = kCarried;
    top = start;
  }
  return 0;
}

uint64_t locate_block(Dkcfg& d, const char* name) {
  pc::Machine& m = d.machine;
  uint64_t position = 0;
  pc::DosResult opened = pc::dos_open(m, name, 0);
  if (opened.ok) {
    uint16_t handle = opened.value;
    fill_signature_pattern(d.signature_pattern);
    pc::DosSeekWide end = pc::dos_seek_wide(m, handle, 0, 2);
    if (end.ok) {
      // The search looks at the bytes where DOS put them: in the program's own memory, the
      // segment after its data, when its memory reaches that far (it has all free memory).
      pc::FarPtr area{static_cast<uint16_t>(m.process().data_seg + kSegmentParagraphs), 0};
      bool room = m.mem().read16({m.process().psp, kPspMemoryTop}) >= area.seg + (kSearchArea + 15) / 16;
      auto read_area = [&](uint64_t offset, uint8_t*, uint32_t count) {
        if (!seek_to(m, handle, offset)) return false;
        pc::Regs r;
        r.set_ah(0x3F);
        r.bx = handle;
        r.cx = static_cast<uint16_t>(count);
        r.ds = area.seg;
        r.dx = area.off;
        m.int86(0x21, r);
        return !r.carry() && r.ax == count;
      };
      auto read_copy = [&](uint64_t offset, uint8_t* out, uint32_t count) {
        if (!seek_to(m, handle, offset)) return false;
        pc::DosResult r = pc::dos_read(m, handle, out, static_cast<uint16_t>(count));
        return r.ok && r.value == count;
      };
      position = room ? search_signature(end.position, d.signature_pattern.data(), read_area,
                                         m.mem().linear(area.linear()))
                      : search_signature(end.position, d.signature_pattern.data(), read_copy);
    }
    if (position) {
      bool read = seek_to(m, handle, position);
      pc::DosResult r = read ? pc::dos_read(m, handle, d.work().data(), kBlockSize) : pc::DosResult{false, 0};
      if (!r.ok || r.value < kBlockSize) position = 0;
    }
    pc::dos_close(m, handle);
  }

  if (int word = screen::take_critical_error(d.screen)) {
    show_error_screen(d, read_error_report(word), name);
    screen::clear_screen(d.screen);
    screen::set_cursor(d.screen, 1, 1);
  } else if (!opened.ok) {
    print_text(d, 2, std::string("Cannot find ") + name + ".");
  } else if (position == 0) {
    print_text(d, 2, std::string("Cannot find configuration data in ") + name + ".");
  }
  return position;
}

int write_block(Dkcfg& d, const char* name, uint64_t position) {
  pc::FilePatch patch = pc::patch_file(d.machine, name, position, d.work().data(), kBlockSize, "dkcfg");
  int word = screen::take_critical_error(d.screen);
  if (patch.opened && patch.written && word == 0) return 1;
  show_error_screen(d, write_error_report(word, patch.opened), name);
  return 0;
}

}  // namespace dkcfg
