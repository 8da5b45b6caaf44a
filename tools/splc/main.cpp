// splc on Linux: connects to the resident host and carries out its command.
#include <iostream>
#include <string>
#include <vector>

#include "pc/host/settings.h"
#include "pc/link/job_files.h"
#include "pc/link/link_client.h"
#include "tools/splc/splc.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  splc::Command cmd;
  std::string error;
  if (!splc::parse_command(words, cmd, error)) {
    std::cerr << "splc: " << error << "\n" << splc::kUsage;
    return splc::kBadCommand;
  }
  if (cmd.action == splc::Action::help) {
    std::cout << splc::kUsage;
    return splc::kDone;
  }
  if (cmd.action == splc::Action::version) {
    std::cout << "splc " DESK_VERSION "\n";
    return splc::kDone;
  }
  const std::string folder = pc::host::runtime_dir();
  auto host = pc::link::LinkClient::connect(folder);
  if (!host) return splc::without_host(cmd, pc::link::jobs_folder(folder), std::cout, std::cerr);
  return splc::run_command(cmd, *host, std::cin, std::cout, std::cerr);
}
