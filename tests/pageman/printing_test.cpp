// Printing: ranges in either order, the whole document over its volumes, the margin of the narrow
// build, the printer prompt, Esc, equal bounds and cancelled diskette prompts, and a printer that
// fails while printing, which DOS asks about.
#include "viewer_fixture.h"

#include "pc/machine/address_map.h"

namespace pageman::test {
namespace {

const std::string kMargin = kWide ? "" : std::string(10, ' ');
constexpr char kFormFeed = '\x0C';

// What the printer gets for `text`: a margin before every line, the '~' left out.
std::string on_paper(const std::string& text, bool leading_margin = true) {
  std::string out = leading_margin ? kMargin : "";
  for (char c : text) {
    if (c == '~') continue;
    out += c;
    if (c == '\n') out += kMargin;
  }
  return out;
}

class PrintingTest : public ViewerTest {
 protected:
  // Four topics in volume A, the second long enough to take more than one chunk.
  PrintingTest() : doc_(make_document(topics())) { write_document(doc_); }

  static std::vector<TopicText> topics() {
    auto t = numbered_topics(4, 6);
    t[1].lines = numbered_lines("Topic 2", 700);
    return t;
  }
  // Topics `first` to `last` (from 1) as printed: from the first heading to the CR that ends the
  // last topic's last line.
  std::string topics_on_paper(int first, int last) const {
    const std::string& a = doc_.volumes[0];
    uint32_t from = doc_.positions[first - 1];
    uint32_t to = last < 4 ? doc_.positions[last] - 1 : static_cast<uint32_t>(a.size());
    return on_paper(a.substr(from, to - from)) + kFormFeed;
  }
  const std::string& printed() { return pc().printer(0).output; }

