// The replace-in-one-step of a saved file: identity kept, links followed, special files left alone.
#include "pc/dos/files/host_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/dos/files/host_copy_folder.h"
#include "pc/dos/files/host_files.h"

namespace pc {

namespace {

constexpr int kLongestLinkChain = 40;  // as the kernel's own limit

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The names of the extended attributes of an open file; empty where the file system has none.
int xattr_names(int fd, std::vector<std::string>& out) {
  out.clear();
  ssize_t size = flistxattr(fd, nullptr, 0);
  if (size < 0) return errno == ENOTSUP ? 0 : errno;
  if (size == 0) return 0;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = flistxattr(fd, names.data(), names.size());
  if (size < 0) return errno;
  for (ssize_t at = 0; at < size;) {
    out.emplace_back(names.data() + at);
    at += static_cast<ssize_t>(out.back().size()) + 1;
  }
  return 0;
}

// `changed`: the attributes of `to` were touched (an ACL among them changes the mode too).
int copy_xattrs(int from, int to, bool& changed) {
  std::vector<std::string> wanted, present;
  if (int e = xattr_names(from, wanted)) return e;
  if (int e = xattr_names(to, present)) return e;
  changed = !wanted.empty() || !present.empty();
  // What the new file got by itself (a folder's default ACL) but the old one had goes.
  for (const std::string& name : present) {
    bool kept = false;
    for (const std::string& w : wanted) kept = kept || w == name;
    if (!kept && fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return errno;
  }
  for (const std::string& name : wanted) {
    ssize_t length = fgetxattr(from, name.c_str(), nullptr, 0);
    if (length < 0) return errno;
    std::vector<char> value(static_cast<std::size_t>(length));
    length = fgetxattr(from, name.c_str(), value.data(), value.size());
    if (length < 0) return errno;
    if (fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0) return errno;
  }
  return 0;
}

int copy_data(int from, int to) {
  std::vector<uint8_t> piece(1u << 20);
  for (uint64_t at = 0;;) {
    HostStatus r = host_read(from, at, piece.data(), static_cast<uint32_t>(piece.size()));
    if (!r.ok()) return r.error;
    if (r.count == 0) return 0;
    HostStatus w = host_write(to, at, piece.data(), r.count);
    if (!w.ok()) return w.error;
    at += r.count;
  }
}

// `from` copied whole into a new file beside `target`, identity and data on the disk, while
// `folder` holds the folder for it; its name in `out`. On failure nothing is left behind.
int copy_beside(const std::string& from, const std::string& target, HostCopyFolder& folder, std::string& out) {
  Fd source(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) return errno;
  folder.take(host_folder_of(target), host_leaf_of(target), "copy");
  std::string name;
  int made = -1;
  if (int e = folder.create_copy(name, made)) return e;
  Fd copy(made);
  int e = copy_data(source.get(), copy.get());
  if (!e) e = host_keep_identity(source.get(), copy.get());
  if (!e) e = host_sync(copy.get());
  if (e) {
    unlink(name.c_str());
    return e;
  }
  out = name;
  return 0;
}

}  // namespace

namespace {
// host_final_name, telling also whether a link led into /proc.
int follow_links(const std::string& path, std::string& out, bool& through_proc) {
  through_proc = false;
  std::string name = path;
  for (int hops = 0; hops <= kLongestLinkChain; ++hops) {
    struct stat st{};
    if (lstat(name.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      out = name;  // a link to a name not made yet: that name is what gets made
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      out = name;
      return 0;
    }
    std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4095) + 1);
    ssize_t n = readlink(name.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    std::string next(link.data(), static_cast<std::size_t>(n));
    name = next.starts_with('/') ? next : host_folder_of(name) + "/" + next;
    through_proc = through_proc || name.starts_with("/proc/");
  }
  return ELOOP;
}
}  // namespace

int host_final_name(const std::string& path, std::string& out) {
  bool through_proc = false;
  return follow_links(path, out, through_proc);
}

bool host_is_stream(const std::string& path, struct stat& st) {
  std::string target;
  bool through_proc = false;
  bool followed = follow_links(path, target, through_proc) == 0;
  if (stat(path.c_str(), &st) != 0) {
    st = {};
    return false;
  }
  return followed && (through_proc || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)));
}

