// Time the viewer takes for one key on the headless PC, on a volume of 16 MB and, as the
// reference, on a volume of three topics of the same size: opening the last topic, PgDn, PgUp,
// Cursor Right and Cursor Left. Prints microseconds per key for both and their ratio (goal: under
// 1000 us each on the large volume, and a ratio near 1: the time does not grow with the volume).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pageman/pageman.h"
#include "pc/headless/headless_pc.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using pc::headless::HeadlessPc;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kTopicBytes = 57000;

// `topics` topics of about kTopicBytes each in one volume.
void write_document(const fs::path& folder, int topics) {
  std::string contents, lookup, volume;
  for (int t = 1; t <= topics; ++t) {
    auto position = static_cast<uint32_t>(volume.size());
    lookup += std::string(4, '\0') + 'A' + static_cast<char>(position >> 16) + static_cast<char>(position & 0xFF) +
              static_cast<char>(position >> 8 & 0xFF);
    std::string heading = "Topic " + std::to_string(t);
    contents += heading + " ........ " + std::to_string(t) + "\r\n";
    volume += heading + "~\r\n";
    for (int line = 1; volume.size() - position < kTopicBytes; ++line)
      volume += "Line " + std::to_string(line) + " of " + heading + ", with a few more words of text.\r\n";
  }
  volume += '\x1A';
  contents += '\x1A';
  std::ofstream(folder / "DOC.CON", std::ios::binary) << contents;
  std::ofstream(folder / "DOC.LUT", std::ios::binary) << lookup;
  std::ofstream(folder / "DOC.QTA", std::ios::binary) << volume;
}

struct Measure {
  std::map<std::string, std::vector<double>> us;  // by key
};

// Keys whose time is taken between the program's waits before and after them.
void timed(HeadlessPc& pc, Measure& m, const std::string& name, pc::KeyStroke k, Clock::time_point& start) {
  pc.action([&start] { start = Clock::now(); });
  pc.key(k);
  pc.action([&m, name, &start] {
    m.us[name].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  });
}

Measure run(int topics, std::uintmax_t& volume_size) {
  test_support::TestFolder temp("pageman-bench");
  const fs::path folder = temp.root();
  write_document(folder, topics);
  volume_size = fs::file_size(folder / "DOC.QTA");

  HeadlessPc pc;
  pc.map_drive('C', folder.string());
  Measure m;
  Clock::time_point start;
  namespace k = pc::keys;
  for (int i = 0; i < topics / 10 + 1; ++i) pc.key(k::kPgDn);
  for (int i = 0; i < 5; ++i) {
    timed(pc, m, "open the last topic", k::kEnter, start);
    pc.key(k::kEsc);
  }
  pc.keys({k::kUp, k::kEnter});  // the topic before the last one
  for (int i = 0; i < 50; ++i) timed(pc, m, "PgDn", k::kPgDn, start);
  for (int i = 0; i < 50; ++i) timed(pc, m, "PgUp", k::kPgUp, start);
  for (int i = 0; i < 10; ++i) {
    timed(pc, m, "Cursor Right (next topic)", k::kRight, start);
    timed(pc, m, "Cursor Left (previous topic)", k::kLeft, start);
  }
  pc.keys({k::kEsc, k::kEsc});
  pc.run(pageman::pageman_main, " DOC");
  return m;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::uintmax_t small_size = 0, large_size = 0;
  // Rounds alternate between the two volumes, so that neither gains from running later.
  Measure small, large;
  for (int round = 0; round < 3; ++round) {
    for (auto& [key, us] : run(3, small_size).us) small.us[key].insert(small.us[key].end(), us.begin(), us.end());
    for (auto& [key, us] : run(static_cast<int>(16'700'000 / kTopicBytes), large_size).us)
      large.us[key].insert(large.us[key].end(), us.begin(), us.end());
  }
  std::printf("microseconds per key (median), headless PC\n");
  std::printf("%-30s %14s %14s %8s\n", "key", "reference", "16 MB volume", "ratio");
  std::printf("%-30s %11.1f KB %11.1f MB\n", "volume size", small_size / 1024.0, large_size / 1048576.0);
  for (const char* key :
       {"open the last topic", "PgDn", "PgUp", "Cursor Right (next topic)", "Cursor Left (previous topic)"}) {
    double a = median(small.us[key]), b = median(large.us[key]);
    std::printf("%-30s %14.1f %14.1f %7.2fx%s\n", key, a, b, b / a, b < 1000 ? "" : "   over the 1000 us goal");
  }
  return 0;
}
