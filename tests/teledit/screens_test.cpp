// The record screen, the list, printing and the main screen's keys, run whole on the headless PC.
#include "tests/teledit/teledit_fixture.h"

namespace teledit::test {
namespace {

using namespace pc::keys;

std::string names(std::initializer_list<const char*> list) {
  std::string bytes;
  for (const char* n : list) bytes += record_bytes(n, "  ");
  return bytes;
}

TEST_F(TeleditTest, MatchingStepsOnlyThroughNamesThatBeginWithTheText) {
  write_file("TEL.DAT", names({"BAKER", "SMITH", "SMITHERS", "SMYTHE"}));
  std::string first, second;
  past_title();
  type("smi");
  key(kEnter);
  snapshot(first);
  key(kPgDn);
  snapshot(second);
  key(kPgDn);  // nothing further: refused
  key(kEsc);
  key(kEsc);
  ASSERT_EQ(run(), 0);
  EXPECT_NE(first.find("Last name:  SMITH\n"), std::string::npos) << first;
  EXPECT_NE(first.find("PgDn Next matching entry"), std::string::npos);
  EXPECT_NE(second.find("SMITHERS"), std::string::npos) << second;
  EXPECT_EQ(second.find("Next matching entry"), std::string::npos) << "SMYTHE does not begin with SMI";
  EXPECT_NE(second.find("PgUp Previous matching entry"), std::string::npos);
  EXPECT_EQ(refusals(), 1);
}

TEST_F(TeleditTest, NewRecordsGoToTheirPlaceInTheNameGroup) {
  struct Case {
    const char* initials;
    std::string expected;
  };
  const std::string b = record_bytes("SMITH", "B "), son = record_bytes("SMITHSON", "A ");
  const Case cases[] = {{"a", record_bytes("SMITH", "A ", 1, "       ") + b + son},
                        {"c", b + son + record_bytes("SMITH", "C ", 1, "       ")}};
  for (const Case& c : cases) {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    write_file("TEL.DAT", b + son);
    past_title();
    type("smithx");  // no match: a new record, its name edited back to SMITH
    key(kEnter);
    key(kUp);
    type("SMITH");
    key(kTab);
    type(c.initials);
    fkey(10);
    fkey(10);
    key(kEsc);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(read_file("TEL.DAT"), c.expected) << c.initials;
  }
}

TEST_F(TeleditTest, DeleteThenStoreOrLeave) {
  const std::string smith = record_bytes("SMITH", "A ", 1, "5551234", "", std::string(28, 'c'));
  struct Case {
    const char* name;
    std::vector<pc::KeyStroke> keys;
    std::string saved;
  };
  const Case cases[] = {
      {"F8 then F10 stores it again", {function_key(8), function_key(10)}, record_bytes("BAKER") + smith},
      {"F8 then Esc leaves it deleted", {function_key(8), kEsc}, record_bytes("BAKER")},
      {"F9 then F10 makes a copy", {function_key(9), function_key(10)}, record_bytes("BAKER") + smith + smith},
  };
  for (const Case& c : cases) {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    write_file("TEL.DAT", record_bytes("BAKER") + smith);
    past_title();
    type("smith");
    key(kEnter);
    for (pc::KeyStroke k : c.keys) key(k);
    fkey(10);
    key(kEsc);
    ASSERT_EQ(run(), 0) << c.name;
    EXPECT_EQ(read_file("TEL.DAT"), c.saved) << c.name;
  }
}

TEST_F(TeleditTest, CommentsRemovedShrinkTheRecord) {
  write_file("TEL.DAT", record_bytes("SMITH", "A ", 1, "5551234", "", std::string(28, 'c')));
  std::string screen;
  past_title();
  type("smith");
  key(kEnter);
  key(kDown);
  key(kDown);
  key(kCtrlEnd);
  fkey(10);
  snapshot(screen);
  key(kEsc);
  type("q");
  ASSERT_EQ(run(), 0);
  EXPECT_NE(screen.find("   19 characters"), std::string::npos) << screen;
}

TEST_F(TeleditTest, BlankNameIsNotStored) {
  std::string screen;
  past_title();
  type("x");
  key(kEnter);
  key(kUp);
  key(kCtrlEnd);
  fkey(10);
  snapshot(screen);
  key(kEsc);
  key(kEsc);
  ASSERT_EQ(run(), 0);
  EXPECT_NE(screen.find("To save this record, last name cannot be blank."), std::string::npos) << screen;
  EXPECT_FALSE(exists("TEL.DAT"));
}

TEST_F(TeleditTest, SeeDirectoryScrollsOneLine) {
  std::string bytes;
  for (int i = 1; i <= 21; ++i) bytes += record_bytes("NAME" + std::string(1, static_cast<char>('A' + i - 1)));
  write_file("TEL.DAT", bytes);
  std::string first, once, twice, wrapped;
  past_title();
  fkey(3);
  snapshot(first);
  key(kPgDn);
  snapshot(once);
  key(kPgDn);
  snapshot(twice);
  for (int i = 0; i < 19; ++i) key(kPgDn);  // NAMEU at the top, then back to the start
  snapshot(wrapped);
  key(kEsc);
  key(kEsc);
  ASSERT_EQ(run(), 0);
  auto line = [](const std::string& screen, int row) {
    std::size_t at = 0;
    for (int r = 1; r < row; ++r) at = screen.find('\n', at) + 1;
    return screen.substr(at, screen.find('\n', at) - at);
  };
  EXPECT_EQ(line(first, 3).substr(0, 5), "NAMEA");
  EXPECT_EQ(line(first, 25), "PgDn Forward");
  EXPECT_EQ(line(once, 3).substr(0, 5), "NAMEB");
  EXPECT_EQ(line(once, 22).substr(0, 5), "NAMEU");
  EXPECT_NE(line(once, 25).find("PgUp  Backward"), std::string::npos) << once;
  EXPECT_EQ(line(twice, 3).substr(0, 5), "NAMEC");
  EXPECT_EQ(line(twice, 22), "") << "a blank bottom row";
  EXPECT_EQ(line(wrapped, 3).substr(0, 5), "NAMEA") << wrapped;
  EXPECT_EQ(line(first, 3), "NAMEA                    555-1234");
}

class Printing : public TeleditTest {
 protected:
  std::string print(int entries, bool mini) {
    std::string bytes;
    for (int i = 0; i < entries; ++i) bytes += record_bytes("N" + std::to_string(100 + i), i == 0 ? "A " : "  ");
    write_file("TEL.DAT", bytes);
    past_title();
    fkey(mini ? 2 : 1);
    key(kEsc);
    EXPECT_EQ(run(), 0);
    return pc_->printer(0).output;
  }
  static std::string line(const std::string& name) {
    std::string l = name;
    l.resize(25, ' ');
    l += "555-1234";
    l.resize(80, ' ');
    return l + "\r\n";
  }
};

TEST_F(Printing, FourEntriesMakeOneGroup) {
  std::string out = print(4, false);
  EXPECT_EQ(out, "Phone Directory\r\n\r\n" + line("N100, A ") + line("N101") + line("N102") + line("N103") + "\r\n");
}

TEST_F(Printing, FormFeedAfterFortyEightFullEntriesOnly) {
  std::string full = print(49, false);
  std::size_t ff = full.find('\x0C');
  ASSERT_NE(ff, std::string::npos);
  EXPECT_EQ(full.substr(ff - 2 - 82, 84), line("N147") + "\r\n") << "after the empty line that follows entry 48";
  EXPECT_EQ(full.substr(ff + 1), line("N148"));

  pc_ = std::make_unique<HeadlessPc>();
  pc_->map_drive('C', dir_.string());
  std::string mini = print(49, true);
  EXPECT_EQ(mini.find('\x0C'), std::string::npos);
  EXPECT_EQ(mini.substr(0, 12), "\x1BS0\x0F\x1B" "A\x08\x1B" "2\x1B" "A\x08");
  EXPECT_EQ(mini.substr(mini.size() - 7), "\x1BT\x12\x1B" "2\x1B" "2");
}

TEST_F(Printing, OutOfPaperResumesAtTheFailedCharacter) {
  std::string bytes;
  for (int i = 0; i < 12; ++i) bytes += record_bytes("N" + std::to_string(100 + i));
  write_file("TEL.DAT", bytes);
  pc::headless::VirtualPrinter& p = pc_->printer(0);
  std::size_t at_paper_out = 0;
  p.on_accept = [&](uint8_t) {
    if (p.output.size() == 19 + 9 * 82 + 2 + 10 && !at_paper_out) {  // in entry 10
      p.output.pop_back();  // the paper ran out under this character: it did not print
      p.status = pc::headless::VirtualPrinter::kOutOfPaper;
      at_paper_out = p.output.size();
    }
  };
  std::string prompt;
  past_title();
  fkey(1);
  snapshot(prompt);
  pc_->action([&] { p.status = pc::headless::VirtualPrinter::kReady; });
  type(" ");
  key(kEsc);
  ASSERT_EQ(run(), 0);
  EXPECT_NE(prompt.find("Please make the printer ready."), std::string::npos) << prompt;
  EXPECT_NE(prompt.find("Press the space bar to continue or Esc to quit."), std::string::npos);
  std::string expected = "Phone Directory\r\n\r\n";
  for (int i = 0; i < 12; ++i) {
    expected += line("N" + std::to_string(100 + i));
    if (i % 4 == 3) expected += "\r\n";
  }
  EXPECT_EQ(p.output, expected) << "no character lost or doubled";
}

TEST_F(TeleditTest, UsageScreenForAnythingButOneSlashM) {
  for (const char* tail : {" /x", " /M /M"}) {
    pc_ = std::make_unique<HeadlessPc>();
    ASSERT_EQ(run(tail), 0);
    EXPECT_EQ(row(1).substr(0, 38), "****** Unknown option specified ******");
    EXPECT_EQ(row(3).substr(7, 24), "Format is:  TELedit [/M]");
    EXPECT_EQ(pc_->cursor().row, 3);
  }
}

TEST_F(TeleditTest, MonochromeOptionKeepsTheMonochromeSet) {
  struct Case {
    const char* tail;
    uint8_t title;
  };
  for (Case c : {Case{"", 0x0E}, Case{" /m", 0x0F}}) {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    uint8_t seen = 0;
    past_title();
    pc_->action([&] { seen = attr(1, 30); });
    key(kEsc);
    ASSERT_EQ(run(c.tail), 0);
    EXPECT_EQ(seen, c.title) << c.tail;
  }
}

TEST_F(TeleditTest, QuitDialogIgnoresEscAndReturnsOnR) {
  write_file("TEL.DAT", record_bytes("SMITH"));
  std::string dialog, back;
  past_title();
  type("smith");
  key(kEnter);
  fkey(10);
  key(kEsc);
  snapshot(dialog);
  key(kEsc);
  type("R");
  snapshot(back);
  key(kEsc);
  type("s");
  ASSERT_EQ(run(), 0);
  EXPECT_NE(dialog.find("Changes were made to the phone directory but were not saved."), std::string::npos);
  EXPECT_NE(back.find("Enter last name:"), std::string::npos);
  EXPECT_EQ(row(1).substr(0, 65), "Directory saved - changes become effective when TEL is installed.");
  EXPECT_EQ(pc_->cursor().row, 1);
}

TEST_F(TeleditTest, RefusedKeysOnTheMainScreen) {
  past_title();
  type("   ");
  key(kEnter);     // a name of spaces
  fkey(1);         // nothing to print
  fkey(3);         // nothing to list
  fkey(10);        // nothing to save
  key(kEsc);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(refusals(), 4);
  EXPECT_TRUE(blank_screen());
  EXPECT_EQ(pc_->cursor().row, 0);
}

}  // namespace
}  // namespace teledit::test
