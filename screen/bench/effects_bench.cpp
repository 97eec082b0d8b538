// Real time of the effects that take seconds of model time: a whole-palette fade of 64 steps
// of 35 ms, and a 21-frame slide of the display start.
#include <benchmark/benchmark.h>

#include "platform/testing/test_machine.h"
#include "screen/effects.h"
#include "screen/pictures/pictures.h"

namespace screen {
namespace {

void BM_FadeIn35(benchmark::State& bench) {
  platform::TestMachine t;
  for (auto _ : bench) FadeIn(35);
  bench.counters["model_s"] = static_cast<double>(t.clock.Now()) / platform::kNsPerSecond / bench.iterations();
}
BENCHMARK(BM_FadeIn35)->Unit(benchmark::kMillisecond);

void BM_ScrollPictureUp(benchmark::State& bench) {
  platform::TestMachine t;
  for (auto _ : bench) ScrollPictureUp();
  bench.counters["model_s"] = static_cast<double>(t.clock.Now()) / platform::kNsPerSecond / bench.iterations();
}
BENCHMARK(BM_ScrollPictureUp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace screen
