// How long the form library takes on the headless PC: draw_form of a full 25 x 80 menu screen of
// 41 items, and one key pass of edit_form, against a named reference run in the same process
// (copying a whole screen into display memory, the least any screen change can cost).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "pc/headless/headless_pc.h"
#include "screen/form.h"
#include "screen/video.h"

namespace {

using pc::headless::HeadlessPc;
using screen::FormItem;

constexpr const char* kReference = "reference/copy_screen";

int accept_all(int16_t*, uint8_t, const char**) { return 1; }

// A menu as the programs build them: a header, and twenty rows of a label and a field.
class MenuForm {
 public:
  MenuForm() {
    add(screen::kind::kHeader, 0, 0, nullptr, nullptr, 0x17);
    for (int row = 2; row < 22; ++row) {
      labels_.push_back("Setting number " + std::to_string(row - 1) + " ........");
      std::vector<char>& value = values_.emplace_back(21, ' ');
      value[20] = 0;
      auto at = [row](int column) { return static_cast<uint16_t>((row - 1) * 80 + column); };
      add(0x00, at(3), 30, labels_.back().c_str(), nullptr, 0x1F);
      add(0x05, at(40), 20, value.data(), value.data(), 0x70);
    }
  }
  const FormItem* first() const { return &items_.front(); }
  std::size_t size() const { return items_.size(); }

 private:
  void add(uint8_t kind, uint16_t position, uint16_t length, const char* text, char* result, uint8_t attribute) {
    items_.push_back({nullptr, kind, position, attribute, length, text, result});
    if (items_.size() > 1) items_[items_.size() - 2].next = &items_.back();
  }
  std::deque<FormItem> items_;
  std::deque<std::string> labels_;
  std::deque<std::vector<char>> values_;
};

void copy_screen(benchmark::State& state) {
  HeadlessPc pc;
  std::vector<uint8_t> image(4000, 0x07);
  for (auto _ : state) {
    pc.machine().mem().copy_in({0xB800, 0}, image.data(), image.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(copy_screen)->Name(kReference);

void draw_menu(benchmark::State& state, pc::Adapter adapter) {
  HeadlessPc pc({adapter, 3});
  screen::Screen s(pc.machine(), accept_all);
  MenuForm menu;
  for (auto _ : state) screen::draw_form(s, menu.first());
  state.counters["items"] = static_cast<double>(menu.size());
}
BENCHMARK_CAPTURE(draw_menu, enhanced, pc::Adapter::enhanced_colour)->Name("draw_form/menu");
BENCHMARK_CAPTURE(draw_menu, colour, pc::Adapter::colour)->Name("draw_form/menu, retrace waits");

// edit_form over `keys` key passes and Esc: typing and moving between fields.
void edit_menu(benchmark::State& state) {
  HeadlessPc pc;
  screen::Screen s(pc.machine(), accept_all);
  MenuForm menu;
  screen::draw_form(s, menu.first());
  const auto passes = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t i = 0; i < passes; ++i)
      pc.key(i % 8 == 7 ? pc::keys::kTab : pc::keys::from_char(static_cast<char>('a' + i % 26)));
    pc.key(pc::keys::kEsc);
    screen::set_cursor(s, 2, 40);
    state.ResumeTiming();
    benchmark::DoNotOptimize(screen::edit_form(s, menu.first()));
    if (pc.script_left() != 0) state.SkipWithError("edit_form left keys unread");
  }
}
BENCHMARK(edit_menu)->Name("edit_form/passes")->Arg(0)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return desk::bench::run_benchmarks(argc, argv, [](const desk::bench::RunSeconds& s) {
    desk::bench::print_against(s, kReference);
    auto setup = s.find("edit_form/passes/0"), passes = s.find("edit_form/passes/400"), ref = s.find(kReference);
    if (setup != s.end() && passes != s.end() && ref != s.end())
      std::printf("  %-40s %10.3f us  %8.2f x\n", "edit_form, one key pass",
                  (passes->second - setup->second) / 400 * 1e6, (passes->second - setup->second) / 400 / ref->second);
  });
}
