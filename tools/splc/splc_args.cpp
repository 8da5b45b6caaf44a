// Reading splc's words.
#include "tools/splc/splc_args.h"

#include <cctype>

namespace splc {

namespace {

struct ActionName {
  const char* name;
  Action action;
};
constexpr ActionName kActions[] = {
    {"status", Action::status},
    {"pause", Action::pause},
    {"resume", Action::resume},
    {"reprint-page", Action::reprint_page},
    {"reprint-document", Action::reprint_document},
    {"clear", Action::clear},
    {"new-document", Action::new_document},
    {"off", Action::switch_off},
    {"on", Action::switch_on},
    {"print", Action::print},
    {"jobs", Action::jobs},
    {"cancel", Action::cancel},
    {"retry", Action::retry},
    {"help", Action::help},
};

// P=n or p=n with n 1 to 3; false when the word is no printer at all.
bool printer_word(const std::string& w, std::optional<int>& out, std::string& error) {
  if (w.size() < 2 || std::toupper(static_cast<unsigned char>(w[0])) != 'P' || w[1] != '=') return false;
  if (w.size() != 3 || w[2] < '1' || w[2] > '3') {
    error = "the printer must be P=1, P=2 or P=3, not " + w;
    out = 0;  // a printer word, but a bad one
    return true;
  }
  out = w[2] - '0';
  return true;
}

// A job's number: digits only, 1 and up.
bool job_word(const std::string& w, uint32_t& out) {
  if (w.empty() || w.size() > 9) return false;
  for (char c : w)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out = static_cast<uint32_t>(std::stoul(w));
  return out > 0;
}

}  // namespace

const tool_command_line::Tool kTool = {
    "splc",
    {"[status] [P=n]", "pause|resume|reprint-page|reprint-document|clear|new-document|off|on [P=n]",
     "print [P=n] FILE...", "jobs [P=n]", "cancel|retry [P=n] [JOB]"},
    "Controls the print buffers installed with spl and the jobs of the resident host's printers.\n"
    "P=n names the printer (1, 2 or 3); without it status and jobs show every printer and the\n"
    "other actions work on printer 1. FILE - is standard input. JOB is a job's number, as splc\n"
    "jobs lists it; without it cancel drops the printer's first job and retry sends every held\n"
    "one again. The action help is the same as --help.\n",
    {}};

bool parse_command(const std::vector<std::string>& words, Command& out, std::string& error) {
  out = Command{};
  bool have_action = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    std::optional<int> printer;
    if (printer_word(w, printer, error)) {
      if (*printer == 0) return false;
      out.printer = printer;
      continue;
    }
    if (!have_action) {
      bool known = false;
      for (const auto& a : kActions) {
        if (w == a.name) {
          out.action = a.action;
          known = true;
        }
      }
      if (!known) {
        error = "unknown action \"" + w + "\"";
        return false;
      }
      have_action = true;
      continue;
    }
    bool names_job = (out.action == Action::cancel || out.action == Action::retry) && out.job == 0;
    if (names_job) {
      if (!job_word(w, out.job)) {
        error = "a job is named by its number (splc jobs lists them), not " + w;
        return false;
      }
      continue;
    }
    if (out.action != Action::print) {
      error = "unexpected \"" + w + "\"";
      return false;
    }
    out.files.push_back(w);
  }
  if (out.action == Action::print && out.files.empty()) {
    error = "print needs a file (or - for standard input)";
    return false;
  }
  return true;
}

}  // namespace splc
