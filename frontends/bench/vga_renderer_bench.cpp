// Time of drawing the model's screen into pixels: one whole frame of varied characters and colours.
#include <benchmark/benchmark.h>

#include "frontends/vga_renderer.h"
#include "platform/testing/test_machine.h"

namespace {

// One whole frame of a full screen of varied characters and colours into a reused image.
void BM_RenderScreen(benchmark::State& state) {
  platform::TestMachine t;
  for (int cell = 0; cell < 16384; ++cell) {
    t.pc.vga.memory[cell * 2] = static_cast<uint8_t>(cell * 7 + 3);
    t.pc.vga.memory[cell * 2 + 1] = static_cast<uint8_t>(cell * 13 + 1);
  }
  frontends::Image image;
  uint64_t frame = 0;
  for (auto _ : state) {
    frontends::RenderFrame(platform::pc::ScanOut(t.pc.vga, frame++, platform::pc::FrameColours::kCurrent), image);
    benchmark::DoNotOptimize(image.rgb.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderScreen);

}  // namespace
