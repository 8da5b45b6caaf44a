// The command line: each refusal with its message and code, the order of refusals, and the
// failures of finding the block.
#include <gtest/gtest.h>

#include "dkcfg_fixture.h"
#include "tests/support/test_name.h"

namespace dkcfg::testing {
namespace {

// Compared as part of the whole output, so each tab, blank and CR LF counts. It opens with a CR LF
// of its own, which leaves a blank line after a message that already ends in one.
constexpr const char* kUsage =
    "\r\nFormat is: DKCFG <-q> <drive><path>progname.exe\r\n\r\n"
    "\t-q            sets quick mode.  This prevents the 2 second wait on the\r\n"
    "\t              title screen.\r\n"
    "\tdrive         causes the specified disk drive to be used for\r\n"
    "\t              the program to be configured. The default is the\r\n"
    "\t              current default drive.\r\n"
    "\t              (example: A: )\r\n"
    "\tpath          causes the specified path to be used for\r\n"
    "\t              the program to be configured. The default is the\r\n"
    "\t              current default path.\r\n"
    "\t              NOTE: <path> is only valid for DOS 2.00 or later.\r\n"
    "\t              (example: \\remind\\ )\r\n"
    "\tprogname.exe  specifies the file name and extension of the\r\n"
    "\t              the program to be configured.\r\n"
    "\t              (example: DK.EXE )\r\n\r\n"
    "\t              The drive, path, and progname.exe may all be specified\r\n"
    "\t              as in the following example: C:\\DK\\DK.EXE \r\n";

// Expected wherever the tail names no program file or reaches a question mark before another
// error; those rows end with code 4.
constexpr const char* kDescription =
    "\r\n\r\nDKCFG is a program to configure Datebook Keeper programs.\r\n"
    "This allows the user to specify screen attributes, printer\r\n"
    "characteristics, the default reminder, etc.\r\n";

// One command line that must be turned down. The tail holds what follows the program's name,
// including the blank or tab that separates the first word.
struct Refusal {
  const char* what;
  const char* tail;
  int code;
  std::string message;  // printed before the command format
};

class CommandLine : public ::testing::TestWithParam<Refusal> {};

TEST_P(CommandLine, PrintsItsMessageAndTheFormatAndEnds) {
  Rig rig;
  // Both programs exist and carry a block, so a refusal here comes from the words of the command
  // line and not from a file that cannot be found.
  rig.folder.put("DK.EXE", program_file(4096, 1000, organizer_block()));
  rig.folder.put("OTHER.EXE", program_file(4096, 1000, organizer_block()));
  const Refusal& r = GetParam();
  EXPECT_EQ(rig.run(r.tail), r.code);
  // Equality on the whole stream also fixes the order, message first and format after it, and
  // shows that nothing else, such as a title screen, was printed before them.
  EXPECT_EQ(rig.out(), r.message + kUsage);
  EXPECT_EQ(rig.err(), "");
}

// The rows with two faults fix which one wins. In " D*K.EXE OTHER.EXE" the first name is refused
// with 16 before the second is counted, while in " DK.EXE BAD+NAME" the second word is one too
// many and gives 17 before its characters matter. Letters after one dash are taken singly: " -qz"
// accepts q and reports z.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CommandLine,
    ::testing::Values(Refusal{"nothing", "", 4, kDescription}, Refusal{"question", " ?", 4, kDescription},
                      Refusal{"question with a word", " ?help", 4, kDescription},
                      Refusal{"quick only", " -q", 4, kDescription},  // options without a program file
                      Refusal{"two options only", " -q /Q", 4, kDescription},
                      Refusal{"file then question", " DK.EXE ?", 4, kDescription},  // a file, then the question
                      Refusal{"unknown option", " -x DK.EXE", 16, "\r\n\r\nDKCFG: unknown option: x\r\n"},
                      Refusal{"unknown after q", " -qz DK.EXE", 16, "\r\n\r\nDKCFG: unknown option: z\r\n"},
                      Refusal{"slash option after the file", " DK.EXE /k", 16,
                              "\r\n\r\nDKCFG: unknown option: k\r\n"},
                      Refusal{"unknown option then question", " -x ?", 16,
                              "\r\n\r\nDKCFG: unknown option: x\r\n"},  // left to right
                      Refusal{"two files", " DK.EXE OTHER.EXE", 17,
                              "\r\n\r\nDKCFG: Too many file names specified.\r\n"},
                      Refusal{"bad file then another", " D*K.EXE OTHER.EXE", 16,
                              "\r\n\r\nDKCFG: bad program file specification:[D*K.EXE]\r\n"},
                      Refusal{"file then a bad one", " DK.EXE BAD+NAME", 17,
                              "\r\n\r\nDKCFG: Too many file names specified.\r\n"},
                      Refusal{"name too long", " TOOLONGNAME.EXE", 16,
                              "\r\n\r\nDKCFG: bad program file specification:[TOOLONGNAME.EXE]\r\n"},
                      Refusal{"tab before an option", " DK.EXE\t-y", 16, "\r\n\r\nDKCFG: unknown option: y\r\n"}),
    test_support::named_by(&Refusal::what));

// The parts of this path are legal names of at most four letters, so only the length of the word
// can make it bad.
TEST(CommandLine, AWordLongerThanTheFieldIsABadFileName) {
  Rig rig;
  std::string path;
  for (int i = 0; i < 20; ++i) path += "\\ABCD";  // 100 characters: no room for the zero
  // 93 characters are 18 whole parts of five and the start of a nineteenth, "\AB"; the seven of
  // "\DK.EXE" bring the word to exactly 100.
  std::string word = path.substr(0, 93) + "\\DK.EXE";
  // Stops the test if the lengths above are changed, since a shorter word might fit and the checks
  // below would then prove nothing.
  ASSERT_EQ(word.size(), 100u);
  EXPECT_EQ(rig.run(" " + word), 16);
  // The refused word must come back whole between the brackets, not cut to the size of the field.
  EXPECT_EQ(rig.out(), "\r\n\r\nDKCFG: bad program file specification:[" + word + "]\r\n" + kUsage);
}

// A command line that is well formed but leads to no settings block. Its tail also serves as the
// name of the test case.
struct NotFound {
  const char* tail;
  std::string file;  // put into C:\ as PROG.EXE when not empty
  std::string error;
};

class BlockNotFound : public ::testing::TestWithParam<NotFound> {};

TEST_P(BlockNotFound, EndsWithCode18AndItsMessage) {
  Rig rig;
  // An empty string means that no file is created, which is how the missing program is set up.
  if (!GetParam().file.empty()) rig.folder.put("PROG.EXE", GetParam().file);
  EXPECT_EQ(rig.run(GetParam().tail), 18);
  // The message goes to stream 2 without CR LF around it and stream 1 stays empty, the reverse of
  // the refusals above.
  EXPECT_EQ(rig.err(), GetParam().error);
  EXPECT_EQ(rig.out(), "");
  // fail_exit: row 25 blanked in the attribute found at start, the cursor on row 24
  EXPECT_EQ(rig.pc.attr_at(24, 0), 0x07);
  // The machine counts rows from 0, so 23 is row 24 and the 24 above is row 25; Rig::row counts
  // from 1.
  EXPECT_EQ(rig.pc.cursor().row, 23);
}

// The three ways to fail are no file, a file of one repeated letter, and a file that program_file
// cuts back to 1000 bytes after placing the block at 10. The message repeats the name as typed,
// with its drive and path if given.
INSTANTIATE_TEST_SUITE_P(Failures, BlockNotFound,
                         ::testing::Values(NotFound{" -q MISSING.EXE", "", "Cannot find MISSING.EXE."},
                                           NotFound{" -q PROG.EXE", std::string(5000, 'x'),
                                                    "Cannot find configuration data in PROG.EXE."},
                                           NotFound{" -q C:\\PROG.EXE", program_file(1000, 10, organizer_block()),
                                                    "Cannot find configuration data in C:\\PROG.EXE."}),
                         test_support::named_by(&NotFound::tail));

}  // namespace
}  // namespace dkcfg::testing