namespace {
// host_keep_identity, with what fstat said of `from` already in `st`.
int keep_identity(const struct stat& st, int from, int to) {
  struct stat mine{};
  if (fstat(to, &mine) != 0) return errno;
  if ((mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) && fchown(to, st.st_uid, st.st_gid) != 0) return errno;
  bool attributes_changed = false;
  if (int e = copy_xattrs(from, to, attributes_changed)) return e;
  // A change of owner clears the set-id bits, and an ACL carries mode bits: then the mode is
  // set again. Otherwise it is already the one wanted.
  bool same_mode = (mine.st_mode & 07777) == (st.st_mode & 07777) && mine.st_uid == st.st_uid &&
                   mine.st_gid == st.st_gid && !attributes_changed;
  if (same_mode) return 0;
  return fchmod(to, st.st_mode & 07777) == 0 ? 0 : errno;
}

// What `path` leads to now: the entry looked up just before when it is not a link, else a fresh
// look (mode 0 and the error: nothing there).
int entry_now(const std::string& path, const HostEntry* known, HostEntry& out) {
  if (known && !known->link) {
    out = *known;
    return 0;
  }
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) {
    out = HostEntry{};
    return errno;
  }
  out = host_entry_of(st);
  return 0;
}

// True when the file at `path` has extended attributes (ACLs among them), or it cannot be told.
bool may_have_xattrs(const std::string& path) {
  ssize_t size = listxattr(path.c_str(), nullptr, 0);
  return size > 0 || (size < 0 && errno != ENOTSUP);
}

// Nothing of the model's identity would change on the new file: the same owner, group and mode,
// and neither has extended attributes. Told from their names, without opening either.
bool identity_already_kept(const HostEntry& model, const std::string& model_path, const HostEntry& made,
                           const std::string& made_path) {
  return model.owner == made.owner && model.group == made.group && (model.mode & 07777) == (made.mode & 07777) &&
         !may_have_xattrs(made_path) && !may_have_xattrs(model_path);
}
}  // namespace

int host_keep_identity(int from, int to) {
  struct stat st{};
  if (fstat(from, &st) != 0) return errno;
  return keep_identity(st, from, to);
}

int host_replace(const std::string& from, const std::string& to, std::vector<std::string>& changed,
                 const std::string& like, const ReplaceEntries& known) {
  // One walk along the links finds the file replaced and tells whether it is one; a name just
  // looked up that is no link is that file itself.
  std::string target = to;
  bool through_proc = false;
  HostEntry there;
  if (known.to && !known.to->link) {
    there = *known.to;
  } else {
    if (int e = follow_links(to, target, through_proc)) return e;
    entry_now(target, nullptr, there);
  }
  bool exists = there.mode != 0;
  // A pipe, a device or a process's own descriptor is written, never replaced; nor is a folder.
  if (exists && (through_proc || !S_ISREG(there.mode))) return EACCES;
  HostEntry source;
  if (int e = entry_now(from, known.from, source)) return e;
  if (exists && there.same_file(source)) {
    // The same file under a name in other letter case.
    if (rename(from.c_str(), target.c_str()) != 0) return errno;
    changed.push_back(host_folder_of(target));
    return 0;
  }
  const std::string& model = like.empty() ? target : like;
  HostEntry model_entry = there;
  if (!like.empty()) entry_now(like, known.like, model_entry);
  // A second name of the model (a backup linked to it) is already all that the model is.
  if (S_ISREG(model_entry.mode) && !model_entry.same_file(source) &&
      !identity_already_kept(model_entry, model, source, from)) {
    Fd self(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (self.get() < 0) return errno;
    Fd original(open(model.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (original.get() >= 0) {
      struct stat ms{};
      if (fstat(original.get(), &ms) == 0 && S_ISREG(ms.st_mode)) {
        if (int e = keep_identity(ms, original.get(), self.get())) return e;
      }
    } else if (errno != ENOENT) {
      return errno;
    }
  }
  // On one file system the rename moves it beside the target; from another, a copy is made there.
  std::string moved = from;
  HostCopyFolder copy_folder;
  if (rename(from.c_str(), target.c_str()) != 0) {
    if (errno != EXDEV) return errno;
    if (int e = copy_beside(from, target, copy_folder, moved)) return e;
    if (rename(moved.c_str(), target.c_str()) != 0) {
      int e = errno;
      unlink(moved.c_str());
      return e;
    }
    unlink(from.c_str());
  }
  changed.push_back(host_folder_of(target));
  if (host_folder_of(from) != host_folder_of(target)) changed.push_back(host_folder_of(from));
  return 0;
}

}  // namespace pc
