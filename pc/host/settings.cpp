// Reading the DESK_ environment variables and NO_COLOR.
#include "pc/host/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace pc::host {

namespace {

std::string value_of(const EnvLookup& env, const std::string& name) {
  const char* v = env(name.c_str());
  return v ? std::string(v) : std::string();
}

std::string absolute(const std::string& path, const std::string& cwd) {
  if (path.empty() || path[0] == '/') return path;
  if (cwd.empty() || cwd == "/") return "/" + path;
  return cwd + "/" + path;
}

std::string home_folder(const EnvLookup& env) {
  std::string home = value_of(env, "HOME");
  if (!home.empty()) return home;
  struct passwd pw{}, *found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return {};
}

}  // namespace

EnvLookup process_environment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

bool read_settings(const EnvLookup& env, const std::string& cwd, PlatformSettings& out, std::string& error) {
  out = PlatformSettings{};
  for (int n = 0; n < 3; ++n) {
    std::string name = "DESK_LPT" + std::to_string(n + 1);
    std::string& printer = out.printers[n] = value_of(env, name);
    // The virtual printer's folder, like a drive's, is taken from the current directory.
    if (printer.rfind("pdf:", 0) == 0) {
      if (printer.size() == 4) {
        error = name + " is \"pdf:\"; it must name the folder for the PDF files: pdf:FOLDER";
        return false;
      }
      printer = "pdf:" + absolute(printer.substr(4), cwd);
    }
  }
  for (int d = 0; d < 26; ++d) {
    std::string name = std::string("DESK_DRIVE_") + static_cast<char>('A' + d);
    out.drives[d] = absolute(value_of(env, name), cwd);
  }
  std::string video = value_of(env, "DESK_VIDEO");
  if (!video.empty()) {
    if (video.size() != 1 || !(video[0] == '7' || (video[0] >= '0' && video[0] <= '3'))) {
      error = "DESK_VIDEO is \"" + video + "\"; it must be 7, 0, 1, 2 or 3";
      return false;
    }
    out.video_mode = static_cast<uint8_t>(video[0] - '0');
  }
  out.paper.reset();
  if (const char* paper = env("DESK_PAPER"); paper && *paper) {
    dot_matrix::Paper p;
    if (!dot_matrix::paper_of_setting(paper, p, error)) return false;
    out.paper = p;
  }
  out.default_printer_file = default_printer_file(env);
  out.no_colour = !value_of(env, "NO_COLOR").empty();
  return true;
}

std::string runtime_dir(const EnvLookup& env, unsigned uid) {
  std::string own = value_of(env, "DESK_RUNTIME_DIR");
  if (!own.empty()) return own;
  std::string xdg = value_of(env, "XDG_RUNTIME_DIR");
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/desk";
  return "/tmp/desk-" + std::to_string(uid);
}

std::string runtime_dir() { return runtime_dir(process_environment(), getuid()); }

std::string default_printer_file(const EnvLookup& env) {
  // The XDG rules ignore a relative XDG_DATA_HOME.
  std::string data = value_of(env, "XDG_DATA_HOME");
  if (data.empty() || data[0] != '/') {
    std::string home = home_folder(env);
    if (home.empty()) return {};
    data = home + "/.local/share";
  }
  return data + "/desk/LPT1.PRN";
}

}  // namespace pc::host
