// The title screen and the command line.
#include "dkcfg/start_up.h"

#include <cstring>

#include "dkcfg/dkcfg.h"
#include "dkcfg/filespec.h"
#include "dkcfg/messages.h"
#include "pc/machine/cp437.h"
#include "pc/calls/dos_calls.h"
#include "pc/calls/program_prefix.h"
#include "pc/machine/machine.h"
#include "screen/dkcfg_services.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace dkcfg {

namespace {

using namespace pc::literals;

constexpr int kDescriptionCode = 4, kBadWordCode = 16, kTooManyCode = 17;

constexpr const char* kUsage[] = {
    "\nFormat is: DKCFG <-q> <drive><path>progname.exe\n\n",
    "\t-q            sets quick mode.  This prevents the 2 second wait on the\n",
    "\t              title screen.\n",
    "\tdrive         causes the specified disk drive to be used for\n",
    "\t              the program to be configured. The default is the\n",
    "\t              current default drive.\n",
    "\t              (example: A: )\n",
    "\tpath          causes the specified path to be used for\n",
    "\t              the program to be configured. The default is the\n",
    "\t              current default path.\n",
    "\t              NOTE: <path> is only valid for DOS 2.00 or later.\n",
    "\t              (example: \\remind\\ )\n",
    "\tprogname.exe  specifies the file name and extension of the\n",
    "\t              the program to be configured.\n",
    "\t              (example: DK.EXE )\n\n",
    "\t              The drive, path, and progname.exe may all be specified\n",
    "\t              as in the following example: C:\\DK\\DK.EXE \n",
};

struct TitleLine {
  int row;
  int column;  // from the base column
  const char* text;
};

const TitleLine kTitle[] = {
    {1, 5, "The Desk Suite"},
    {3, 6, "Organizer settings"},
    {5, 1, "┌───────────────────────────────────┐"_dos},
    {6, 1, "│                                   │"_dos},
    {7, 1, "│      Datebook Keeper Profile      │"_dos},
    {8, 1, "│           Version 1.00            │"_dos},
    {9, 1, "│                                   │"_dos},
    {10, 1, "└───────────────────────────────────┘"_dos},
    {12, 5, "Free software of the desk suite"},
    {14, 5, "Press F1 on a menu for help"},
};

[[noreturn]] void describe(Dkcfg& d) {
  print_text(d, 1, "\n\nDKCFG is a program to configure Datebook Keeper programs.\n");
  print_text(d, 1, "This allows the user to specify screen attributes, printer\n");
  print_text(d, 1, "characteristics, the default reminder, etc.\n");
  print_usage(d);
  pc::dos_exit(d.machine, kDescriptionCode);
}

[[noreturn]] void refuse(Dkcfg& d, const std::string& message, int code) {
  print_text(d, 1, message);
  print_usage(d);
  pc::dos_exit(d.machine, static_cast<uint8_t>(code));
}

void take_program_file(Dkcfg& d, const std::string& word) {
  if (d.file_given) refuse(d, "\n\nDKCFG: Too many file names specified.\n", kTooManyCode);
  std::string dir, name;
  bool fits = word.size() < d.program_file.size();  // with its zero
  if (fits) std::strcpy(d.program_file.data(), word.c_str());
  if (!fits || !check_filespec(d.machine, d.program_file.data(), dir, name))
    refuse(d, "\n\nDKCFG: bad program file specification:[" + word + "]\n", kBadWordCode);
  d.file_given = true;
}

}  // namespace

void show_title(Dkcfg& d) {
  screen::Screen& s = d.screen;
  int mode = screen::get_video_mode(s);
  if (mode == 0 || mode == 2 || mode == 7) {
    screen::fill_window(s, 1, 1, 25, 80, 0x0F);
  } else {
    int attribute = d.own[field::kAttrTitleScreen];
    screen::fill_window(s, 1, 1, 25, 80, attribute);
    screen::set_border_colour(s, attribute >> 4);
  }
  int base = mode < 2 ? 1 : 21;
  for (const TitleLine& line : kTitle) screen::put_text(s, line.row, base + line.column, line.text);
}

std::vector<std::string> command_words(Dkcfg& d) {
  pc::Machine& m = d.machine;
  uint16_t psp = m.process().psp;
  int length = m.mem().read8({psp, pc::prefix::kTailLength});
  std::vector<std::string> words;
  std::string word;
  for (int i = 0; i <= length; ++i) {
    char c = i < length ? static_cast<char>(m.mem().read8({psp, static_cast<uint16_t>(pc::prefix::kTail + i)})) : ' ';
    if (c == '\r') c = ' ';
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

void process_command_line(Dkcfg& d, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word[0] == '-' || word[0] == '/') {
      for (std::size_t i = 1; i < word.size(); ++i) {
        if (word[i] == 'q' || word[i] == 'Q') d.quick_mode = true;
        else refuse(d, std::string("\n\nDKCFG: unknown option: ") + word[i] + "\n", kBadWordCode);
      }
    } else if (word[0] == '?') {
      describe(d);
    } else {
      take_program_file(d, word);
    }
  }
  if (!d.file_given) describe(d);  // no words at all, or options alone
}

void print_usage(Dkcfg& d) {
  for (const char* text : kUsage) print_text(d, 1, text);
}

}  // namespace dkcfg
