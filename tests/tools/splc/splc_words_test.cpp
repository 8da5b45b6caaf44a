// splc's command line and the words it finds for the print buffer's status bytes.
#include <gtest/gtest.h>

#include "tools/splc/splc_args.h"
#include "tools/splc/spool_words.h"

namespace {

using namespace splc;

// Each row is parsed on its own. The rows fix that the printer word may stand before or after the
// other words and in either case, that 4 and 12 are refused as printers, and that no words at all
// mean status.
TEST(SplcArgs, CommandsAndPrinters) {
  struct Case {
    std::vector<std::string> words;
    bool ok;
    Action action;
    std::optional<int> printer;
    std::vector<std::string> files;
    // Zero stands for no job named: a plain "cancel" yields it, and "retry 0" is refused, so the
    // two cannot be confused.
    uint32_t job = 0;
  } cases[] = {
      {{}, true, Action::status, {}, {}},
      {{"P=2"}, true, Action::status, 2, {}},
      {{"pause", "p=3"}, true, Action::pause, 3, {}},
      {{"reprint-document"}, true, Action::reprint_document, {}, {}},
      {{"print", "P=2", "a.txt", "-"}, true, Action::print, 2, {"a.txt", "-"}},
      {{"print", "a.txt", "P=1"}, true, Action::print, 1, {"a.txt"}},
      {{"print"}, false, Action::print, {}, {}},
      {{"pause", "P=4"}, false, Action::pause, {}, {}},
      {{"pause", "P=12"}, false, Action::pause, {}, {}},
      {{"pause", "extra"}, false, Action::pause, {}, {}},
      {{"jump"}, false, Action::status, {}, {}},
      {{"cancel"}, true, Action::cancel, {}, {}},
      {{"cancel", "P=2", "12"}, true, Action::cancel, 2, {}, 12},
      {{"retry", "7", "P=3"}, true, Action::retry, 3, {}, 7},
      {{"retry", "0"}, false, Action::retry, {}, {}},
      {{"retry", "x7"}, false, Action::retry, {}, {}},
      {{"cancel", "1", "2"}, false, Action::cancel, {}, {}},
      {{"jobs", "3"}, false, Action::jobs, {}, {}},
  };
  for (const Case& c : cases) {
    // A fresh command for each row, so that a printer, file or job from an earlier row cannot
    // satisfy a later one.
    Command cmd;
    std::string error;
    // Indexing an empty list is undefined, hence the test for the row without words.
    std::string label = c.words.empty() ? "(none)" : c.words[0];
    ASSERT_EQ(parse_command(c.words, cmd, error), c.ok) << label << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << label;
      // For a refused row only the error text matters; its action is a filler, as with "jump" and
      // Action::status.
      continue;
    }
    EXPECT_EQ(cmd.action, c.action) << label;
    EXPECT_EQ(cmd.printer, c.printer) << label;
    EXPECT_EQ(cmd.files, c.files) << label;
    EXPECT_EQ(cmd.job, c.job) << label;
  }
}

// Rows that differ in one bit show what it adds: 0x8D against 0x85 differs by 0x08 and gains the
// page reprint, and 0x92 against 0x82 differs by 0x10 and gains "switched off".
TEST(SpoolWords, StatesInWords) {
  struct Case {
    uint8_t status;
    uint16_t waiting;
    const char* words;
  } cases[] = {
      {0x80, 0, "idle, nothing stored since the last clear or new document"},
      {0x8D, 0, "idle, everything printed, can reprint the page and the document"},
      {0x85, 0, "idle, everything printed, can reprint the document"},
      {0x8A, 1, "paused, 1 character waiting, can reprint the page"},
      {0x82, 500, "paused, 500 characters waiting"},
      {0x8F, 12, "printing, 12 characters waiting"},  // marks are not reported while printing
      {0x92, 3, "switched off, paused, 3 characters waiting"},
  };
  // The cast makes a failure show a number, since a uint8_t would be streamed as a character.
  for (const Case& c : cases) EXPECT_EQ(state_words(c.status, c.waiting), c.words) << int(c.status);
}

