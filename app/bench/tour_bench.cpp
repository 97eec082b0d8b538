// How fast the model runs the magazine on the virtual clock: a reader watches the intro,
// opens an article, idles in the main menu for a minute and leaves; with no sound card
// (argument 0) and with a Sound Blaster 16 mixing at 44100 Hz (argument 4).
#include <benchmark/benchmark.h>

#include <string>

#include "app/headless.h"
#include "app/tests/tour_fixture.h"

namespace app {
namespace {

ScriptStep Step(ScriptStep::Kind kind, uint32_t ms = 0, const char* key = nullptr) {
  ScriptStep s;
  s.kind = kind;
  s.wait_ms = ms;
  if (key) s.key = *platform::KeyForName(key);
  return s;
}

void BM_MagazineTour(benchmark::State& bench) {
  fx::ScratchDirectory dir;
  dir.Write("Molvane2.Dat", MagazineText());
  dir.Write("Molvane2.DSM", ModuleBytes());
  const std::vector<ScriptStep> script = {
      Step(ScriptStep::Kind::kWait, 20000), Step(ScriptStep::Kind::kKey, 0, "Down"),
      Step(ScriptStep::Kind::kWait, 1000),  Step(ScriptStep::Kind::kKey, 0, "Enter"),
      Step(ScriptStep::Kind::kWait, 5000),  Step(ScriptStep::Kind::kKey, 0, "Enter"),
      Step(ScriptStep::Kind::kWait, 5000),  Step(ScriptStep::Kind::kKey, 0, "Esc"),
      Step(ScriptStep::Kind::kWait, 60000), Step(ScriptStep::Kind::kKey, 0, "Esc"),
      Step(ScriptStep::Kind::kWait, 15000),
  };
  double virtual_seconds = 0;
  dir.Write("SOUND.CFG",
            bench.range(0) == 4 ? std::string("\x04\x00\x20\x02\x05\x01\x44\xAC", 8) : std::string(8, '\0'));
  for (auto _ : bench) {
    HeadlessRun run(script);
    std::string report;
    if (run.Run(&report) != 0) bench.SkipWithError("the tour did not end normally");
    virtual_seconds += static_cast<double>(run.machine().clock.Now()) / platform::kNsPerSecond;
  }
  bench.counters["virtual_s_per_s"] = benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MagazineTour)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace app
