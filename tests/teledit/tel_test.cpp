// The stand-in resident directory: installing it with an area of a given size, the two queries it
// answers, looking names up in its copy, removing it, and an editor's save reaching it, every
// program run after the other on one machine.
#include "pc/dos/dos_memory.h"
#include "pc/calls/extstd.h"
#include "tests/teledit/teledit_fixture.h"
#include "tools/tel/tel.h"

namespace teledit::test {
namespace {

const std::string kBaker = record_bytes("BAKER", "J ", 1, "5551234", "12", "desk");
const std::string kSmith = record_bytes("SMITH", "A ", 2, "3125550000");
const std::string kSmithers = record_bytes("SMITHERS", "  ", 3, std::string("123\0\0", 5));
const std::string kDirectory = kBaker + kSmith + kSmithers;

struct Answer {
  bool present = false;
  pc::Regs area;  // the directory query's registers
};

class Tel : public TeleditTest {
 protected:
  void SetUp() override { write_file("TEL.DAT", kDirectory); }

  int tel(const std::string& tail) { return run_tool(tel::tel_main, tail, out_); }

  // The two queries, made as the editor makes them.
  Answer ask() {
    pc::Machine& m = pc_->machine();
    pc::ArenaResult block = pc::arena_allocate(m, 1, 8);
    EXPECT_EQ(block.error, pc::ArenaError::none);
    pc::FarPtr texts{block.value, 0};
    m.mem().copy_in(texts, "EXTSTD\0TEL", 11);
    Answer a;
    pc::Regs r;
    r.ax = r.bx = pc::kExtstdMarker;
    r.cx = pc::extstd::kPresence;
    r.ds = texts.seg;
    r.si = 0;
    r.di = 7;
    m.int86(0x11, r);
    a.present = r.cx == pc::kExtstdMarker;
    a.area.ax = a.area.bx = pc::kExtstdMarker;
    a.area.cx = pc::extstd::kDirectoryArea;
    a.area.ds = texts.seg;
    m.int86(0x11, a.area);
    pc::arena_free(m, block.value);
    return a;
  }
  std::string area_bytes(const pc::Regs& area, uint16_t n) {
    std::string bytes(n, '\0');
    pc_->machine().mem().copy_out(bytes.data(), {area.es, area.si}, n);
    return bytes;
  }
  uint16_t end_word(const pc::Regs& area) { return pc_->machine().mem().read16({area.es, area.bx}); }

