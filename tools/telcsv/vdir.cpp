// Listing, reading, writing and deleting the cards of a vdir on the host.
#include "tools/telcsv/vdir.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace telcsv {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryEnd = ".telcsv-new";  // after ".NAME.vcf"

bool is_card_name(const std::string& name) {
  return name.size() > 4 && name[0] != '.' && name.ends_with(".vcf") &&
         std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool failed(std::string& error, const std::string& what) {
  error = what + ": " + std::strerror(errno);
  return false;
}

bool write_all(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether the card at `path` is still as the sync read it (vdirsyncer or khard may have written
// it since), so that their change is not overwritten; a card gone counts as unchanged.
bool still(const std::string& path, const std::string& was, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return true;
  if (std::string{std::istreambuf_iterator<char>(in), {}} == was) return true;
  error = path + ": changed while the sync ran";
  return false;
}

// The folder's own entry on the disk, so that a rename in it survives a power failure.
void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool read_vdir(const std::string& folder, std::vector<VdirCard>& cards, std::string& error) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    error = folder + ": " + ec.message();
    return false;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!is_card_name(name) || !it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad() || !in.is_open()) {
      error = it->path().string() + ": cannot be read";
      return false;
    }
    cards.push_back({name, std::move(text)});
  }
  if (ec) {
    error = folder + ": " + ec.message();
    return false;
  }
  std::sort(cards.begin(), cards.end(), [](const VdirCard& a, const VdirCard& b) { return a.file < b.file; });
  return true;
}

bool write_vdir_card(const std::string& folder, const VdirCard& card, const std::string* was, std::string& error) {
  std::string target = folder + "/" + card.file, temporary = folder + "/." + card.file + std::string(kTemporaryEnd);
  if (was && !still(target, *was, error)) return false;
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return failed(error, temporary);
  bool ok = write_all(fd, card.text) && ::fsync(fd) == 0;
  int saved = errno;
  ok = ::close(fd) == 0 && ok;
  // A new card takes only a free name (a link fails on an existing one): a card that appeared
  // meanwhile is not overwritten.
  bool placed = ok && (was ? ::rename(temporary.c_str(), target.c_str()) == 0
                           : ::link(temporary.c_str(), target.c_str()) == 0);
  if (!placed) {
    if (ok) saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    return failed(error, target);
  }
  if (!was) ::unlink(temporary.c_str());
  sync_folder(folder);
  return true;
}

void remove_vdir_leftovers(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.starts_with(".") && name.ends_with(kTemporaryEnd)) ::unlink(it->path().c_str());
  }
}

bool delete_vdir_card(const std::string& folder, const std::string& file, const std::string& was, std::string& error) {
  std::string target = folder + "/" + file;
  if (!still(target, was, error)) return false;
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) return failed(error, target);
  sync_folder(folder);
  return true;
}

}  // namespace telcsv