// An idle buffer never says "everything printed" while a job of its printer waits or is held.
TEST(SpoolWords, AnIdleBufferNamesTheJobsNotPrinted) {
  using Job = pc::link::PrinterReport::JobEntry;
  // Sets the state alone, because the idle wording depends on how many jobs are in which state.
  auto job = [](pc::link::JobState s) {
    Job j;
    j.state = static_cast<uint8_t>(s);
    return j;
  };
  struct Case {
    uint8_t status;
    std::vector<Job> jobs;
    const char* words;
  } cases[] = {
      {0x85, {job(pc::link::JobState::held)}, "idle, 1 job held, can reprint the document"},
      {0x81, {job(pc::link::JobState::held), job(pc::link::JobState::waiting)}, "idle, 1 job held"},
      {0x81, {job(pc::link::JobState::waiting), job(pc::link::JobState::waiting)}, "idle, 2 jobs to print"},
      {0x80, {job(pc::link::JobState::held), job(pc::link::JobState::held)},
       "idle, 2 jobs held, nothing stored since the last clear or new document"},
      {0x82, {job(pc::link::JobState::printing)}, "paused, 4 characters waiting"},
  };
  // The count of 4 shows up in the paused row only; the idle rows leave it out. With one job held
  // and one waiting, the held one is named.
  for (const Case& c : cases) EXPECT_EQ(state_words(c.status, 4, c.jobs), c.words) << int(c.status);
  // Takes the held and waiting jobs of the second row, so the rows' order matters here. Printing
  // is added last yet expected first: the summary goes by state, not by list order.
  std::vector<Job> jobs = cases[1].jobs;
  jobs.push_back(job(pc::link::JobState::printing));
  EXPECT_EQ(jobs_summary(jobs), "1 printing, 1 waiting, 1 held");
}

TEST(SpoolWords, JobsInWords) {
  using Job = pc::link::PrinterReport::JobEntry;
  struct Case {
    // Filled by position, so swapping 4096 and 2048 would still compile but claim more characters
    // sent than the job has.
    Job job;
    const char* words;
  } cases[] = {
      {{3, 2, true, 4096, 2048, 12, 0, ""}, "job 3: printing, 2048 of 4096 characters sent, for 12 s"},
      {{4, 1, false, 100, 0, 2, 2724, ""}, "job 4: waiting, 100 characters, more to come from pid 2724, for 2 s"},
      {{2, 3, true, 1, 0, 180, 0, "the command exit status 1"}, "job 2: held, 1 character, for 3 min: the command exit status 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(job_words(c.job), c.words);
}

TEST(SpoolWords, RefusalReasons) {
  struct Case {
    // The reason needs both values: status 0x03 gives three different answers for resume, reprint
    // page and new document.
    uint8_t function, status;
    const char* reason;
  } cases[] = {
      {fn::kResume, 0x03, "it is printing already"},
      {fn::kReprintPage, 0x03, "it is printing; pause it first"},
      {fn::kReprintPage, 0x05, "the last page has been overwritten by newer text"},
      {fn::kReprintDocument, 0x09, "the document has been overwritten by newer text"},
      {fn::kReprintDocument, 0x00, "nothing has been stored since the last clear or new document"},
      {fn::kReprintDocument, 0x06, "nothing has been stored since the document began"},
      {fn::kNewDocument, 0x03, "the buffer is full"},
      {fn::kClear, 0x12, "the print buffer is switched off"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal_reason(c.function, c.status), c.reason) << int(c.function);
  // 0x29 holds all the bits of 0x09, which holds 0x01, so the most specific cause must win: paper,
  // then I/O error, then time-out.
  EXPECT_EQ(printer_failure(0x29), "the printer is out of paper");
  EXPECT_EQ(printer_failure(0x09), "the printer reports an I/O error (off line)");
  EXPECT_EQ(printer_failure(0x01), "the printer does not answer (time-out, or no printer there)");
}

}  // namespace
