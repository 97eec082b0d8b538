// Bytes and time of the terminal output: a whole redraw of the main menu picture, a frame
// with cells changed on one or four rows, a second of a static screen with a blinking cell and the cursor,
// and the picture's slide into view.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "frontends/terminal/cell_frame.h"
#include "frontends/terminal/frame_encoder.h"
#include "frontends/terminal/terminal_frontend.h"
#include "platform/bios/bios.h"
#include "platform/testing/test_machine.h"
#include "screen/pictures/pictures.h"

namespace frontends::terminal {
namespace {

using platform::pc::ScanOut;
constexpr auto kLatched = platform::pc::FrameColours::kLatched;

void LoadMainMenu(platform::pc::Vga& vga) { std::memcpy(vga.memory.data(), screen::MainMenuPicture().Cells(), 16000); }

void BM_FullRedraw(benchmark::State& state) {
  const auto depth = static_cast<ColourDepth>(state.range(0));
  platform::pc::Vga vga;
  LoadMainMenu(vga);
  const CellFrame frame = CaptureFrame(ScanOut(vga, 0, kLatched));
  std::string out;
  for (auto _ : state) {
    TerminalPicture shown;
    shown.depth = depth;
    out.clear();
    EncodeFrame(shown, frame, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FullRedraw)
    ->Arg(static_cast<int>(ColourDepth::kTrueColour))
    ->Arg(static_cast<int>(ColourDepth::k256))
    ->Arg(static_cast<int>(ColourDepth::k16));

// One cell changed on each of `rows` rows (4: as the meters change the main menu), in the
// terminal's colour depth.
void BM_CaptureAndEncodeChangedRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  platform::pc::Vga vga;
  LoadMainMenu(vga);
  TerminalPicture shown;
  shown.depth = static_cast<ColourDepth>(state.range(1));
  std::string out;
  EncodeFrame(shown, CaptureFrame(ScanOut(vga, 0, kLatched)), out);
  uint8_t code = 0;
  for (auto _ : state) {
    ++code;
    for (int row = 0; row < rows; ++row) vga.memory[(10 + row) * 160 + 40 * 2] = code;
    out.clear();
    EncodeFrame(shown, CaptureFrame(ScanOut(vga, 0, kLatched)), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_CaptureAndEncodeChangedRows)
    ->ArgsProduct({{1, 4}, {static_cast<int>(ColourDepth::kTrueColour), static_cast<int>(ColourDepth::k256)}});

// A machine whose frames go to /dev/null through the front-end, counting the bytes.
struct CountingRun {
  platform::TestMachine t;
  int null_fd = open("/dev/null", O_WRONLY);
  TerminalFrontend frontend{t.pc, ColourDepth::kTrueColour, -1, null_fd};
  ~CountingRun() { close(null_fd); }
};

void BM_StaticScreenWithBlinkAndCursorPerSecond(benchmark::State& state) {
  double bytes_per_second = 0;
  for (auto _ : state) {
    CountingRun run;
    LoadMainMenu(run.t.pc.vga);
    run.t.pc.vga.memory[20 * 160 + 10 * 2] = 'B';
    run.t.pc.vga.memory[20 * 160 + 10 * 2 + 1] = 0x8F;  // blinking white
    platform::bios::SetCursorShape(0x0506);
    platform::bios::SetCursorPosition(0, 10, 30);
    run.t.pc.IdleFor(platform::kNsPerSecond);  // the first whole redraw
    const uint64_t before = run.frontend.bytes_written();
    run.t.pc.IdleFor(10 * platform::kNsPerSecond);
    bytes_per_second = static_cast<double>(run.frontend.bytes_written() - before) / 10;
  }
  state.counters["bytes_per_s"] = bytes_per_second;
}
BENCHMARK(BM_StaticScreenWithBlinkAndCursorPerSecond)->Unit(benchmark::kMillisecond);

void BM_SlideMainMenuIntoView(benchmark::State& state) {
  double bytes = 0;
  for (auto _ : state) {
    CountingRun run;
    screen::SetScrollLine(400);
    screen::ShowPicture(screen::MainMenuPicture(), 1, 1);
    run.t.pc.IdleFor(20 * platform::kNsPerMs);
    const uint64_t before = run.frontend.bytes_written();
    screen::ScrollPictureUp();
    bytes = static_cast<double>(run.frontend.bytes_written() - before);
  }
  state.counters["bytes"] = bytes;
}
BENCHMARK(BM_SlideMainMenuIntoView)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace frontends::terminal
