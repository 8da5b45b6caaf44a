// Reading a tool's command line with getopt_long, and the texts of its answers.
#include "tools/command_line/command_line.h"

#include <getopt.h>

#include <algorithm>

namespace tool_command_line {

namespace {

// getopt_long's codes for the options: the letter, or past every letter for an option without one.
constexpr int kHelp = 256, kVersion = 257, kFirstUnlettered = 258;
int code_of(const Option& o, std::size_t index) {
  return o.letter ? static_cast<unsigned char>(o.letter) : kFirstUnlettered + static_cast<int>(index);
}

std::string spelled(const Option& o) { return o.name ? std::string("--") + o.name : std::string("-") + o.letter; }

// The first lines of the usage: each form of the command, and --help and --version.
std::string forms_text(const Tool& tool) {
  std::string text;
  std::vector<const char*> forms = tool.forms;
  forms.push_back("--help | --version");
  for (std::size_t i = 0; i < forms.size(); ++i)
    text += std::string(i == 0 ? "Usage: " : "       ") + tool.name + (*forms[i] ? " " : "") + forms[i] + "\n";
  return text;
}

}  // namespace

CommandLine read_command_line(const Tool& tool, const std::vector<std::string>& words) {
  // A leading '-' keeps operands in their place among the options whatever POSIXLY_CORRECT says;
  // ':' makes a missing value its own answer.
  std::string letters = "-:h";
  std::vector<option> longs = {{"help", no_argument, nullptr, kHelp}, {"version", no_argument, nullptr, kVersion}};
  for (std::size_t i = 0; i < tool.options.size(); ++i) {
    const Option& o = tool.options[i];
    if (o.letter) letters += std::string(1, o.letter) + (o.value ? ":" : "");
    if (o.name) longs.push_back({o.name, o.value ? required_argument : no_argument, nullptr, code_of(o, i)});
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> held = words;
  std::string name = tool.name;
  std::vector<char*> argv = {name.data()};
  for (std::string& w : held) argv.push_back(w.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(argv.size()) - 1;

  CommandLine line;
  optind = 0;  // getopt_long starts afresh for every command line
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv.data(), letters.c_str(), longs.data(), nullptr)) != -1;) {
    std::string word = argv[optind - 1];
    if (c == 1) {
      line.operands.push_back(optarg);
    } else if (c == 'h' || c == kHelp) {
      if (line.ask == CommandLine::Ask::run) line.ask = CommandLine::Ask::help;
    } else if (c == kVersion) {
      if (line.ask == CommandLine::Ask::run) line.ask = CommandLine::Ask::version;
    } else if (c == '?' || c == ':') {
      auto known = std::find_if(tool.options.begin(), tool.options.end(), [&](const Option& o) {
        return optopt && code_of(o, static_cast<std::size_t>(&o - tool.options.data())) == optopt;
      });
      std::string option = known != tool.options.end() ? spelled(*known) : word.substr(0, word.find('='));
      if (c == ':') line.error = option + " needs " + known->value;
      else if (known != tool.options.end() || optopt == kHelp || optopt == kVersion)
        line.error = option + " takes no value";
      else if (optopt) line.error = "unknown option -" + std::string(1, static_cast<char>(optopt));
      else line.error = "unknown option " + option;
      line.ask = CommandLine::Ask::wrong;
      return line;
    } else {
      for (std::size_t i = 0; i < tool.options.size(); ++i)
        if (code_of(tool.options[i], i) == c) {
          const Option& o = tool.options[i];
          line.options.push_back({o.name ? o.name : std::string(1, o.letter), o.value ? optarg : ""});
        }
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.push_back(argv[i]);  // after "--"
  return line;
}

CommandLine read_command_line(const Tool& tool, int argc, char** argv) {
  return read_command_line(tool, std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}

std::string usage_text(const Tool& tool) {
  struct Row {
    std::string label;
    const char* text;
  };
  std::vector<Row> rows;
  for (const Option& o : tool.options) {
    std::string label = o.letter ? std::string("-") + o.letter : "";
    if (o.letter && o.name) label += ", ";
    if (o.name) label += std::string("--") + o.name;
    if (o.value) label += std::string(" ") + o.value;
    rows.push_back({label, o.text});
  }
  rows.push_back({"-h, --help", "show this text"});
  rows.push_back({"--version", "show the version"});
  std::size_t width = 0;
  for (const Row& r : rows) width = std::max(width, r.label.size());
  std::string text = forms_text(tool) + tool.about + "Options:\n";
  // A text of several lines goes on under its first.
  const std::string indent(width + 4, ' ');
  for (const Row& r : rows) {
    text += "  " + r.label + std::string(width - r.label.size() + 2, ' ');
    for (const char* c = r.text; *c; ++c) text += *c == '\n' ? "\n" + indent : std::string(1, *c);
    text += "\n";
  }
  return text;
}

bool answered(const Tool& tool, const CommandLine& line, Answer& answer) {
  switch (line.ask) {
    case CommandLine::Ask::run: return false;
    case CommandLine::Ask::help: answer = {kDone, usage_text(tool), ""}; return true;
    case CommandLine::Ask::version: answer = {kDone, std::string(tool.name) + " " DESK_VERSION "\n", ""}; return true;
    case CommandLine::Ask::wrong: answer = wrong_command_line(tool, line.error); return true;
  }
  return false;
}

Answer wrong_command_line(const Tool& tool, const std::string& reason) {
  return {kWrongCommandLine, "", std::string(tool.name) + ": " + reason + "\n" + forms_text(tool)};
}

int tell(const Answer& answer, std::ostream& out, std::ostream& err) {
  out << answer.out;
  err << answer.err;
  return answer.status;
}

}  // namespace tool_command_line
