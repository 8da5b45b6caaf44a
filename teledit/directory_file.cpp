// Loading, writing and the replacement of the directory file that keeps it complete at every step.
#include "teledit/directory_file.h"

#include <algorithm>

#include "pc/calls/dos_calls.h"
#include "pc/calls/dos_stream.h"
#include "teledit/record.h"

namespace teledit {

namespace {
constexpr uint8_t kOpenRead = 0;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kAccessDenied = 5;  // DOS's answer to deleting a read-only file
constexpr uint16_t kFileExists = 80;

// Whether a new file could not be made because something is under its name: a file (80), one
// left read-only (5), or a link that names nothing (2).
bool name_taken(uint16_t error) { return error == kFileExists || error == kAccessDenied || error == kFileNotFound; }
constexpr std::size_t kChunk = 4096;
}  // namespace

NextRecord next_record(uint8_t length, uint16_t size, uint8_t largest, uint16_t limit) {
  if (length < kMinRecordLength || length > kMaxRecordLength) return NextRecord::bad_length;
  uint32_t but_largest = uint32_t{size} + length - std::max(largest, length);
  return but_largest >= limit ? NextRecord::past_limit : NextRecord::read;
}

LoadResult load_records(pc::Machine& m, const char* path, DirectoryList& list, uint16_t limit) {
  pc::DosResult open = pc::dos_open(m, path, kOpenRead);
  if (!open.ok) return LoadResult::no_file;
  uint16_t h = open.value;
  LoadResult result = LoadResult::complete;
  pc::DosStream in(m, h);
  uint8_t largest = 0;
  for (;;) {
    uint8_t length = 0;
    if (in.read(&length, 1) != 1) break;
    NextRecord next = next_record(length, list.size(), largest, limit);
    if (next != NextRecord::read) {
      result = next == NextRecord::bad_length ? LoadResult::bad_length : LoadResult::too_large;
      break;
    }
    largest = std::max(largest, length);
    DirNode* node = list.append(length);
    if (in.read(node->body, length - 1u) != length - 1u) list.remove(node);
  }
  pc::dos_close(m, h);
  return result;
}

bool write_records(pc::Machine& m, uint16_t handle, const DirectoryList& list) {
  pc::DosStream out(m, handle);
  for (const DirNode* n = list.head(); n; n = n->next) {
    if (!out.write(&n->length, 1) || !out.write(n->body, n->length - 1u)) return false;
  }
  return out.flush();
}

bool write_bytes(pc::Machine& m, uint16_t handle, const uint8_t* bytes, std::size_t count) {
  for (std::size_t at = 0; at < count;) {
    auto n = static_cast<uint16_t>(std::min<std::size_t>(count - at, kChunk));
    pc::DosResult w = pc::dos_write(m, handle, bytes + at, n);
    if (!w.ok || w.value != n) return false;
    at += n;
  }
  return true;
}

namespace {

// A new file under `name`, made with today's umask and never through a link, only where the name
// is free, so nothing another program put there is written to. Whatever a crash left under the
// name goes first (the name only, never what a link names; a file left read-only is made
// writable, as DOS asks, and then deleted); that is looked into only when the name is not free,
// as it seldom is.
pc::DosResult make_new_file(pc::Machine& m, const char* name) {
  pc::DosResult created = pc::dos_create_new(m, name);
  if (created.ok || !name_taken(created.value)) return created;
  pc::DosResult deleted = pc::dos_delete(m, name);
  if (!deleted.ok && deleted.value == kAccessDenied && pc::dos_set_attributes(m, name, 0).ok) pc::dos_delete(m, name);
  return pc::dos_create_new(m, name);
}

// Copies `from` whole into a new file `to` and closes it. False when `from` is not there, or the
// copy is not complete (then `to` is removed again).
bool copy_file(pc::Machine& m, const char* from, const char* to) {
  pc::DosResult source = pc::dos_open(m, from, kOpenRead);
  if (!source.ok) return false;
  pc::DosResult copy = make_new_file(m, to);
  bool ok = copy.ok;
  uint8_t chunk[kChunk];
  while (ok) {
    pc::DosResult got = pc::dos_read(m, source.value, chunk, sizeof chunk);
    if (!got.ok) ok = false;
    if (!ok || got.value == 0) break;
    ok = write_bytes(m, copy.value, chunk, got.value);
  }
  pc::dos_close(m, source.value);
  if (copy.ok && !pc::dos_close(m, copy.value).ok) ok = false;
  if (copy.ok && !ok) pc::dos_delete(m, to);
  return ok;
}

}  // namespace

bool replace_file(pc::Machine& m, const ReplaceNames& names, const std::function<bool(uint16_t handle)>& write,
                  const std::function<void()>& started) {
  pc::DosResult created = make_new_file(m, names.new_file);
  if (!created.ok) return false;
  if (started) started();
  bool written = write(created.value);
  bool closed = pc::dos_close(m, created.value).ok;
  if (!written || !closed) {
    pc::dos_delete(m, names.new_file);
    return false;
  }
  // The previous target stays where it is. The backup is that file itself under a second name,
  // its data long on the disk, where it may be one; else a copy of it, as private as it.
  if (names.backup &&
      (pc::dos_link(m, names.target, names.backup_copy).ok || copy_file(m, names.target, names.backup_copy)) &&
      !pc::dos_rename_replacing(m, names.backup_copy, names.backup, names.target).ok)
    pc::dos_delete(m, names.backup_copy);
  if (pc::dos_rename_replacing(m, names.new_file, names.target).ok) return true;
  pc::dos_delete(m, names.new_file);
  return false;
}

}  // namespace teledit
