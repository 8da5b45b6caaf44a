// Start-up on the host: settings, the terminal check, the machine, the run, and leaving the
// terminal as it was. Failures of the host itself (bad settings, no terminal for a full-screen
// program) are reported on standard error and end with exit code 1 before the program runs.
#include "pc/host/host_main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/log/debug_log.h"
#include "pc/host/host_pc.h"
#include "pc/host/own_folder.h"
#include "pc/link/shared_services.h"
#include "pc/host/terminal/terminal_type.h"

namespace pc::host {

namespace {

constexpr int kHostFailure = 1;

std::string current_directory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

void report(const HostProgram& info, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", info.name, text.c_str());
}

// The suite's data folder, bin/../share/desk from the program's own folder. Empty when there is none.
std::string data_folder_of_executable() {
  std::string folder = own_folder();
  char data[PATH_MAX];
  struct stat st;
  if (folder.empty() || !realpath((folder + "../share/desk").c_str(), data) || stat(data, &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return {};
  return data;
}

// argv[1..].
std::vector<std::string> argument_words(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace

std::string command_tail(int argc, char** argv) { return command_tail(argument_words(argc, argv)); }

std::string command_tail(const std::vector<std::string>& words) {
  std::string tail;
  for (const std::string& word : words) tail += " " + to_cp437(word);
  return tail;
}

int run_on_host(int argc, char** argv, const ProgramMain& main, const HostProgram& info) {
  HostSetup setup;
  setup.cwd = current_directory();
  std::string error;
  if (!debug_log::open_from_environment(error)) report(info, error);  // the program runs without its log
  if (!read_settings(process_environment(), setup.cwd, setup.settings, error)) {
    report(info, error);
    return kHostFailure;
  }
  CommandWords words = read_command_words(argument_words(argc, argv), info.paths, setup.settings.drives);
  setup.settings.drives = words.drives;
  setup.current_drive = words.current_drive;
  setup.program_name = info.name;
  if (info.finds_data) setup.data_folder = data_folder_of_executable();
  setup.terminal = Terminal::of_process();
  const char* term = std::getenv("TERM");
  setup.term_type = term ? term : "";
  // A program that only prints leaves the terminal unopened; the type's entry alone tells its colours.
  if (setup.terminal) setup.terminal_type = read_terminal_type(setup.term_type.c_str());
  if (setup.settings.no_colour) setup.terminal_type.colours = setup.terminal_type.pairs = 0;
  const TerminalType& traits = setup.terminal_type;
  if (info.full_screen) {
    if (!setup.terminal || setup.terminal->fd() < 0) {
      report(info, "needs a terminal to run in, and there is none");
      return kHostFailure;
    }
    if (!traits.known) {
      report(info, "cannot draw on a terminal of type \"" + setup.term_type + "\" (set TERM to the terminal's type)");
      return kHostFailure;
    }
    if (!traits.addressable()) {
      report(info, "cannot draw on a terminal of type \"" + setup.term_type +
                       "\": it cannot move the cursor (set TERM to the terminal's type)");
      return kHostFailure;
    }
  }
  uint8_t mode = setup.settings.video_mode.value_or(traits.colours >= 8 ? 3 : 7);
  setup.config.adapter = mode == 7 ? Adapter::monochrome : Adapter::enhanced_colour;
  setup.config.video_mode = mode;

  int code = 0, sig = 0;
  try {
    HostPc host(std::move(setup));
    // With a resident host running, the printers and the residents are the host's.
    auto shared = link::share_with_host(host.machine(), runtime_dir());
    if (shared) {
      host.set_key_filter([&shared](KeyStroke k) { return shared->offer_key(k); });
      host.set_idle_hook([&shared] { shared->send_print_calls(); });
    }
    code = run_program(host.machine(), main, command_tail(words.words));
    sig = host.ending_signal();
    for (const std::string& line : host.printer_reports()) report(info, line);
  } catch (...) {
    throw;  // caught only so that the terminal is restored on the way out
  }
  if (sig) {
    // Ended from outside: the caller learns it the usual way, now that the terminal is back.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
  return code;
}

}  // namespace pc::host
