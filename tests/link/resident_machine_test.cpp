// The resident host's machine has no keyboard: a DOS call that meets a failing drive there fails
// at once, without DOS's question, so that the host's other work never waits for an answer.
#include <gtest/gtest.h>

#include <string>

#include "pc/calls/dos_calls.h"
#include "resident_host/resident_machine.h"
#include "tests/support/test_folder.h"

namespace {

TEST(ResidentMachine, AFailingDriveFailsTheCallWithoutAsking) {
  test_support::TestFolder folder;
  pc::host::PlatformSettings settings;
  settings.printers[0] = folder.at("LPT1.PRN");
  pc::link::ResidentMachine host(settings);
  std::string said;
  host.set_output([&](int, std::string_view bytes) { said += bytes; });
  host.use_folder(folder.root());
  // A: has no folder: not ready.
  pc::DosResult r = pc::dos_open(host.machine(), "A:TEL.DAT", 0);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, 21);
  EXPECT_EQ(said, "");
}

}  // namespace
