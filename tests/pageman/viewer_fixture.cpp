// The viewer's test fixture.
#include "viewer_fixture.h"

#include "pageman/document.h"
#include "pageman/pageman.h"
#include "pc/machine/address_map.h"

namespace pageman::test {

namespace fs = std::filesystem;

// Builds documents in memory, writes them to the test folder and runs the viewer, or single
// routines of it, on a headless PC. make_document() lays out the topics and records where each
// heading starts, and write_document() turns the result into files. run() plays the queued script
// against the whole program, while run_routines() does just enough of the start-up to give its
// body a working Viewer. Both make a default PC if the test has made none.
std::string lookup_entry_bytes(char volume, uint32_t position) {
  std::string e(4, '\0');
  e += volume;
  e += static_cast<char>(position >> 16 & 0xFF);
  e += static_cast<char>(position & 0xFF);
  e += static_cast<char>(position >> 8 & 0xFF);
  return e;
}

std::vector<std::string> numbered_lines(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + " line " + std::to_string(i));
  return lines;
}

std::vector<TopicText> numbered_topics(int n, int lines) {
  std::vector<TopicText> topics;
  for (int i = 1; i <= n; ++i) {
    std::string heading = "Topic " + std::to_string(i);
    topics.push_back({heading, numbered_lines(heading, lines)});
  }
  return topics;
}

DocumentFiles make_document(const std::vector<TopicText>& topics) {
  DocumentFiles doc;
  int page = 1;
  for (const TopicText& t : topics) {
    std::size_t volume = static_cast<std::size_t>(t.volume - 'A');
    // A skipped letter leaves an empty volume, which still gets its end mark below. The letter
    // must not be below 'A', or the index would wrap.
    if (doc.volumes.size() <= volume) doc.volumes.resize(volume + 1);
    std::string& text = doc.volumes[volume];
    // The position is taken before the heading is appended, so it is that of the heading's first
    // byte.
    doc.positions.push_back(static_cast<uint32_t>(text.size()));
    doc.lookup += lookup_entry_bytes(t.volume, static_cast<uint32_t>(text.size()));
    text += t.heading + "~\r\n";
    for (const std::string& line : t.lines) text += line + "\r\n";
    // The remainder keeps the count between 1 and 40 for a heading of any length: "Topic 1" gets
    // 33 dots.
    doc.contents += t.heading + " " + std::string(40 - t.heading.size() % 40, '.') + " " + std::to_string(page++) +
                    "\r\n";
  }
  doc.contents += '\x1A';
  for (std::string& v : doc.volumes) v += '\x1A';
  return doc;
}

HeadlessPc& ViewerTest::make_pc(const pc::MachineConfig& config) {
  // Replacing the PC drops the old one with its screen and unplayed script, so keys and checks
  // must be queued after this call.
  pc_ = std::make_unique<HeadlessPc>(config);
  pc_->map_drive('C', folder_.root());
  return *pc_;
}

void ViewerTest::write_file(const std::string& name, const std::string& bytes) { folder_.put(name, bytes); }

void ViewerTest::remove_file(const std::string& name) { fs::remove(folder_.at(name)); }

void ViewerTest::write_document(const DocumentFiles& doc, const std::string& name) {
  write_file(name + ".CON", doc.contents);
  write_file(name + ".LUT", doc.lookup);
  for (std::size_t i = 0; i < doc.volumes.size(); ++i)
    write_file(name + ".QT" + static_cast<char>('A' + i), doc.volumes[i]);
}

std::string ViewerTest::read_file(const std::string& name) const { return folder_.get(name); }

int ViewerTest::run(const std::string& tail) {
  if (!pc_) make_pc();
  int code = pc_->run(pageman_main, tail);
  // A check queued with then() that never ran would otherwise pass unnoticed.
  EXPECT_EQ(pc_->script_left(), 0u) << "the viewer ended before the script did";
  return code;
}

void ViewerTest::run_routines(const std::function<void(Viewer&)>& body) {
  if (!pc_) make_pc();
  pc_->run(
      [&](pc::Machine& m) {
        Viewer v(m);
        // The descriptors must exist before the opens below, and the buffers before the reads that
        // fill them.
        make_descriptors(v, "DOC");
        v.doc.lookup_table = m.near_alloc(kLookupTableSize);
        v.doc.contents_buffer = m.near_alloc(kContentsSize);
        v.text.chunk = m.near_alloc(kChunkSize);
        // A file the test did not write is passed over without a prompt, so a test needs only the
        // files it uses.
        if (open_descriptor(v, v.doc.contents_fcb)) read_contents(v);
        if (open_descriptor(v, v.doc.lookup_fcb)) read_lookup_table(v);
        if (open_descriptor(v, v.doc.volume_fcb)) v.text.volume_letter = 'A';
        body(v);
        return 0;
      },
      " DOC");
}

namespace {
constexpr uint8_t kSentinel = 0x01;
uint16_t display_seg(HeadlessPc& pc) {
  // The active video mode decides where the marks go: mode 7 has its own display segment.
  return pc.machine().mem().read8(pc::bios_data(pc::bda::kVideoMode)) == 7 ? pc::kMonoVideoSeg : pc::kColourVideoSeg;
}
}  // namespace

void ViewerTest::mark_cell(int row, int column) {
  // A cell is two bytes with the character first, so row 10, column 12 of an 80-column screen is
  // at offset 1624. The attribute is left alone.
  auto off = static_cast<uint16_t>(2 * (row * pc_->columns() + column));
  pc_->machine().mem().write8({display_seg(*pc_), off}, kSentinel);
}

// Only the character is compared, so text that draws 0x01 in this cell would look like an
// untouched mark.
bool ViewerTest::cell_marked(int row, int column) const { return pc_->char_at(row, column) == kSentinel; }

namespace key {
pc::KeyStroke f(int n) { return pc::keys::function_key(n); }
pc::KeyStroke digit(char c) { return pc::keys::from_char(c); }
}  // namespace key

}  // namespace pageman::test
