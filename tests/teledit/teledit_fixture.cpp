// The editor's test fixture.
#include "tests/teledit/teledit_fixture.h"

#include <algorithm>

#include "pc/dos/dos_memory.h"
#include "teledit/teledit.h"

namespace teledit::test {

std::string record_bytes(const std::string& name, const std::string& initials, int format, const std::string& number,
                         const std::string& extension, const std::string& comments) {
  RecordFields f;
  f.last_name = name;
  f.initials[0] = initials[0];
  f.initials[1] = initials[1];
  f.format = static_cast<uint8_t>(format);
  f.number = number;
  f.extension = extension;
  f.comments = comments;
  std::vector<uint8_t> body = body_bytes(f);
  std::string out(1, static_cast<char>(body.size() + 1));
  out.append(body.begin(), body.end());
  return out;
}

std::string record_of_length(int length, const std::string& name) {
  // Name, format 3 and no extension: 7 + NL + 5 bytes before the comments.
  // The shortest record a reader accepts has no name at all.
  const std::string used = length < 13 ? "" : name;
  int fixed = 7 + static_cast<int>(used.size()) + 5;
  int comments = length - fixed;
  std::string padding;
  if (comments > kCommentsMax) {
    padding.assign(static_cast<std::size_t>(comments - kCommentsMax), 'X');
    comments = kCommentsMax;
  }
  std::string r = record_bytes(used + padding, "  ", 3, "12345", "",
                               std::string(static_cast<std::size_t>(comments), 'c'));
  EXPECT_EQ(static_cast<int>(r.size()), length);
  return r;
}

TeleditTest::TeleditTest() : pc_(std::make_unique<HeadlessPc>()) {
  pc_->map_drive('C', dir_.string());
  pc_->redirect(2);
}

void TeleditTest::write_file(const std::string& name, const std::string& bytes) const { folder_.put(name, bytes); }

std::string TeleditTest::read_file(const std::string& name) const { return folder_.get(name); }

bool TeleditTest::exists(const std::string& name) const { return folder_.has(name); }

int TeleditTest::run(const std::string& tail) { return pc_->run(teledit_main, tail); }

int TeleditTest::run_tool(const pc::ProgramMain& main, const std::string& tail, std::string& out) {
  pc_->redirect(1);
  pc_->redirect(2);
  std::size_t before = pc_->stream(1).size(), errors_before = pc_->stream(2).size();
  int status = pc_->run(main, tail);
  out = pc_->stream(1).substr(before);
  tool_errors = pc_->stream(2).substr(errors_before);
  return status;
}

void TeleditTest::hook_file_calls(int fail_at, bool power_cut) {
  file_calls_ = 0;
  armed_ = false;
  pc::Machine& m = pc_->machine();
  pc::ArenaResult block = pc::arena_allocate(m, 1, 8);
  ASSERT_EQ(block.error, pc::ArenaError::none);
  pc::FarPtr previous = m.vector(0x21);
  m.set_vector(0x21, m.install_entry({block.value, 0}, [this, previous, fail_at, power_cut](pc::Machine& mm,
                                                                                            pc::Regs& r, pc::FarPtr) {
    static constexpr uint8_t kFileCalls[] = {0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x56};
    if (armed_ && std::find(std::begin(kFileCalls), std::end(kFileCalls), r.ah()) != std::end(kFileCalls) &&
        ++file_calls_ == fail_at) {
      if (power_cut) throw PowerCut{};
      r.set_carry(true);
      r.ax = 5;
      return;
    }
    mm.call_far(previous, r);
  }));
}

int TeleditTest::refusals() const {
  int n = 0;
  for (const pc::headless::Sound& s : pc_->sounds())
    if (s.kind == pc::headless::Sound::tone && s.hz == 800) ++n;
  return n;
}

void TeleditTest::snapshot(std::string& into) {
  pc_->action([this, &into] { into = pc_->screen_text(); });
}

}  // namespace teledit::test
