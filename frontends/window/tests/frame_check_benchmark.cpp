// What a retrace costs the window when nothing changed (the inputs read and compared), and
// when the inputs changed (the picture drawn and compared with the one shown).
#include <benchmark/benchmark.h>

#include "frontends/vga_renderer.h"
#include "frontends/window/screen_inputs.h"

namespace frontends::window {
namespace {

platform::pc::Vga FullScreen() {
  platform::pc::Vga vga;
  for (size_t i = 0; i < 80 * 25; ++i) {
    vga.memory[i * 2] = static_cast<uint8_t>('A' + i % 26);
    vga.memory[i * 2 + 1] = static_cast<uint8_t>(i % 127);
  }
  return vga;
}

void BM_UnchangedFrame(benchmark::State& state) {
  const platform::pc::Vga vga = FullScreen();
  ScreenInputs shown, next;
  ReadScreenInputs(vga, 0, shown);
  for (auto _ : state) {
    ReadScreenInputs(vga, 1, next);
    benchmark::DoNotOptimize(next == shown);
  }
}
BENCHMARK(BM_UnchangedFrame);

void BM_ChangedInputsSamePicture(benchmark::State& state) {
  const platform::pc::Vga vga = FullScreen();
  Image shown, next;
  RenderScreen(vga, 0, shown);
  for (auto _ : state) {
    RenderScreen(vga, 8, next);
    benchmark::DoNotOptimize(next.rgb == shown.rgb);
  }
}
BENCHMARK(BM_ChangedInputsSamePicture);

}  // namespace
}  // namespace frontends::window
