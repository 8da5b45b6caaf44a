// DOS names and paths: the 8 + 3 form, wildcards, device names, and finding a DOS path in the
// drive's host folder without regard to letter case, never above the drive's root.
#include "pc/dos/files/dos_paths.h"

#include <cerrno>

namespace pc {

namespace {

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(static_cast<uint8_t>(a[i])) != upper(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Characters that end a name field for function 29h.
bool ends_name_field(uint8_t c) {
  if (c <= ' ') return true;
  for (char t : std::string_view(".\"/\\[]:|<>+=;,"))
    if (c == static_cast<uint8_t>(t)) return true;
  return false;
}

// Characters DOS keeps out of the names it stores.
bool allowed_in_entry_name(uint8_t c) {
  if (c <= ' ' || c == 0x7F) return false;
  for (char t : std::string_view("\"*+,./:;<=>?[\\]|"))
    if (c == static_cast<uint8_t>(t)) return false;
  return true;
}

// A path component as a program may give it; wildcards only where searches allow them.
bool valid_component(std::string_view c, bool wildcards) {
  if (c.empty()) return false;
  for (char ch : c) {
    auto b = static_cast<uint8_t>(ch);
    if (b < ' ' || ch == '"' || ch == '<' || ch == '>' || ch == '|' || ch == ':') return false;
    if (!wildcards && (ch == '?' || ch == '*')) return false;
  }
  return true;
}

std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || is_separator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

constexpr struct {
  std::string_view name;
  Device device;
} kDevices[] = {
    {"CON", Device::con},   {"NUL", Device::nul},   {"AUX", Device::aux},   {"PRN", Device::lpt1},
    {"LPT1", Device::lpt1}, {"LPT2", Device::lpt2}, {"LPT3", Device::lpt3},
};

}  // namespace

std::size_t parse_name_field(std::string_view text, uint8_t* field, std::size_t width, bool& wildcards) {
  std::size_t i = 0, k = 0;
  while (i < text.size() && !ends_name_field(static_cast<uint8_t>(text[i]))) {
    auto c = static_cast<uint8_t>(text[i++]);
    if (c == '*') {
      while (k < width) field[k++] = '?';
      wildcards = true;
    } else if (k < width) {
      if (c == '?') wildcards = true;
      field[k++] = upper(c);
    }
  }
  return i;
}

FcbName fcb_pattern(std::string_view name, bool& wildcards) {
  FcbName p = kBlankName;
  wildcards = false;
  if (name == "." || name == "..") {
    for (std::size_t i = 0; i < name.size(); ++i) p[i] = '.';
    return p;
  }
  std::size_t used = parse_name_field(name, p.data(), 8, wildcards);
  if (used < name.size() && name[used] == '.') parse_name_field(name.substr(used + 1), p.data() + 8, 3, wildcards);
  return p;
}

bool fcb_name_of(std::string_view host_name, FcbName& out) {
  out = kBlankName;
  if (host_name == "." || host_name == "..") {
    for (std::size_t i = 0; i < host_name.size(); ++i) out[i] = '.';
    return true;
  }
  std::size_t dot = host_name.find('.');
  std::string_view base = host_name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : host_name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;  // "NAME." cannot be opened as shown
  for (std::size_t i = 0; i < base.size(); ++i) {
    auto c = static_cast<uint8_t>(base[i]);
    if (!allowed_in_entry_name(c)) return false;
    out[i] = upper(c);
  }
  for (std::size_t i = 0; i < ext.size(); ++i) {
    auto c = static_cast<uint8_t>(ext[i]);
    if (!allowed_in_entry_name(c)) return false;
    out[8 + i] = upper(c);
  }
  return true;
}

std::string name_text(const FcbName& name) {
  std::string base(name.begin(), name.begin() + 8), ext(name.begin() + 8, name.end());
  base.erase(base.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') + 1);
  return ext.empty() ? base : base + "." + ext;
}

bool name_matches(const FcbName& name, const FcbName& pattern) {
  for (std::size_t i = 0; i < name.size(); ++i)
    if (pattern[i] != '?' && upper(pattern[i]) != upper(name[i])) return false;
  return true;
}

bool has_wildcards(const FcbName& name) {
  for (uint8_t c : name)
    if (c == '?') return true;
  return false;
}

Device device_named(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  name = name.substr(0, name.find('.'));
  for (const auto& d : kDevices)
    if (same_letters(name, d.name)) return d.device;
  return Device::none;
}

PathSyntax parse_dos_path(std::string_view text, const DriveTable& drives, bool wildcards, DosPath& out) {
  out = DosPath{};
  out.drive = drives.current;
  out.name_alone = text.find_first_of(":\\/") == std::string_view::npos;
  if (text.size() >= 2 && text[1] == ':') {
    uint8_t letter = upper(static_cast<uint8_t>(text[0]));
    if (letter < 'A' || letter > 'Z') return PathSyntax::invalid;
    out.drive = letter - 'A';
    if (!drives.exists(out.drive)) return PathSyntax::invalid_drive;
    text.remove_prefix(2);
  }
  if (text.empty()) return PathSyntax::invalid;
  std::vector<std::string> stack;
  bool absolute = is_separator(text[0]);
  if (absolute) {
    text.remove_prefix(1);
    out.names_directory = true;
  } else {
    for (std::string_view c : split(drives.at(out.drive).cwd))
      if (!c.empty() && c != ".") {
        if (c == "..") {
          if (!stack.empty()) stack.pop_back();
        } else {
          stack.emplace_back(c);
        }
      }
  }
  std::vector<std::string_view> parts = text.empty() ? std::vector<std::string_view>{} : split(text);
  if (parts.size() > 1) out.names_directory = true;
  bool leaf_is_name = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view c = parts[i];
    bool last = i + 1 == parts.size();
    leaf_is_name = false;
    if (c == ".") continue;
    if (c == "..") {
      if (!stack.empty()) stack.pop_back();  // at the root, ".." stays there
      continue;
    }
    if (last && c.size() > 1 && c.back() == ':' && device_named(c) != Device::none) {
      stack.emplace_back(c);  // "PRN:" is the printer too
      leaf_is_name = true;
      continue;
    }
    if (c.find_first_not_of('.') == std::string_view::npos) return PathSyntax::invalid;
    if (c.size() > 1 && c.back() == '.') c.remove_suffix(1);  // "NAME." is NAME without extension
    if (!valid_component(c, wildcards && last)) return PathSyntax::invalid;
    stack.emplace_back(c);
    leaf_is_name = true;
  }
  if (leaf_is_name) {
    out.leaf = stack.back();
    stack.pop_back();
  }
  out.dirs = std::move(stack);
  return PathSyntax::ok;
}

std::string host_path_in(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string HostPath::full() const { return name.empty() ? folder : host_path_in(folder, name); }

namespace {

// The host entry in `folder` that a DOS name means: the same bytes first, else the first one
// that differs only in letter case; `entry` tells what the entry found is.
int find_in_folder(const std::string& folder, std::string_view name, std::string& found, bool& exists,
                   HostEntry& entry) {
  int e = host_entry(host_path_in(folder, name), entry);
  if (e == 0) {
    found = std::string(name);
    exists = true;
    return 0;
  }
  if (e != ENOENT) return e;
  std::vector<std::string> names;
  if (int le = host_list(folder, names)) return le;
  for (const std::string& n : names) {
    if (same_letters(n, name)) {
      found = n;
      exists = true;
      return host_entry(host_path_in(folder, n), entry);
    }
  }
  found = std::string(name);
  exists = false;
  return 0;
}

}  // namespace

HostStatus find_host_path(const Drive& drive, const DosPath& path, HostPath& out) {
  out = HostPath{};
  // The drive's folder is looked at when the way through it fails, or when the path names it
  // alone: an entry found in it shows that it is there.
  auto no_medium = [&drive] {
    HostEntry root;
    return host_entry(drive.root, root) != 0 || !root.directory();
  };
  if (drive.root.empty() || (path.dirs.empty() && path.leaf.empty() && no_medium())) return {ENOMEDIUM};
  // Most paths name their folders in the host's own letters: then one look at the folder finds
  // the whole way, as the host resolves it just as the walk below would.
  std::string spelled = drive.root;
  for (const std::string& d : path.dirs) spelled = host_path_in(spelled, d);
  HostEntry way;
  if (!path.dirs.empty() && host_entry(spelled, way) == 0 && way.directory()) {
    out.folder = std::move(spelled);
    out.dirs = path.dirs;
  } else {
    // Folder by folder, each in any letter case.
    std::string folder = drive.root;
    for (const std::string& d : path.dirs) {
      std::string found;
      bool exists = false;
      HostEntry entry;
      int e = find_in_folder(folder, d, found, exists, entry);
      if ((e || !exists || !entry.directory()) && no_medium()) return {ENOMEDIUM};
      if (e) return {e, 0, true};
      if (!exists) return {ENOENT, 0, true};
      if (!entry.directory()) return {ENOTDIR, 0, true};
      folder = host_path_in(folder, found);
      out.dirs.push_back(found);
    }
    out.folder = std::move(folder);
  }
  if (path.leaf.empty()) {
    out.exists = true;
    return {};
  }
  if (int e = find_in_folder(out.folder, path.leaf, out.name, out.exists, out.entry)) {
    if (no_medium()) return {ENOMEDIUM};
    return {e};
  }
  return {};
}

}  // namespace pc
