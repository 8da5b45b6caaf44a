// DOS's open files, the program's handles and its file control block files.
#include "pc/dos/files/dos_open_files.h"

#include <cerrno>

namespace pc {

OpenFile::~OpenFile() { finish(); }

int OpenFile::finish(bool sync_folder) {
  if (fd < 0) return 0;
  int w = 0;
  // Only a program's end leaves writes gathered here; a close has put them out already.
  if (buffer.holds_writes()) {
    const FileBuffer::Bytes& bytes = buffer.bytes();
    HostStatus put = host_write(fd, buffer.start(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    w = put.ok() && put.count < bytes.size() ? ENOSPC : put.error;
  }
  buffer.clear();
  int e = stamp_set ? host_set_mtime(fd, host_time(stamp)) : 0;
  // DOS writes its buffers and the directory entry when it closes a file: after a close the
  // file is on the disk, whatever happens to the machine next.
  int s = to_commit ? host_sync(fd) : 0;
  int c = host_close(fd);
  fd = -1;
  if (sync_folder && to_commit && !w && !s && !c) host_sync_folder(folder);
  return w ? w : s ? s : c ? c : e;
}

int FileTable::add_handle(std::shared_ptr<OpenFile> f) {
  for (int h = 0; h < kHandles; ++h) {
    if (!handles_[static_cast<std::size_t>(h)]) {
      handles_[static_cast<std::size_t>(h)] = std::move(f);
      return h;
    }
  }
  return -1;
}

std::shared_ptr<OpenFile> FileTable::take_handle(uint16_t h) {
  if (h >= kHandles) return nullptr;
  return std::move(handles_[h]);
}

bool FileTable::add_fcb_file(std::shared_ptr<OpenFile> f, FcbSlot& slot) {
  std::size_t i = 0;
  while (i < fcb_files_.size() && fcb_files_[i].file) ++i;
  if (i == kFcbFiles) return false;
  if (i == fcb_files_.size()) fcb_files_.emplace_back();
  fcb_files_[i] = {std::move(f), next_tag_++};
  if (next_tag_ == 0) next_tag_ = 1;  // 0 marks a block that was never opened
  slot = {static_cast<uint16_t>(i), fcb_files_[i].tag};
  return true;
}

std::shared_ptr<OpenFile> FileTable::fcb_file(FcbSlot slot) const {
  if (slot.slot >= fcb_files_.size() || slot.tag == 0) return nullptr;
  const FcbEntry& e = fcb_files_[slot.slot];
  return e.tag == slot.tag ? e.file : nullptr;
}

std::shared_ptr<OpenFile> FileTable::take_fcb_file(FcbSlot slot) {
  if (!fcb_file(slot)) return nullptr;
  FcbEntry& e = fcb_files_[slot.slot];
  e.tag = 0;
  return std::move(e.file);
}

void FileTable::reset() {
  handles_ = {};
  fcb_files_.clear();
  handles_[0] = std::make_shared<OpenFile>(OpenFile::Kind::std_input);
  handles_[1] = std::make_shared<OpenFile>(OpenFile::Kind::std_output);
  handles_[2] = std::make_shared<OpenFile>(OpenFile::Kind::std_error);
  handles_[3] = std::make_shared<OpenFile>(OpenFile::Kind::aux);
  handles_[4] = std::make_shared<OpenFile>(OpenFile::Kind::printer, 0);
}

}  // namespace pc
