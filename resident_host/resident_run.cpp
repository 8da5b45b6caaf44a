// Running a resident program's installer on the resident host.
#include "resident_host/resident_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "pc/host/host_text.h"
#include "pc/host/settings.h"
#include "resident_host/host_start.h"
#include "pc/link/link_client.h"

namespace pc::link {

namespace {

void write_out(int fd, const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string current_directory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

}  // namespace

int run_resident_program(int argc, char** argv, const Programs& programs, const host::HostProgram& info,
                         const PrintRoom& room) {
  const ProgramMain& main = programs.at(info.name);
  host::PlatformSettings settings;
  std::string error;
  const std::string cwd = current_directory();
  // Settings the platform cannot use are reported by the ordinary start.
  if (!host::read_settings(host::process_environment(), cwd, settings, error))
    return host::run_on_host(argc, argv, main, info);
  const std::string folder = host::runtime_dir();
  const std::string tail = host::command_tail(argc, argv);

  std::unique_ptr<LinkClient> client = LinkClient::connect(folder);
  if (!client) {
    if (!would_stay_resident(main, tail, cwd, settings)) return host::run_on_host(argc, argv, main, info);
  }
  host::HostText streams[3];
  bool printed = false;
  auto out = [&](int handle, std::string_view bytes) {
    printed = true;
    write_out(handle, streams[handle].convert(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  };
  // A host that ends just as we ask it is replaced once, as long as it has not printed anything.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!client) client = connect_or_start(folder, programs, settings, error, room);
    if (!client) {
      std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
      return 1;
    }
    int code = 0;
    if (client->run(info.name, tail, cwd, out, code)) {
      for (int h = 1; h <= 2; ++h) write_out(h, streams[h].finish());
      return code;
    }
    client.reset();
    if (printed) break;
  }
  std::fprintf(stderr, "%s: the resident host ended before %s did\n", info.name, info.name);
  return 1;
}

}  // namespace pc::link
