// Start-up and exit: the base name from the command tail, the three opens with their messages and
// retries, the buffers read at start-up, Num Lock and the cursor.
#include "pageman/document.h"
#include "pc/machine/address_map.h"
#include "viewer_fixture.h"

namespace pageman::test {
namespace {

// Checks what the viewer does between its command tail and its first wait for a key, and what it
// leaves behind on exit. A test writes document files, makes a PC, queues keys and checks, and
// then calls run(). Nothing queued happens before that call, since a check waits until the viewer
// asks for a key. Expectations after run() look at the screen, cursor and keyboard flags as the
// program left them. The last two tests skip the program and read the start-up buffers through
// run_routines().
class StartupTest : public ViewerTest {
 protected:
  // The result is the masked flag bit, not 0 or 1, so callers compare it with 0.
  uint8_t num_lock() { return pc().machine().mem().read8(pc::bios_data(pc::bda::kKbdFlags)) & pc::shift::kNumLock; }
  // Needs a PC made beforehand. Only the Num Lock bit changes; the other keyboard flags in the
  // byte are written back as they were.
  void set_num_lock(bool on) {
    pc::FarPtr flags = pc::bios_data(pc::bda::kKbdFlags);
    pc::Memory& mem = pc().machine().mem();
    mem.write8(flags, on ? mem.read8(flags) | pc::shift::kNumLock : mem.read8(flags) & ~pc::shift::kNumLock);
  }
};

TEST_F(StartupTest, TheBaseNameEndsAtAFullStopOrTheEndOfTheTail) {
  // An extension in the tail is dropped, even one naming another of the document's files, and
  // lower case finds the same document.
  for (const char* tail : {" DOC", " DOC.CON", " DOC.", " doc.lut"}) {
    SCOPED_TRACE(tail);
    write_document(make_document(numbered_topics(2, 4)));
    make_pc();
    then([&] { EXPECT_EQ(at(0, 20, 8), ">Topic 1"); });
    pc().key(key::kEsc);
    EXPECT_EQ(run(tail), 0);
  }
}

TEST_F(StartupTest, WithoutAContentsFileTheProgramEndsAtOnceAndRestoresTheConsole) {
  write_document(make_document(numbered_topics(2, 4)));
  // The DOC files do exist here, so the last two tails show that a drive or directory prefix is
  // not resolved to them.
  for (const char* tail : {"", " ", " NONE", " C:DOC", " DIR\\DOC"}) {
    SCOPED_TRACE(tail);
    make_pc();
    EXPECT_EQ(run(tail), 0) << "no key is asked for";
    EXPECT_EQ(at(1, 0, 37), ".CON file not found or not specified.");
    EXPECT_EQ(at(2, 0, 10), std::string(10, ' ')) << "no prompt for the other files";
    EXPECT_EQ(pc().cursor().shape, 0x0607);
    EXPECT_EQ(num_lock(), 0);
  }
}

TEST_F(StartupTest, AMissingVolumeOrLookupTableIsAskedForAfterEveryKey) {
  struct Case {
    const char* file;
    const char* prompt;
  };
  // The prompt shows the name padded with blanks to eight characters, then the extension without a
  // full stop.
  for (Case c : {Case{"DOC.QTA", "DOC     QTA not found.  Press any key when corrected."},
                 Case{"DOC.LUT", "DOC     LUT not found.  Press any key when corrected."}}) {
    SCOPED_TRACE(c.file);
    write_document(make_document(numbered_topics(2, 4)));
    // The bytes must be read before the file is removed, because the second check puts them back.
    std::string saved = read_file(c.file);
    remove_file(c.file);
    make_pc();
    std::string prompt = c.prompt;
    then([&] { EXPECT_EQ(at(1, 0, static_cast<int>(prompt.size())), prompt); });
    pc().key(pc::keys::from_char('x'));
    // The first key retries while the file is still missing, so the prompt comes again two rows
    // lower. This check restores the file while the viewer waits, and the Enter that follows makes
    // the next open succeed.
    then([&] {
      EXPECT_EQ(at(3, 0, static_cast<int>(prompt.size())), prompt) << "asked again";
      write_file(c.file, saved);
    });
    pc().key(pc::keys::kEnter);
    then([&] { EXPECT_EQ(at(0, 20, 8), ">Topic 1") << "start-up went on"; });
    pc().key(key::kEsc);
    EXPECT_EQ(run(), 0);
  }
}

TEST_F(StartupTest, ABaseNameLongerThanEightCharactersIsRefused) {
  write_document(make_document(numbered_topics(1, 4)), "EIGHTCHR");
  // The file with the nine-letter name is really written, so the refusal comes from the length and
  // not from a failed open.
  write_document(make_document(numbered_topics(1, 4)), "NINECHARS");
  make_pc();
  EXPECT_EQ(run(" NINECHARS"), 0);
  EXPECT_EQ(at(1, 0, 39), "Document name longer than 8 characters.");
  EXPECT_EQ(num_lock(), 0);
  make_pc();
  then([&] { EXPECT_EQ(at(0, 21, 7), "Topic 1"); });
  pc().key(key::kEsc);
  // Eight letters are the longest name accepted, and the extension does not count towards them.
  EXPECT_EQ(run(" EIGHTCHR.CON"), 0);
}

TEST_F(StartupTest, DocumentsWithoutTopicsEndWithAMessage) {
  struct Case {
    const char* what;
    std::string contents;
    std::string lookup;
    const char* message;
  };
  // The first two cases have a full lookup entry and the last two a valid contents line, so each
  // message can come from one file only. An entry is 8 bytes, so a table of 5 bytes holds none.
  // Its string needs the explicit length because it starts with zero bytes.
  const Case cases[] = {
      {"contents of titles only", "Contents\r\n\r\nIntroduction\r\n\x1A", lookup_entry_bytes('A', 0),
       ".CON file holds no topics."},
      {"empty contents", "", lookup_entry_bytes('A', 0), ".CON file holds no topics."},
      {"empty lookup table", "Topic 1 ..... 1\r\n\x1A", "", ".LUT file holds no topics."},
      {"lookup table shorter than an entry", "Topic 1 ..... 1\r\n\x1A", std::string("\0\0\0\0A", 5),
       ".LUT file holds no topics."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("DOC.CON", c.contents);
    write_file("DOC.LUT", c.lookup);
    // The volume must exist, or start-up would stop at the prompt for a missing file and wait for
    // a key.
    write_file("DOC.QTA", "Topic 1~\r\n\x1A");
    make_pc();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(at(1, 0, 26), c.message);
    EXPECT_EQ(pc().cursor().shape, 0x0607);
  }
}

TEST_F(StartupTest, NumLockIsOnWhileTheViewerRunsAndAsBeforeAfterwards) {
  write_document(make_document(numbered_topics(2, 4)));
  struct Case {
    bool num_lock_before;
    pc::MachineConfig config;
    uint16_t cursor_after;
  };
  pc::MachineConfig mono{pc::Adapter::monochrome, 7};
  // Both Num Lock states are tried on both adapters, because the cursor shape expected at the end
  // depends on the adapter.
  for (Case c :
       {Case{false, {}, 0x0607}, Case{true, {}, 0x0607}, Case{false, mono, 0x0B0C}, Case{true, mono, 0x0B0C}}) {
    SCOPED_TRACE(testing::Message() << "Num Lock " << c.num_lock_before << ", mode " << int(c.config.video_mode));
    make_pc(c.config);
    set_num_lock(c.num_lock_before);
    then([&] {
      EXPECT_NE(num_lock(), 0);
      EXPECT_TRUE(pc().cursor().hidden);
      EXPECT_EQ(pc().cursor().shape, 0x2010);
    });
    pc().key(key::kEsc);
    EXPECT_EQ(run(), 0);
    // The masked bit is turned into a bool first; comparing it directly with num_lock_before could
    // fail with the lock on.
    EXPECT_EQ(num_lock() != 0, c.num_lock_before);
    EXPECT_EQ(pc().cursor().shape, c.cursor_after);
    EXPECT_EQ(pc().screen_text(), std::string(24, '\n')) << "the screen is left blank";
    EXPECT_EQ(pc().attr_at(10, 40), 0x0F);
  }
}

TEST_F(StartupTest, TheContentsEndLeavesOutTheEndMarkOfAShorterFile) {
  struct Case {
    std::size_t size;
    uint16_t read, end;
  };
  // The buffer takes 18432 bytes. A read that falls short of that drops its last byte, as 100
  // gives 99. A read that fills the buffer keeps them all, whether the file is exactly that long
  // or, like the one of 20000 bytes, longer.
  for (Case c : {Case{100, 100, 99}, Case{18431, 18431, 18430}, Case{18432, 18432, 18432}, Case{20000, 18432, 18432}}) {
    SCOPED_TRACE(c.size);
    // The last byte is an ordinary 'x', so the end is worked out from the count read and not by
    // looking for a mark.
    write_file("DOC.CON", std::string(c.size, 'x'));
    make_pc();
    run_routines([&](Viewer& v) {
      EXPECT_EQ(v.doc.contents_read, c.read);
      EXPECT_EQ(v.doc.contents_end, c.end);
    });
  }
}

TEST_F(StartupTest, LookupEntriesGiveTheVolumeLetterThenTheHighByteThenTheLowWord) {
  // Twenty bytes make two entries of 8 and a remainder of 4. The second entry starts with four FF
  // bytes to show that they do not reach the result. Its 01 34 12 reads as high byte 0x01 and low
  // word 0x1234, giving 0x11234.
  write_file("DOC.LUT", std::string("\0\0\0\0\x41\0\0\0" "\xFF\xFF\xFF\xFF\x42\x01\x34\x12" "tail", 20));
  run_routines([](Viewer& v) {
    EXPECT_EQ(v.doc.lookup_entries, 2) << "a trailing piece of an entry is not an entry";
    EXPECT_EQ(last_entry(v), 1);
    LookupEntry e = lookup_entry(v, 1);
    EXPECT_EQ(e.letter, 'B');
    EXPECT_EQ(e.position, 0x11234u);
  });
}

}  // namespace
}  // namespace pageman::test
