// The installer: reads the command line, shows the title box, and installs a new resident copy
// for one printer, or shows the status of, resizes (DOS 1) or removes the copy installed for it.
// It works on its own copy's image behind its prefix and, when it finds one, on an installed
// copy's SpoolBlock and code area; between runs only those and the chain in the BIOS data area
// remain. It prints only from its own memory (the transient texts lie where a new copy's ring
// goes) and leaves its data segment's transfer area alone: that is where its image lies.
#include <cstring>
#include <stdexcept>

#include "pc/machine/address_map.h"
#include "pc/calls/dos_areas.h"
#include "pc/calls/program_prefix.h"
#include "spl/command_line.h"
#include "spl/resident.h"
#include "spl/spl.h"
#include "spl/spool_image.h"
#include "spl/texts.h"

namespace spl {

namespace {

using pc::FarPtr;
using pc::Machine;
using pc::Regs;

constexpr uint8_t kIntEnd = 0x20, kIntKeep = 0x27;
constexpr uint32_t kLargestKb = 62;
// Paragraphs the memory check wants besides the ring: the resident part and the transient one.
constexpr uint32_t kCheckParagraphs = 264;
constexpr uint8_t kFasterModels = 0xFC;  // model bytes up to this one poll the printer longer
constexpr uint16_t kFasterPolls = 33;
constexpr FarPtr kChainAnchor = pc::bios_data(pc::bda::kExtendedSeg);

class Installer {
 public:
  explicit Installer(Machine& m) : m_(m), mem_(m.mem()), psp_(m.process().psp), own_(load_image(m, psp_)) {}

  [[noreturn]] void run() {
    top_ = mem_.read16({psp_, pc::prefix::kMemoryTop});
    dos_major_ = dos_version_major();
    own_.set(block::kDosMajor, dos_major_);
    mem_.write8({psp_, pc::prefix::kEnd + 1}, kIntKeep);

    cmd_ = read_command_line(mem_, psp_);
    if (cmd_.help) {
      say(texts::kHelp);
      end_normally();
    }
    uint8_t flags = 7;
    if (cmd_.size_given) flags &= ~1;
    own_.set(block::kInstallFlags, flags);
    if (cmd_.size_kb > kLargestKb) {
      say(texts::kSizeTooBig);
      end_normally();
    }
    if (uint32_t{top_} - psp_ <= kCheckParagraphs + 64 * cmd_.size_kb) {
      say(texts::kNoMemory);
      end_normally();
    }
    own_.set(block::kBufferSize, static_cast<uint16_t>(cmd_.size_kb * 1024));

    say(texts::kTitleBox);
    uint16_t port = cmd_.printer >= 1 && cmd_.printer <= 3 ? printer_port(cmd_.printer - 1) : 0;
    if (!port) {
      say(texts::kBadPrinter);
      end_normally();
    }
    own_.set(block::kPortAddress, port);
    own_.set(block::kPrinterIndex, static_cast<uint16_t>(cmd_.printer - 1));

    uint16_t found = 0;
    if (find_copy(found)) existing_copy(Spool(mem_, found));
    new_copy();
  }

 private:
  // --- DOS ------------------------------------------------------------------------------
  Regs dos(uint8_t function, Regs r = {}) {
    r.set_ah(function);
    m_.int86(0x21, r);
    return r;
  }
  uint8_t dos_version_major() { return dos(0x30).al(); }
  void print(FarPtr text) {
    Regs r;
    r.ds = text.seg;
    r.dx = text.off;
    dos(0x09, r);
  }
  // A transient text: put where the new copy's ring goes, then printed from there.
  void say(const char* text) {
    FarPtr at = own_.at(block::kRing);
    mem_.copy_in(at, text, std::strlen(text));
    print(at);
  }
  [[noreturn]] void end_normally() {
    if (dos_major_ >= 2) {
      Regs r;
      r.set_al(0);
      dos(0x4C, r);
    } else {
      mem_.write8({psp_, pc::prefix::kEnd + 1}, kIntEnd);
      pc::return_to_prefix(m_, psp_, {});
    }
    throw std::logic_error("DOS did not end the program");
  }
  // Offset 0 of the prefix holds interrupt 27h, which keeps `bytes` from the prefix on.
  [[noreturn]] void stay_resident(uint16_t psp, uint16_t bytes) {
    Regs r;
    r.dx = bytes;
    pc::return_to_prefix(m_, psp, r);
  }

  uint16_t printer_port(uint32_t index) {
    return mem_.read16(pc::bios_data(static_cast<uint16_t>(pc::bda::kPrinterPorts + 2 * index)));
  }

  // --- the chain of copies --------------------------------------------------------------
  // A candidate counts only below our own data and with our handler's first word.
  bool find_copy(uint16_t& found) {
    uint16_t own_word = mem_.read16(own_.code_at(code::kPrinterEntry));
    for (uint16_t d = mem_.read16(kChainAnchor); d != 0;) {
      if (d >= own_.data_seg()) return false;
      Spool copy(mem_, d);
      if (mem_.read16(copy.code_at(code::kPrinterEntry)) != own_word) return false;
      if (copy.get(block::kPrinterIndex) == own_.get(block::kPrinterIndex)) {
        found = d;
        return true;
      }
      d = copy.get(block::kNextCopy);
    }
    return false;
  }
  void append_to_chain() {
    FarPtr link = kChainAnchor;
    while (uint16_t d = mem_.read16(link)) link = Spool(mem_, d).at(block::kNextCopy.offset);
    mem_.write16(link, own_.data_seg());
  }
  // The link that leads to the chain's last copy becomes 0.
  void unlink_last() {
    FarPtr link = kChainAnchor;
    while (uint16_t d = mem_.read16(link)) {
      Spool copy(mem_, d);
      if (copy.get(block::kNextCopy) == 0) {
        mem_.write16(link, 0);
        return;
      }
      link = copy.at(block::kNextCopy.offset);
    }
  }