  DocumentFiles doc_;
};

TEST_F(PrintingTest, ARangeRunsFromTheFirstHeadingThroughTheLastTopic) {
  struct Case {
    const char* what;
    std::vector<pc::KeyStroke> keys;
    int first, last;
  };
  const std::vector<Case> cases = {
      {"one topic", {key::kDown, key::f(2), key::f(4)}, 2, 2},
      {"first bound first", {key::f(2), key::kDown, key::kDown, key::f(4)}, 1, 3},
      {"last bound first", {key::kDown, key::kDown, key::f(4), key::kUp, key::kUp, key::f(2)}, 1, 3},
      {"marked the other way round", {key::kDown, key::kDown, key::f(2), key::kUp, key::kUp, key::f(4)}, 1, 3},
      {"neighbours the other way round", {key::kDown, key::f(2), key::kUp, key::f(4)}, 1, 2},
      {"the last topic runs to the end of its volume",
       {key::kDown, key::kDown, key::f(2), key::kDown, key::f(4)},
       3,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_pc();
    for (pc::KeyStroke k : c.keys) pc().key(k);
    then([&] {
      EXPECT_EQ(at(9, 28, 23), "Align paper in printer.");
      EXPECT_EQ(at(11, 21, 38), "Press Enter to print or Esc to cancel.");
    });
    pc().key(key::kEnter);
    then([&] {
      EXPECT_EQ(at(23, 0, 80), std::string(80, ' ')) << "both bounds are cleared after printing";
      EXPECT_EQ(at(24, 20, 7), "F1-Help");
    });
    pc().key(key::kEsc);
    run();
    EXPECT_EQ(printed(), topics_on_paper(c.first, c.last));
  }
}

TEST_F(PrintingTest, TheMenuShowsWhichBoundIsMissingUntilPrintingEnds) {
  make_pc();
  pc().key(key::f(2));
  then([&] { EXPECT_EQ(at(23, 20, 37), "Choose last topic to print; press F4."); });
  // Other menu actions keep the bound.
  pc().keys({key::kDown, key::kEnter, key::kEsc, key::f(1), key::kEsc, key::f(5)});
  then([&] { EXPECT_EQ(at(23, 20, 37), "Choose last topic to print; press F4."); });
  pc().keys({key::f(4), key::kEsc});
  then([&] { EXPECT_EQ(at(23, 0, 80), std::string(80, ' ')) << "Esc at the print prompt forgets both bounds"; });
  pc().key(key::f(4));
  then([&] { EXPECT_EQ(at(23, 20, 38), "Choose first topic to print; press F2."); });
  pc().keys({key::kEsc});
  run();
  EXPECT_EQ(printed(), "");
}

TEST_F(PrintingTest, APrinterThatIsNotReadyIsAskedForUntilItIs) {
  struct Case {
    pc::MachineConfig config;
    int message_row, message_column;
  };
  for (Case c : {Case{{}, 7, 23}, Case{{pc::Adapter::colour, 1}, 7, 3}}) {
    SCOPED_TRACE(int(c.config.video_mode));
    make_pc(c.config);
    pc().printer(0).status = pc::headless::VirtualPrinter::kOutOfPaper;
    pc().keys({key::kDown, key::f(2), key::f(4), key::kEnter});
    then([&] {
      EXPECT_EQ(at(c.message_row, c.message_column, 33), "Make sure printer is switched on.");
      EXPECT_EQ(pc().sounds().size(), 1u) << "with a beep";
      pc().printer(0).status = pc::headless::VirtualPrinter::kIoError;
    });
    pc().key(pc::keys::from_char(' '));
    pc().key(key::kEnter);
    then([&] {
      EXPECT_EQ(pc().sounds().size(), 2u) << "asked again";
      EXPECT_EQ(printed(), "");
      pc().printer(0).status = pc::headless::VirtualPrinter::kReady;
    });
    pc().keys({key::kEnter, key::kEsc});
    run();
    EXPECT_EQ(printed(), topics_on_paper(2, 2));
  }
}

TEST_F(PrintingTest, EscStopsPrintingAfterTheCurrentByteAndFeedsThePage) {
  make_pc();
  pc().printer(0).on_accept = [&](uint8_t) {
    if (printed().size() == 15) pc().key_now(pc::keys::kEsc);
  };
  pc().keys({key::kDown, key::f(2), key::f(4), key::kEnter, key::kEsc});
  run();
  EXPECT_EQ(printed(), topics_on_paper(2, 2).substr(0, 15) + kFormFeed);
}

TEST_F(PrintingTest, KeysOtherThanEscDoNotStopPrinting) {
  make_pc();
  pc().printer(0).on_accept = [&](uint8_t) {
    if (printed().size() == 15) pc().key_now(pc::keys::from_char('q'));
  };
  pc().keys({key::f(2), key::f(4), key::kEnter, key::kEsc});
  run();
  EXPECT_EQ(printed(), topics_on_paper(1, 1));
}

TEST_F(PrintingTest, EqualBoundsPrintNothing) {
  // Topic 2 has no text of its own: it begins where topic 3 begins.
  doc_.lookup = lookup_entry_bytes('A', doc_.positions[0]) + lookup_entry_bytes('A', doc_.positions[2]) +
                lookup_entry_bytes('A', doc_.positions[2]) + lookup_entry_bytes('A', doc_.positions[3]);
  write_document(doc_);
  make_pc();
  pc().keys({key::kDown, key::f(2), key::f(4), key::kEnter, key::kEsc});
  run();
  EXPECT_EQ(printed(), "") << "not even a form feed";
}

// The printer runs out of paper in the middle of a topic. The viewer leaves errors while printing
// to DOS, which asks at the cursor: Retry, once the paper is in, prints on from the character that
// failed, nothing lost or doubled; Abort ends the viewer as DOS ends a program.
TEST_F(PrintingTest, APrinterFailingWhilePrintingIsAskedAboutByDos) {
  constexpr int kFailingWrite = 300;
  for (char answer : {'r', 'A'}) {
    SCOPED_TRACE(answer);
    make_pc();
    pc::Machine& m = pc().machine();
    // In front of the printer's BIOS: the paper runs out just before the character it counts to.
    const pc::FarPtr bios = m.vector(0x17);
    int writes = 0;
    std::string error_row, ask_row;
    m.set_vector(0x17, m.install_entry({pc::kBiosRomSeg, 0xD800}, [&, bios](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
      if (r.ah() == 0x00 && ++writes == kFailingWrite) {
        pc().printer(0).status = pc::headless::VirtualPrinter::kOutOfPaper;
        // Answered only once DOS asks: the viewer takes and drops keys while it prints.
        then([&] {
          for (int row = 0; row < 24; ++row) {
            if (pc().row_text(row).rfind("Printer out of paper", 0) != 0) continue;
            error_row = pc().row_text(row);
            ask_row = pc().row_text(row + 1);
          }
          pc().printer(0).status = pc::headless::VirtualPrinter::kReady;
        });
        pc().key(pc::keys::from_char(answer));
      }
      mm.call_far(bios, r);
    }));
    pc().printer(0).on_accept = [&](uint8_t ch) {
      if (ch == kFormFeed) pc().key(key::kEsc);  // printing is over: leave the menu
    };
    pc().keys({key::kDown, key::f(2), key::f(4), key::kEnter});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(error_row, "Printer out of paper error writing device PRN" + std::string(80 - 45, ' '));
    EXPECT_EQ(ask_row.substr(0, 28), "Abort, Retry, Ignore, Fail? ") << "waiting for the answer at the cursor";
    EXPECT_EQ(pc().script_left(), 0u);
    const std::string whole = topics_on_paper(2, 2);
    if (answer == 'r') {
      EXPECT_EQ(printed(), whole);
    } else {
      EXPECT_EQ(printed(), whole.substr(0, kFailingWrite - 1)) << "ended at the character that failed";
    }
  }
}

class PrintingVolumesTest : public ViewerTest {
 protected:
  PrintingVolumesTest() {
    auto t = numbered_topics(4, 6);
    t[0].lines = numbered_lines("Topic 1", 600);  // more than one chunk
    t[2].volume = t[3].volume = 'B';
    doc_ = make_document(t);
    write_document(doc_);
  }
  std::string volumes_on_paper() const {
    // The margin follows each LF; a new chunk, and so a new volume, starts without one.
    return on_paper(doc_.volumes[0]) + on_paper(doc_.volumes[1], false) + kFormFeed;
  }
  bool prompt_for(char letter) const { return at(10, 31, 17) == std::string("Insert Diskette ") + letter; }
  const std::string& printed() { return pc().printer(0).output; }
  DocumentFiles doc_;
};

TEST_F(PrintingVolumesTest, PrintAllPrintsEveryVolumeInFullAskingForEach) {
  make_pc();
  // Volume B mounted first: F6 asks for A, then for B again.
  pc().keys({key::kDown, key::kDown, key::kEnter, key::kEnter, key::kEsc, key::f(6), key::kEnter});
  then([&] {
    EXPECT_TRUE(prompt_for('A'));
    EXPECT_EQ(printed(), "");
  });
  pc().key(key::kEnter);
  then([&] {
    EXPECT_TRUE(prompt_for('B'));
    EXPECT_EQ(printed(), on_paper(doc_.volumes[0]));
  });
  pc().keys({key::kEnter, key::kEsc});
  run();
  EXPECT_EQ(printed(), volumes_on_paper());
}

TEST_F(PrintingVolumesTest, ACancelledDiskettePromptAbandonsPrintingWithoutAFormFeed) {
  make_pc();
  pc().keys({key::f(6), key::kEnter, key::kEsc});
  then([&] { EXPECT_EQ(at(0, 20, 8), ">Topic 1"); });
  pc().key(key::kEsc);
  run();
  EXPECT_EQ(printed(), on_paper(doc_.volumes[0]));
}

TEST_F(PrintingVolumesTest, ARangeEndingBeforeATopicAtTheStartOfAVolumeAsksForThatVolume) {
  make_pc();
  pc().keys({key::kDown, key::f(2), key::f(4), key::kEnter});
  then([&] { EXPECT_TRUE(prompt_for('B')); });
  pc().keys({key::kEnter, key::kEsc});
  run();
  const std::string& a = doc_.volumes[0];
  EXPECT_EQ(printed(), on_paper(a.substr(doc_.positions[1])) + kFormFeed) << "nothing of volume B";
}

}  // namespace
}  // namespace pageman::test
