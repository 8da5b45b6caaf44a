// The fixture of the resident host's tests: throwaway programs (one that stays resident, one
// that frees what stayed, ...), a runtime folder of the test's own, and the hosts it started,
// stopped by their pids.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "pc/calls/dos_calls.h"
#include "pc/dos/dos_memory.h"
#include "pc/dos/dos_process.h"
#include "resident_host/host_start.h"
#include "pc/link/runtime_folder.h"
#include "pc/link/unix_socket.h"
#include "tests/support/test_folder.h"

namespace desk_link_test {

namespace fs = std::filesystem;
using namespace pc::link;
using namespace std::chrono_literals;

// Stays resident with a small block.
inline int stay_main(pc::Machine& m) { pc::keep_process(m, 0x40, 0); }
// Frees whatever stayed resident, then ends.
inline int leave_main(pc::Machine& m) {
  for (uint16_t seg = pc::kArenaStartSeg;;) {
    uint16_t owner = m.mem().read16({seg, pc::mcb::kOwner});
    uint8_t sig = m.mem().read8({seg, pc::mcb::kSignature});
    if (owner && owner != m.process().psp) pc::arena_free_owned(m, owner);
    if (sig == pc::mcb::kLast) break;
    seg = static_cast<uint16_t>(seg + 1 + m.mem().read16({seg, pc::mcb::kSize}));
  }
  return 3;
}
// Stays resident answering the suite's presence query for the name "TEL" at DS:DI.
inline int named_main(pc::Machine& m) {
  pc::FarPtr before = m.vector(0x11);
  pc::FarPtr entry{m.process().psp, 0x200};
  m.install_entry(entry, [before](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
    char name[4] = {};
    mm.mem().copy_out(name, {r.ds, r.di}, sizeof name);
    if (r.ax == 0x5458 && r.cx == 0x01 && std::string_view(name, 4) == std::string_view("TEL", 4)) {
      r.cx = 0x5458;
      return;
    }
    mm.call_far(before, r);
  });
  pc::dos_set_vector(m, 0x11, entry);
  pc::keep_process(m, 0x40, 0);
}
// Prints NOTE.TXT of the current directory.
inline int note_main(pc::Machine& m) {
  pc::DosResult f = pc::dos_open(m, "NOTE.TXT", 0);
  if (!f.ok) return 2;
  char text[64] = {};
  pc::DosResult n = pc::dos_read(m, f.value, text, sizeof text - 1);
  pc::dos_close(m, f.value);
  pc::dos_write(m, 1, text, n.ok ? n.value : 0);
  return 0;
}
inline int hello_main(pc::Machine& m) {
  pc::dos_print_string(m, "hello\r\n$");
  return 0;
}

// Stays resident as a print buffer of 5 characters for printer 0: stores each call's byte at
// kPrinted (its count at kPrintedCount) and answers 10h, as a print buffer's store does.
inline constexpr pc::FarPtr kPrintedCount{0x9000, 0x0000}, kPrinted{0x9000, 0x0002};
inline constexpr pc::FarPtr kInstalled{0x9000, 0xFFF0};  // 1 once the buffer is there
inline constexpr uint16_t kRing = 5;
inline int buffer_main(pc::Machine& m) {
  m.mem().write8(kInstalled, 1);
  pc::FarPtr entry{m.process().psp, 0x200};
  m.install_entry(entry, [](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
    if (r.ah() != 0x00 || r.dx != 0) return r.set_ah(0x90);
    uint16_t n = mm.mem().read16(kPrintedCount);
    mm.mem().write8(kPrinted.plus(n), r.al());
    mm.mem().write16(kPrintedCount, static_cast<uint16_t>(n + 1));
    r.set_ah(0x10);
  });
  pc::dos_set_vector(m, 0x17, entry);
  pc::keep_process(m, 0x40, 0);
}
// Its room: what is left of the 5 (nothing is ever printed from it).
inline uint32_t buffer_room(pc::Machine& m, uint16_t printer) {
  uint16_t n = m.mem().read16(kPrintedCount);
  return m.mem().read8(kInstalled) && printer == 0 && n < kRing ? kRing - n : 0;
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

inline bool eventually(const std::function<bool()>& test, std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!test()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class ResidentHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_ + "/run";
    setenv("DESK_RUNTIME_DIR", folder_.c_str(), 1);  // the hosts keep their jobs there too
    settings_.printers[0] = dir_ + "/lpt1.txt";
    programs_ = {{"stay", stay_main},   {"leave", leave_main}, {"hello", hello_main},
                 {"named", named_main}, {"note", note_main},   {"buffer", buffer_main}};
  }
  void TearDown() override {
    for (pid_t pid : hosts_)
      if (alive(pid)) kill(pid, SIGTERM);
    unsetenv("DESK_RUNTIME_DIR");
  }
  std::unique_ptr<LinkClient> start() {
    std::string error;
    auto c = connect_or_start(folder_, programs_, settings_, error, buffer_room);
    EXPECT_TRUE(c) << error;
    if (c) hosts_.push_back(c->host_pid());
    return c;
  }
  // A host that writes its debug log to `log`.
  std::unique_ptr<LinkClient> start_logging(const std::string& log) {
    setenv("DESK_LOG", log.c_str(), 1);
    auto c = start();
    unsetenv("DESK_LOG");
    return c;
  }
  // A host with something resident in it, and the client that started it.
  std::unique_ptr<LinkClient> start_resident() {
    auto c = start();
    if (c) {
      EXPECT_EQ(run(*c, "stay"), 0);
    }
    return c;
  }
  int run(LinkClient& c, const char* name, std::string* out = nullptr, const std::string& folder = "") {
    int code = -1;
    EXPECT_TRUE(c.run(
        name, "", folder,
        [&](int, std::string_view b) {
          if (out) *out += b;
        },
        code));
    return code;
  }
  // A raw connection to the host, for sending what no client would.
  int raw() {
    int fd = -1;
    EXPECT_EQ(connect_socket(socket_path(folder_), fd), ConnectResult::connected);
    return fd;
  }
  // True when the host closes `fd` without answering.
  static bool closed_by_host(int fd) {
    char b;
    bool closed = read(fd, &b, 1) == 0;
    close(fd);
    return closed;
  }

  test_support::TestFolder temp_{"desk-host"};
  const std::string dir_ = temp_.root();
  std::string folder_;
  pc::host::PlatformSettings settings_;
  Programs programs_;
  std::vector<pid_t> hosts_;
};

}  // namespace desk_link_test
