// The protocol's size rules: headers a peer may send, and each request's payload shape.
#include <gtest/gtest.h>

#include "pc/link/channel.h"
#include "pc/link/protocol.h"

namespace {

using namespace pc::link;

std::string header(uint32_t magic, uint16_t version, uint16_t type, uint32_t length) {
  Writer w;
  w.u32(magic).u16(version).u16(type).u32(length);
  return w.payload();
}

TEST(Protocol, HeaderChecks) {
  struct Case {
    std::string bytes;
    HeaderCheck expect;
  } cases[] = {
      {header(kMagic, kVersion, 1, 0), HeaderCheck::ok},
      {header(kMagic, kVersion, static_cast<uint16_t>(Type::print_calls_reply), kMaxPayload), HeaderCheck::ok},
      {header(kMagic ^ 1, kVersion, 1, 0), HeaderCheck::bad_magic},
      {header(kMagic, kVersion + 1, 1, 0), HeaderCheck::bad_version},
      {header(kMagic, kVersion, 0, 0), HeaderCheck::bad_type},
      {header(kMagic, kVersion, static_cast<uint16_t>(Type::print_calls_reply) + 1, 0), HeaderCheck::bad_type},
      {header(kMagic, kVersion, 1, kMaxPayload + 1), HeaderCheck::too_long},
      {header(kMagic, kVersion, 1, 0xFFFFFFFF), HeaderCheck::too_long},
  };
  for (const Case& c : cases) {
    Header h;
    EXPECT_EQ(check_header(reinterpret_cast<const uint8_t*>(c.bytes.data()), h), c.expect);
  }
}

TEST(Protocol, RequestsRoundTripAndWrongSizesAreRefused) {
  InterruptRequest in{0x11, {}, "EXTSTD"};
  in.regs.ax = 0x5458;
  in.regs.es = 0x1234;
  std::string msg = encode_interrupt(in);
  auto out = decode_interrupt(std::string_view(msg).substr(kHeaderBytes));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->vector, 0x11);
  EXPECT_EQ(out->regs.ax, 0x5458);
  EXPECT_EQ(out->regs.es, 0x1234);
  EXPECT_EQ(out->text, "EXTSTD");
  std::string payload = msg.substr(kHeaderBytes);
  EXPECT_FALSE(decode_interrupt(payload + "x")) << "trailing byte";
  EXPECT_FALSE(decode_interrupt(payload.substr(0, payload.size() - 1))) << "short text";
  EXPECT_FALSE(decode_interrupt(payload.substr(0, 10))) << "short registers";
  Writer long_text;
  long_text.u8(0x11).regs({}).u16(kMaxInterruptText + 1).bytes(std::string(kMaxInterruptText + 1, 'x'));
  EXPECT_FALSE(decode_interrupt(long_text.payload()));

  auto run = decode_run(encode_run("tel", " find SMITH", "/home/u/dir").substr(kHeaderBytes));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->name, "tel");
  EXPECT_EQ(run->tail, " find SMITH");
  EXPECT_EQ(run->folder, "/home/u/dir");
  auto cut = decode_run(encode_run("spl", std::string(kMaxTail + 1, 'x'), "").substr(kHeaderBytes));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->tail.size(), kMaxTail) << "a tail is cut to what DOS keeps";
  auto run_payload = [](std::string_view tail, std::string_view folder) {
    Writer w;
    w.u8(3).bytes("spl").u8(static_cast<uint8_t>(tail.size())).bytes(tail).bytes(folder);
    return w.payload();
  };
  struct Refused {
    std::string payload;
    const char* why;
  } refused[] = {
      {std::string("\0", 1), "no name"},
      {"\x05spl", "short name"},
      {"\x03spl", "no tail length"},
      {"\x03spl\x05 20", "short tail"},
      {run_payload(std::string(kMaxTail + 1, 'x'), ""), "tail too long"},
      {run_payload("", "relative/dir"), "relative folder"},
      {run_payload("", std::string("/a\0b", 4)), "NUL in folder"},
      {run_payload("", "/" + std::string(kMaxFolder, 'd')), "folder too long"},
  };
  for (const Refused& r : refused) EXPECT_FALSE(decode_run(r.payload)) << r.why;

  EXPECT_TRUE(decode_key(std::string("\x2D\x00\x0A", 3)));
  EXPECT_FALSE(decode_key("\x2D\x00"));
  EXPECT_FALSE(decode_key(std::string("\x2D\x00\x0A\x00", 4)));
  EXPECT_TRUE(decode_read_memory(encode_memory(Type::read_memory, 0x40, 0x0E, 2, {}).substr(kHeaderBytes)));
  EXPECT_FALSE(decode_read_memory("\x40\x00\x0E\x00"));
  EXPECT_FALSE(decode_print("\x01"));
}

