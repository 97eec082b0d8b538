// What a retrace costs the window when nothing changed (the frame scanned out and compared),
// and when the frame changed (the picture drawn and compared with the one shown).
#include <benchmark/benchmark.h>

#include "frontends/vga_renderer.h"
#include "platform/pc/scan_out.h"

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
  platform::pc::DisplayedFrame shown, next;
  platform::pc::ScanOut(vga, 0, platform::pc::FrameColours::kLatched, shown);
  for (auto _ : state) {
    platform::pc::ScanOut(vga, 1, platform::pc::FrameColours::kLatched, next);
    benchmark::DoNotOptimize(next == shown);
  }
}
BENCHMARK(BM_UnchangedFrame);

void BM_ChangedInputsSamePicture(benchmark::State& state) {
  const platform::pc::Vga vga = FullScreen();
  Image shown, next;
  RenderFrame(platform::pc::ScanOut(vga, 0, platform::pc::FrameColours::kCurrent), shown);
  for (auto _ : state) {
    RenderFrame(platform::pc::ScanOut(vga, 8, platform::pc::FrameColours::kCurrent), next);
    benchmark::DoNotOptimize(next.rgb == shown.rgb);
  }
}
BENCHMARK(BM_ChangedInputsSamePicture);

}  // namespace
}  // namespace frontends::window
