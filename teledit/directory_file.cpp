// Loading, writing and the crash-safe replacement of the directory file.
#include "teledit/directory_file.h"

#include "pc/dos_calls.h"
#include "teledit/record.h"

namespace teledit {

namespace {
constexpr uint16_t kFileNotFound = 2;
constexpr uint8_t kOpenRead = 0;
}  // namespace

LoadResult load_records(pc::Machine& m, const char* path, DirectoryList& list, uint16_t limit) {
  pc::DosResult open = pc::dos_open(m, path, kOpenRead);
  if (!open.ok) return LoadResult::no_file;
  uint16_t h = open.value;
  LoadResult result = LoadResult::complete;
  for (;;) {
    uint8_t length = 0;
    pc::DosResult got = pc::dos_read(m, h, &length, 1);
    bool read_one = got.ok && got.value == 1;
    if (!read_one) break;
    if (length < kMinRecordLength || length > kMaxRecordLength) {
      result = LoadResult::bad_length;
      break;
    }
    if (list.size() >= limit) {
      // A length byte was read: records are left. Meeting the limit exactly is no error.
      if (list.size() > limit) result = LoadResult::too_large;
      break;
    }
    DirNode* node = list.append(length);
    pc::DosResult body = pc::dos_read(m, h, node->body.data(), static_cast<uint16_t>(length - 1));
    if (!body.ok || body.value != length - 1) list.remove(node);
  }
  pc::dos_close(m, h);
  return result;
}

bool write_records(pc::Machine& m, uint16_t handle, const DirectoryList& list) {
  for (const DirNode* n = list.head(); n; n = n->next) {
    pc::DosResult a = pc::dos_write(m, handle, &n->length, 1);
    if (!a.ok || a.value != 1) return false;
    uint16_t body = static_cast<uint16_t>(n->length - 1);
    pc::DosResult b = pc::dos_write(m, handle, n->body.data(), body);
    if (!b.ok || b.value != body) return false;
  }
  return true;
}

bool replace_file(pc::Machine& m, const ReplaceNames& names, const std::function<bool(uint16_t handle)>& write,
                  const std::function<void()>& started) {
  // Left over from a save that did not finish while the target still stood: not needed.
  pc::dos_delete(m, names.partial);
  pc::dos_delete(m, names.complete);

  pc::DosResult created = pc::dos_create(m, names.partial);
  if (!created.ok) return false;
  if (started) started();
  bool written = write(created.value);
  bool closed = pc::dos_close(m, created.value).ok;
  if (!written || !closed || !pc::dos_rename(m, names.partial, names.complete).ok) {
    pc::dos_delete(m, names.partial);
    return false;
  }

  bool backed_up = false;
  if (names.backup) {
    pc::dos_delete(m, names.backup);
    backed_up = pc::dos_rename(m, names.target, names.backup).ok;
  } else {
    pc::dos_delete(m, names.target);
  }
  if (pc::dos_rename(m, names.complete, names.target).ok) return true;
  // The target still stands (it could not be moved aside), or it went to the backup: put it back.
  // Without a target and a backup the complete file is all there is: it takes the target's name.
  if (backed_up) pc::dos_rename(m, names.backup, names.target);
  finish_interrupted_save(m, names);
  pc::dos_delete(m, names.complete);
  return false;
}

void finish_interrupted_save(pc::Machine& m, const ReplaceNames& names) {
  pc::DosResult open = pc::dos_open(m, names.target, kOpenRead);
  if (open.ok) {
    pc::dos_close(m, open.value);
    return;
  }
  if (open.value == kFileNotFound) pc::dos_rename(m, names.complete, names.target);
}

}  // namespace teledit
