// splc on Linux: reads its command line by the tools' convention, connects to the resident host
// and carries out its command.
#include <iostream>
#include <string>

#include "pc/host/settings.h"
#include "pc/link/job_files.h"
#include "pc/link/link_client.h"
#include "tools/splc/splc.h"

int main(int argc, char** argv) {
  namespace cl = tool_command_line;
  cl::CommandLine line = cl::read_command_line(splc::kTool, argc, argv);
  if (cl::Answer a; cl::answered(splc::kTool, line, a)) return cl::tell(a, std::cout, std::cerr);
  splc::Command cmd;
  std::string error;
  if (!splc::parse_command(line.operands, cmd, error))
    return cl::tell(cl::wrong_command_line(splc::kTool, error), std::cout, std::cerr);
  if (cmd.action == splc::Action::help) {
    std::cout << cl::usage_text(splc::kTool);
    return splc::kDone;
  }
  const std::string folder = pc::host::runtime_dir();
  auto host = pc::link::LinkClient::connect(folder);
  if (!host) return splc::without_host(cmd, pc::link::jobs_folder(folder), std::cout, std::cerr);
  return splc::run_command(cmd, *host, std::cin, std::cout, std::cerr);
}
