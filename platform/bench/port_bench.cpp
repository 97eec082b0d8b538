// What a port access costs the model: a write (the CRTC index), a read of the DAC, and a
// wait for the vertical retrace that polls the input status register, as the screen's
// retrace waits do. Each is a safe point that looks for the next retrace.
#include <benchmark/benchmark.h>

#include "platform/common/ports.h"
#include "platform/testing/test_machine.h"

namespace platform {
namespace {

void BM_PortWrite(benchmark::State& state) {
  TestMachine t;
  for (auto _ : state) PortOut8(kCrtcIndexPort, kCrtcStartAddressLow);
}
BENCHMARK(BM_PortWrite);

void BM_PortRead(benchmark::State& state) {
  TestMachine t;
  for (auto _ : state) benchmark::DoNotOptimize(PortIn8(kDacDataPort));
}
BENCHMARK(BM_PortRead);

// One retrace wait: the bit polled until it is set, then until it is clear again.
void BM_RetraceWait(benchmark::State& state) {
  TestMachine t;
  int64_t reads = 0;
  for (auto _ : state) {
    for (; (PortIn8(kInputStatus1Port) & kStatusVerticalRetrace) == 0; ++reads) {
    }
    for (; (PortIn8(kInputStatus1Port) & kStatusVerticalRetrace) != 0; ++reads) {
    }
  }
  state.counters["reads"] = benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RetraceWait);

}  // namespace
}  // namespace platform
