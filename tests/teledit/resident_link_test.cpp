// The resident link: the two queries as a resident sees them, the copy into its area at exactly
// its capacity and not one byte past it, the end word, and an answer without an area.
#include "pc/dos/dos_memory.h"
#include "pc/calls/extstd.h"
#include "tests/support/test_name.h"
#include "tests/teledit/teledit_fixture.h"

namespace teledit::test {
namespace {

const std::string kDirectory = record_bytes("BAKER", "J ") + record_bytes("SMITH", "A ", 3, "123\0\0", "", "x");

struct AreaCase {
  const char* name;
  int capacity_change;  // the area's capacity against the directory size
  bool gives_area;
  const char* message;
  bool copied;
};

class ResidentLink : public TeleditTest, public ::testing::WithParamInterface<AreaCase> {
 protected:
  static constexpr uint16_t kStart = 0x0100, kEndWord = 0x0040;

  // A resident that hooks interrupt 11h and answers for TEL, in a block of its own.
  void install_resident(uint16_t capacity, bool gives_area) {
    pc::Machine& m = pc_->machine();
    pc::ArenaResult block = pc::arena_allocate(m, 0x1000, 8);
    ASSERT_EQ(block.error, pc::ArenaError::none);
    seg_ = block.value;
    m.mem().write16({seg_, kEndWord}, 0x1234);
    pc::FarPtr bios = m.vector(0x11);
    m.set_vector(0x11, m.install_entry({seg_, 0}, [=, this](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
      calls_.push_back(r);
      if (r.ax != pc::kExtstdMarker || r.bx != pc::kExtstdMarker) return mm.call_far(bios, r);
      char text[8] = {};
      mm.mem().copy_out(text, r.ds_si(), 7);
      signature_ = text;
      if (r.cx == pc::extstd::kPresence) {
        mm.mem().copy_out(text, {r.ds, r.di}, 4);
        name_ = text;
        r.cx = pc::kExtstdMarker;
      } else if (r.cx == pc::extstd::kDirectoryArea) {
        r.es = seg_;
        r.si = kStart;
        r.di = gives_area ? static_cast<uint16_t>(kStart + capacity) : 0;
        r.bx = kEndWord;
      }
    }));
  }
  std::string area_bytes(std::size_t n) {
    std::string out(n, '\0');
    pc_->machine().mem().copy_out(out.data(), {seg_, kStart}, n);
    return out;
  }
  // Stores the first record unchanged (the directory keeps its size) and saves.
  void resave() {
    past_title();
    type("baker");
    key(pc::keys::kEnter);
    fkey(10);
    fkey(10);
    snapshot(after_save_);
    key(pc::keys::kEsc);
  }

  uint16_t seg_ = 0;
  std::vector<pc::Regs> calls_;
  std::string signature_, name_, after_save_;
};

TEST_P(ResidentLink, CopiesWhenTheAreaHoldsTheDirectory) {
  const AreaCase& c = GetParam();
  write_file("TEL.DAT", kDirectory);
  install_resident(static_cast<uint16_t>(static_cast<int>(kDirectory.size()) + c.capacity_change), c.gives_area);
  resave();
  ASSERT_EQ(run(), 0);
  EXPECT_NE(after_save_.find(c.message), std::string::npos) << after_save_;
  uint16_t end_word = pc_->machine().mem().read16({seg_, kEndWord});
  if (c.copied) {
    EXPECT_EQ(end_word, kStart + kDirectory.size());
    EXPECT_EQ(area_bytes(kDirectory.size()), read_file("TEL.DAT"));
  } else {
    EXPECT_EQ(end_word, 0x1234) << "the area is not touched";
    EXPECT_EQ(area_bytes(kDirectory.size()), std::string(kDirectory.size(), '\0'));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Areas, ResidentLink,
    ::testing::Values(AreaCase{"exactly", 0, true, "Directory saved and changes effective.", true},
                      AreaCase{"one_byte_short", -1, true,
                               "Directory saved - changes become effective after next system reset.", false},
                      AreaCase{"no_area", 0, false,
                               "Directory saved - changes become effective after next system reset.", false}),
    test_support::named_by(&AreaCase::name));

TEST_F(ResidentLink, AsksForTelByNameThenForItsArea) {
  write_file("TEL.DAT", kDirectory);
  install_resident(4096, true);
  past_title();
  key(pc::keys::kEsc);
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].cx, 1);
  EXPECT_EQ(calls_[1].cx, 0x22);
  EXPECT_EQ(calls_[1].di, 0) << "no name for the directory query";
  EXPECT_EQ(signature_, "EXTSTD");
  EXPECT_EQ(name_, "TEL");
}

TEST_F(TeleditTest, WithoutAResidentTheSaveWaitsForTel) {
  write_file("TEL.DAT", kDirectory);
  past_title();
  type("baker");
  key(pc::keys::kEnter);
  fkey(10);
  fkey(10);
  std::string screen;
  snapshot(screen);
  key(pc::keys::kEsc);
  ASSERT_EQ(run(), 0);
  EXPECT_NE(screen.find("Directory saved - changes become effective when TEL is installed."), std::string::npos);
}

}  // namespace
}  // namespace teledit::test