  std::string out_;
};

TEST_F(Tel, InstalledItAnswersWithAnAreaOfTheGivenSize) {
  struct Case {
    std::string tail;
    uint16_t size;
    std::string copied;
    std::string said;
  };
  const auto whole = static_cast<uint16_t>(kDirectory.size());
  const Case cases[] = {
      {"", 40960, kDirectory, "TEL installed: 3 entries, " + std::to_string(whole) + " of 40960 bytes"},
      {" " + std::to_string(whole), whole, kDirectory, "TEL installed: 3 entries"},
      {" " + std::to_string(whole - 1), static_cast<uint16_t>(whole - 1), kBaker + kSmith,
       "TEL installed: 2 entries, " + std::to_string(kBaker.size() + kSmith.size()) + " of " +
           std::to_string(whole - 1) + " bytes of its directory area.\r\n1 entry did not fit."},
      {" 1", 1, "", "TEL installed: 0 entries, 0 of 1 byte of its directory area.\r\n3 entries did not fit."},
  };
  for (const Case& c : cases) {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    ASSERT_FALSE(ask().present) << "the equipment service alone leaves CX";
    EXPECT_EQ(tel(c.tail), 0) << c.tail;
    EXPECT_NE(out_.find(c.said), std::string::npos) << out_;
    Answer a = ask();
    ASSERT_TRUE(a.present) << c.tail;
    EXPECT_EQ(static_cast<uint16_t>(a.area.di - a.area.si), c.size) << c.tail;
    EXPECT_EQ(end_word(a.area), a.area.si + c.copied.size()) << c.tail;
    EXPECT_EQ(area_bytes(a.area, static_cast<uint16_t>(c.copied.size())), c.copied) << c.tail;
  }
}

TEST_F(Tel, AnswersOnlyTheSuitesQueriesForTel) {
  ASSERT_EQ(tel(""), 0);
  pc::Machine& m = pc_->machine();
  pc::ArenaResult block = pc::arena_allocate(m, 1, 8);
  m.mem().copy_in({block.value, 0}, "EXTSTD\0SPL\0EXTSTX", 18);
  struct Case {
    const char* name;
    uint16_t marker, si, di;
  };
  const Case cases[] = {{"another resident's name", pc::kExtstdMarker, 0, 7},
                        {"another marker", 0x1234, 0, 7},
                        {"another signature", pc::kExtstdMarker, 11, 7}};
  for (const Case& c : cases) {
    pc::Regs r;
    r.ax = r.bx = c.marker;
    r.cx = pc::extstd::kPresence;
    r.ds = block.value;
    r.si = c.si;
    r.di = c.di;
    m.int86(0x11, r);
    EXPECT_EQ(r.cx, pc::extstd::kPresence) << c.name << ": the equipment service answered";
  }
}

TEST_F(Tel, LooksNamesUpInItsCopy) {
  struct Case {
    const char* tail;
    int status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {" find smi", 0, {"SMITH, A", "1(312)555-0000", "SMITHERS", "123"}},
      {" FIND smithers", 0, {"SMITHERS"}},
      {" find SMITHSONIAN", 1, {"No entry for SMITHSONIAN."}},
      {" list", 0, {"BAKER, J", "555-1234", "12", "desk", "SMITH, A", "SMITHERS", "3 entries."}},
  };
  ASSERT_EQ(tel(""), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(tel(c.tail), c.status) << c.tail;
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      const std::string& said = c.status ? tool_errors : out_;  // a refusal goes to standard error
      std::size_t found = said.find(line, at);
      EXPECT_NE(found, std::string::npos) << c.tail << ": " << line << " in order\n" << said;
      if (found != std::string::npos) at = found;
    }
  }
  EXPECT_EQ(tel(" find smi"), 0);
  EXPECT_EQ(out_.find("BAKER"), std::string::npos) << out_;
}

TEST_F(Tel, RefusesWhatCannotBeDone) {
  struct Case {
    const char* tail;
    bool installed;
    int status;  // 1 refused, 2 a command line it cannot use
    const char* said;
  };
  const Case cases[] = {
      {" find SMITH", false, 1, "TEL is not installed."},
      {" list", false, 1, "TEL is not installed."},
      {" remove", false, 1, "TEL is not installed."},
      {"", true, 1, "TEL is already installed."},
      {" 0", false, 2, "tel: the SIZE 0 is not a number from 1 to 65488\r\nUsage: tel [SIZE]"},
      {" 65489", false, 2, "Usage: tel [SIZE]"},
      {" 12x", false, 2, "tel: the SIZE 12x is not a number from 1 to 65488"},
      {" find", false, 2, "tel: find needs a NAME\r\nUsage: tel [SIZE]"},
      {" list now", false, 2, "tel: list takes nothing after it"},
      {" --size 10", false, 2, "tel: unknown option --size"},
  };
  for (const Case& c : cases) {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    if (c.installed) {
      ASSERT_EQ(tel(""), 0);
    }
    EXPECT_EQ(tel(c.tail), c.status) << c.tail;
    EXPECT_NE(tool_errors.find(c.said), std::string::npos) << c.tail << "\n" << tool_errors;
  }
}

TEST_F(Tel, RemovedItGivesBackItsMemoryAndTheInterrupt) {
  pc::Machine& m = pc_->machine();
  pc::FarPtr bios = m.vector(0x11);
  uint16_t free_before = pc::arena_largest(m).value;
  ASSERT_EQ(tel(" 20000"), 0);
  EXPECT_LT(pc::arena_largest(m).value, free_before);
  EXPECT_EQ(tel(" remove"), 0);
  EXPECT_NE(out_.find("TEL removed."), std::string::npos);
  EXPECT_EQ(m.vector(0x11), bios);
  EXPECT_EQ(pc::arena_largest(m).value, free_before);
  EXPECT_FALSE(ask().present);
}

TEST_F(Tel, StaysWhenAnotherProgramHookedTheInterruptAfterIt) {
  ASSERT_EQ(tel(""), 0);
  pc::Machine& m = pc_->machine();
  pc::ArenaResult block = pc::arena_allocate(m, 1, 8);
  pc::FarPtr previous = m.vector(0x11);
  m.set_vector(0x11, m.install_entry({block.value, 0}, [previous](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
    mm.call_far(previous, r);
  }));
  EXPECT_EQ(tel(" remove"), 1);
  EXPECT_NE(tool_errors.find("TEL cannot be removed"), std::string::npos) << tool_errors;
  EXPECT_TRUE(ask().present);
}

// The editor, then tel, on one machine: the save reaches the resident's copy at once, or, with an
// area too small, not at all.
TEST_F(Tel, AnEditorSaveChangesWhatFindAnswers) {
  struct Case {
    const char* install;
    const char* message;
    bool found;
  };
  const Case cases[] = {{"", "Directory saved and changes effective.", true},
                        {" 80", "Directory saved - changes become effective after next system reset.", false}};
  for (const Case& c : cases) {
    pc_ = std::make_unique<HeadlessPc>();
    pc_->map_drive('C', dir_.string());
    write_file("TEL.DAT", kDirectory);
    ASSERT_EQ(tel(c.install), 0);
    EXPECT_EQ(tel(" find JONES"), 1);

    std::string after_save;
    past_title();
    type("jones");
    key(pc::keys::kEnter);
    type("ab");
    fkey(10);
    fkey(10);
    snapshot(after_save);
    key(pc::keys::kEsc);
    ASSERT_EQ(run(), 0);
    EXPECT_NE(after_save.find(c.message), std::string::npos) << after_save;

    EXPECT_EQ(tel(" find jones"), c.found ? 0 : 1) << c.install;
    if (c.found) {
      EXPECT_NE(out_.find("JONES, AB"), std::string::npos) << out_;
    }
    EXPECT_EQ(tel(" list"), 0);
    EXPECT_NE(out_.find(c.found ? "4 entries." : "3 entries."), std::string::npos) << out_;
  }
}

}  // namespace
}  // namespace teledit::test
