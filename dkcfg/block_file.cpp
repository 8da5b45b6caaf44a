// locate_block, write_block and the chunked search behind locate_block. The search goes from the
// file's end to its start in windows of chunks, each read forwards, many chunks at a time, and
// searched so that the answer is the one of the search one chunk at a time from the end; where
// such a read fails it goes on chunk by chunk, as far as the chunks can be read. Holes (in a
// sparse file) are skipped: they hold zeros only.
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
#include "pc/calls/dos_extensions.h"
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

// What one search goes through: the file's size, the signature, how the file is read and where.
struct Search {
  uint64_t size;
  const char* signature;
  const ReadAt& read;
  uint8_t* area;
};

constexpr int64_t kUnreadable = -2;  // a read failed: the search chunk by chunk ends there
constexpr uint64_t kLargestWindow = uint64_t{128} << 10;  // chunks (128 MB): read forwards at once

// Reads `count` bytes at `at` with the bytes after them that belong to the search (up to
// kCarried, as far as the file goes); their number in `length`.
bool read_with_carried(const Search& s, uint64_t at, uint32_t count, uint32_t& length) {
  length = count + static_cast<uint32_t>(std::min<uint64_t>(kCarried, s.size - (at + count)));
  return s.read(at, s.area, length);
}

// The start that the search chunk by chunk from `top` down to `low` finds first (-1: none),
// reading the chunks forwards, many at a time, so that the host reads ahead as for any file read
// through: a later read's chunks lie nearer the end, so its find wins.
int64_t search_forwards(const Search& s, uint64_t low, uint64_t top) {
  int64_t best = -1;
  for (uint64_t at = low; at < top;) {
    auto chunks = static_cast<uint32_t>(std::min<uint64_t>(kChunksPerRead, (top - at) / kChunk));
    uint32_t length = 0;
    if (!read_with_carried(s, at, chunks * kChunk, length)) return kUnreadable;
    long found = find_in_chunks(s.area, chunks, length, s.signature);
    if (found >= 0) best = static_cast<int64_t>(at) + found;
    at += uint64_t{chunks} * kChunk;
  }
  return best;
}

// The same one chunk at a time from `top` down, where a read of many failed: as far as the
// chunks can be read (kUnreadable where one cannot).
int64_t search_backwards(const Search& s, uint64_t low, uint64_t top) {
  for (uint64_t at = top; at > low;) {
    at -= kChunk;
    uint32_t length = 0;
    if (!read_with_carried(s, at, kChunk, length)) return kUnreadable;
    long found = find_in(s.area, length, s.signature);
    if (found >= 0) return static_cast<int64_t>(at) + found;
  }
  return -1;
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

uint64_t search_signature(uint64_t size, const char* signature, const ReadAt& read, const DataOrHole& data_or_hole) {
  std::vector<uint8_t> area(kSearchArea);
  return search_signature(size, signature, read, area.data(), data_or_hole);
}

uint64_t search_signature(uint64_t size, const char* signature, const ReadAt& read, uint8_t* area,
                          const DataOrHole& data_or_hole) {
  const Search s{size, signature, read, area};
  DataRegions data(data_or_hole, kChunk);
  uint64_t window = kChunksPerRead;  // chunks; grows, so that a block near the end is found at once
  for (uint64_t top = size; top >= kChunk;) {
    uint64_t chunks = std::min(window, top / kChunk);
    if (data_or_hole) {
      // The chunks of a hole hold zeros only: no signature starts there or runs on into them.
      top = data.skip_hole(top);
      if (top < kChunk) break;
      uint64_t data_start = data.data_start();
      chunks = std::min(
          {window, top / kChunk, std::max<uint64_t>(1, (top - std::min(data_start, top) + kChunk - 1) / kChunk)});
    }
    const uint64_t low = top - chunks * kChunk;
    int64_t found = search_forwards(s, low, top);
    if (found == kUnreadable) found = search_backwards(s, low, top);
    if (found == kUnreadable) return 0;
    if (found >= 0) return static_cast<uint64_t>(found);
    top = low;
    window = std::min(window * 2, kLargestWindow);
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
      // The platform's seek to data and to holes; where it cannot tell, all of the file is data.
      auto data_or_hole = [&](uint64_t offset, bool hole) {
        pc::DosSeekWide s = pc::dos_seek_wide(m, handle, static_cast<int64_t>(offset),
                                              hole ? pc::kSeekHole : pc::kSeekData);
        return s.ok ? s.position : hole ? end.position : offset;
      };
      position = room ? search_signature(end.position, d.signature_pattern.data(), read_area,
                                         m.mem().linear(area.linear()), data_or_hole)
                      : search_signature(end.position, d.signature_pattern.data(), read_copy, data_or_hole);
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
