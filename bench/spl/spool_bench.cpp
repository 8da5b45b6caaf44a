// How fast the print buffer is on the headless PC: characters stored per second through
// interrupt 17h function 00h, and one timer tick with the ring idle, full with a busy printer,
// and full with a printer taking 64 characters a tick. Each is set against a reference run in
// the same process: the same call with only the BIOS behind the vector.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/support/ratio_reporter.h"
#include "pc/headless/headless_pc.h"
#include "spl/resident.h"
#include "spl/spl.h"
#include "spl/spool_block.h"

namespace {

using pc::headless::HeadlessPc;
using pc::headless::VirtualPrinter;

constexpr const char* kBiosPrint = "reference/bios_print";
constexpr const char* kBiosTick = "reference/bios_tick";

// A headless PC with a 62 KB copy installed for printer 1.
struct Installed {
  Installed() {
    pc.redirect(1);
    pc.run(spl::spl_main, " 62");
  }
  spl::Spool copy() { return {pc.machine().mem(), pc.machine().mem().read16(pc::bios_data(pc::bda::kExtendedSeg))}; }
  HeadlessPc pc;
};

void print_call(pc::Machine& m) {
  pc::Regs r;
  r.ax = 'x';
  r.dx = 0;
  m.int86(0x17, r);
  benchmark::DoNotOptimize(r.ax);
}

void bios_print(benchmark::State& state) {
  HeadlessPc pc;
  int64_t n = 0;
  for (auto _ : state) {
    print_call(pc.machine());
    if (++n % 60000 == 0) pc.printer(0).output.clear();
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(bios_print)->Name(kBiosPrint);

// Storing only: the clock stands still, so nothing is fed; a clear now and then keeps room.
void store_char(benchmark::State& state) {
  Installed t;
  pc::Machine& m = t.pc.machine();
  int64_t n = 0;
  for (auto _ : state) {
    print_call(m);
    if (++n % 60000 == 0) {
      pc::Regs r;
      r.set_ah(spl::fn::kClear);
      m.int86(0x17, r);
    }
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(store_char)->Name("spl/store_char");

void bios_tick(benchmark::State& state) {
  HeadlessPc pc;
  for (auto _ : state) pc.ticks(1);
}
BENCHMARK(bios_tick)->Name(kBiosTick);

void tick_idle(benchmark::State& state) {
  Installed t;
  for (auto _ : state) t.pc.ticks(1);
}
BENCHMARK(tick_idle)->Name("spl/tick_idle");

// A full ring: the printer either stays busy (the pass gives up after its polls) or takes 64
// characters, after which the ring is made full again. Ticks come from the clock, so that the
// printer counts its characters per tick.
void tick_full(benchmark::State& state, int per_tick) {
  Installed t;
  spl::Spool s = t.copy();
  VirtualPrinter& printer = t.pc.printer(0);
  printer.per_tick = per_tick;
  uint16_t size = s.get(spl::block::kBufferSize);
  for (uint16_t i = 0; i < size; ++i) s.set_ring(i, 'f');
  auto fill = [&] {
    s.set(spl::block::kOutPos, s.get(spl::block::kInPos));
    s.set(spl::block::kSpoolState, 2);
  };
  fill();
  for (auto _ : state) {
    t.pc.ticks(1);
    fill();
    if (printer.output.size() > 60000) printer.output.clear();
  }
  if (per_tick > 0 && printer.output.size() % 64 != 0) state.SkipWithError("the printer did not take 64 a tick");
}
BENCHMARK_CAPTURE(tick_full, busy, 0)->Name("spl/tick_full_busy_printer");
BENCHMARK_CAPTURE(tick_full, feeding, 64)->Name("spl/tick_full_64_per_tick");

}  // namespace

int main(int argc, char** argv) {
  return desk::bench::run_benchmarks(argc, argv, [](const desk::bench::RunSeconds& s) {
    struct Against {
      const char* run;
      const char* reference;
    };
    std::printf("\n");
    for (Against a :
         {Against{"spl/store_char", kBiosPrint}, Against{"spl/tick_idle", kBiosTick},
          Against{"spl/tick_full_busy_printer", kBiosTick}, Against{"spl/tick_full_64_per_tick", kBiosTick}}) {
      auto run = s.find(a.run), reference = s.find(a.reference);
      if (run == s.end() || reference == s.end()) continue;
      std::printf("  %-28s %10.3f us  %7.1f x %s\n", a.run, run->second * 1e6, run->second / reference->second,
                  a.reference);
    }
    auto store = s.find("spl/store_char");
    if (store != s.end()) std::printf("  characters stored per second: %.0f\n", 1.0 / store->second);
  });
}