  // --- an installed copy ----------------------------------------------------------------
  [[noreturn]] void existing_copy(Spool copy) {
    if (dos_major_ < 2) {
      if (copy.get(block::kEndParagraph) != psp_) {  // something was loaded after the copy
        show_status(copy);
        end_normally();
      }
      mem_.write16({m_.vector(kIntKeep).seg, pc::kDos1FreeStart.off}, copy.psp());  // DOS's own segment
      if (cmd_.size_kb == 0) {
        remove(copy);
        end_normally();  // interrupt 20h: the copy's memory and ours are free
      }
      resize(copy);
    }
    if (cmd_.size_kb != 0) {
      show_status(copy);
      end_normally();
    }
    // A copy that stayed resident under DOS 2 or later ends where its memory-top word says;
    // our environment block is the first thing loaded after it unless something else is.
    uint16_t env = mem_.read16({psp_, pc::prefix::kEnvironment});
    if (static_cast<uint16_t>(env - 1) > mem_.read16({copy.psp(), pc::prefix::kMemoryTop})) {
      say(texts::kSomethingAfter);
      show_status(copy);
      end_normally();
    }
    for (uint16_t segment : {env, psp_}) {
      Regs r;
      r.es = segment;
      dos(0x49, r);
    }
    Regs r;
    r.bx = copy.psp();
    dos(0x50, r);
    remove(copy);
    end_normally();  // DOS ends the copy's process, frees its memory and returns to its parent
  }

  void show_status(Spool copy) {
    set_status_field(copy, 3, static_cast<uint16_t>(copy.get(block::kPrinterIndex) + 1));
    print(status_text(copy));
    print(own_.at(block::kMessage));
  }

  void remove(Spool copy) {
    say(texts::kRemoved);
    bool enabled = m_.interrupts_enabled();
    m_.cli();
    m_.set_vector(0x08, copy.saved_vector(code::kSavedTimer));
    m_.set_vector(0x09, copy.saved_vector(code::kSavedKeyboard));
    m_.set_vector(0x17, copy.saved_vector(code::kSavedPrinter));
    if (enabled) m_.sti();
    unlink_last();  // only the copy installed last gets here
  }

  // DOS 1, with nothing loaded after the copy: a new size (or only a reset), kept by the
  // copy's own prefix, which still holds interrupt 27h.
  [[noreturn]] void resize(Spool copy) {
    if (!(own_.get(block::kInstallFlags) & 1)) copy.set(block::kBufferSize, static_cast<uint16_t>(cmd_.size_kb * 1024));
    for (Word pos : {block::kOutPos, block::kInPos, block::kDocMark, block::kPageMark}) copy.set(pos, 0);
    for (Byte on : {block::kDocMarkValid, block::kPageMarkValid, block::kBufferingOn}) copy.set(on, 1);
    copy.set(block::kSpoolState, 0);
    copy.set(block::kPauseState, 0);
    uint16_t bytes = size_and_status(copy);
    print(status_text(copy));
    stay_resident(copy.psp(), bytes);
  }

  // --- a new copy -----------------------------------------------------------------------
  [[noreturn]] void new_copy() {
    if (cmd_.size_kb == 0) {
      say(texts::kRemoved);
      end_normally();
    }
    append_to_chain();
    mem_.write_far(own_.code_at(code::kSavedPrinter), m_.vector(0x17));
    mem_.write_far(own_.code_at(code::kSavedTimer), m_.vector(0x08));
    mem_.write_far(own_.code_at(code::kSavedKeyboard), m_.vector(0x09));
    if (mem_.read8({pc::kBiosRomSeg, pc::kModelByteOffset}) <= kFasterModels)
      own_.set(block::kPollsPerChar, kFasterPolls);
    set_vector(0x08, own_.code_at(code::kTimerEntry));
    set_vector(0x09, own_.code_at(code::kKeyboardEntry));
    set_vector(0x17, own_.code_at(code::kPrinterEntry));
    uint16_t bytes = size_and_status(own_);
    print(status_text(own_));
    stay_resident(psp_, bytes);
  }

  void set_vector(uint8_t n, FarPtr p) {
    Regs r;
    r.set_al(n);
    r.ds = p.seg;
    r.dx = p.off;
    dos(0x25, r);
  }

  // The copy's resident size in bytes from its prefix, its end paragraph and status fields.
  uint16_t size_and_status(Spool& copy) {
    uint16_t size = copy.get(block::kBufferSize);
    auto bytes = static_cast<uint16_t>(size + kResidentBytesBesideRing);
    auto end = static_cast<uint16_t>(copy.psp() + bytes / 16);
    copy.set(block::kEndParagraph, end);
    set_status_field(copy, 1, static_cast<uint16_t>(size / 1024));
    set_status_field(copy, 2, static_cast<uint16_t>(top_ > end ? (top_ - end) / 64 : 0));
    set_status_field(copy, 3, static_cast<uint16_t>(copy.get(block::kPrinterIndex) + 1));
    return bytes;
  }

  Machine& m_;
  pc::Memory& mem_;
  uint16_t psp_;
  Spool own_;
  uint16_t top_ = 0;
  uint8_t dos_major_ = 0;
  CommandLine cmd_;
};

}  // namespace

int spl_main(Machine& m) { Installer(m).run(); }

}  // namespace spl