TEST(Protocol, PrinterReportsRoundTripAndBrokenOnesAreRefused) {
  PrinterReport r;
  r.status = 0x38;
  r.setting = "|lp -d office";
  r.state = "out of paper";
  r.reason = "cannot write: No space left on device";
  r.last_error = r.reason;
  r.last_error_age_ms = 1234;
  r.jobs.push_back({7, static_cast<uint8_t>(JobState::printing), false, 4096, 2048, 12, 4321, ""});
  r.jobs.push_back({8, static_cast<uint8_t>(JobState::held), true, 100, 0, 3, 0, "the command exit status 1"});
  std::string m = encode_printer_report(r);
  std::string payload = m.substr(kHeaderBytes);
  auto back = decode_printer_report(payload);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->setting, r.setting);
  EXPECT_EQ(back->reason, r.reason);
  EXPECT_EQ(back->last_error_age_ms, 1234u);
  ASSERT_EQ(back->jobs.size(), 2u);
  EXPECT_EQ(back->jobs[0].sent, 2048u);
  EXPECT_EQ(back->jobs[0].pid, 4321u);
  EXPECT_FALSE(back->jobs[0].complete);
  EXPECT_EQ(back->jobs[1].reason, "the command exit status 1");
  EXPECT_FALSE(decode_printer_report(payload.substr(0, payload.size() - 1))) << "cut short";
  EXPECT_FALSE(decode_printer_report(payload + "x")) << "something after";
  EXPECT_FALSE(decode_printer_request("\x03")) << "LPT4";
  EXPECT_EQ(decode_printer_request("\x02"), 2);
}

TEST(Protocol, JobActionsRoundTripAndBrokenOnesAreRefused) {
  std::string payload = encode_job_action({JobAction::retry, 1, 42}).substr(kHeaderBytes);
  auto back = decode_job_action(payload);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->action, JobAction::retry);
  EXPECT_EQ(back->printer, 1);
  EXPECT_EQ(back->number, 42u);
  struct Case {
    const char* what;
    std::string payload;
  } broken[] = {
      {"no such action", std::string("\x03\x00\x01\x00\x00\x00", 6)},
      {"LPT4", std::string("\x01\x03\x01\x00\x00\x00", 6)},
      {"cut short", payload.substr(0, 5)},
      {"something after", payload + "x"},
  };
  for (const Case& c : broken) EXPECT_FALSE(decode_job_action(c.payload)) << c.what;
}

TEST(Protocol, AddressSpaceBounds) {
  EXPECT_TRUE(in_address_space(0xF000, 0xFFFF, 1));
  EXPECT_FALSE(in_address_space(0xF000, 0xFFFF, 2));
  EXPECT_FALSE(in_address_space(0xFFFF, 0x0010, 1));
  EXPECT_TRUE(in_address_space(0, 0, 0x10000));
}

TEST(Protocol, BufferTakesWholeMessagesAndRefusesBadHeaders) {
  MessageBuffer b;
  std::string two = encode_key({0x2D, 0, 0x0A}) + encode_header(Type::hello, 0);
  Message m;
  b.append(two.data(), 5);
  EXPECT_EQ(b.take(m), MessageBuffer::Take::need_more);
  b.append(two.data() + 5, two.size() - 5);
  ASSERT_EQ(b.take(m), MessageBuffer::Take::message);
  EXPECT_EQ(m.type, Type::key);
  EXPECT_EQ(m.payload.size(), 3u);
  ASSERT_EQ(b.take(m), MessageBuffer::Take::message);
  EXPECT_EQ(m.type, Type::hello);
  EXPECT_EQ(b.take(m), MessageBuffer::Take::need_more);
  std::string bad = header(kMagic, kVersion, 1, kMaxPayload + 1);
  b.append(bad.data(), bad.size());
  EXPECT_EQ(b.take(m), MessageBuffer::Take::malformed) << "refused from its header, before any payload";
}

}  // namespace
