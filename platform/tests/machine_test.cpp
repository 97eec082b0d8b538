#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testing/test_machine.h"

namespace platform {
namespace {

int g_calls = 0;
void CountingHandler() {
  ++g_calls;
  PortOut8(platform::kPicCommandPort, platform::kPicEndOfInterrupt);
}

// The model knows no BIOS: binding a machine for the first time lets the BIOS start it, and
// binding it again leaves what the program has changed since.
TEST(Machine, TheBiosStartsAMachineWhenItIsFirstBound) {
  TestMachine t;
  VirtualClock clock;
  Machine fresh(clock);
  EXPECT_NE(fresh.vectors[kTimerVector], &bios::TimerInterrupt) << "the model installs no BIOS handler";
  EXPECT_EQ(fresh.BiosWord(bios::kBdaCrtcBasePort), 0);
  Bind(fresh);
  EXPECT_EQ(fresh.vectors[kTimerVector], &bios::TimerInterrupt);
  EXPECT_EQ(BiosDataWord(bios::kBdaCrtcBasePort), kCrtcIndexPort);
  EXPECT_EQ(BiosDataWord(bios::kBdaColumns), 80);
  EXPECT_EQ(fresh.bios_data[bios::kBdaVideoMode], 3);
  dos::SetInterruptVector(kTimerVector, &CountingHandler);
  Bind(t.pc);
  Bind(fresh);
  EXPECT_EQ(fresh.vectors[kTimerVector], &CountingHandler) << "a second binding starts nothing";
  Bind(t.pc);
}

TEST(Machine, TimerHandlerRunsAtTheProgrammedRateInVirtualTime) {
  TestMachine t;
  g_calls = 0;
  dos::SetInterruptVector(kTimerVector, &CountingHandler);
  PortOut8(platform::kPitControlPort, 0x36);
  PortOut8(platform::kPitChannel0Port, 9943 & 0xFF);  // 120 Hz
  PortOut8(platform::kPitChannel0Port, 9943 >> 8);
  const TimeNs start = t.clock.Now();
  t.pc.IdleFor(10 * kNsPerSecond);
  EXPECT_EQ(t.clock.Now() - start, 10 * kNsPerSecond);
  EXPECT_NEAR(g_calls, 1200, 1);
}

TEST(Machine, InterruptWaitsWhileTheFlagIsClearAndComesWhenItIsSet) {
  TestMachine t;
  g_calls = 0;
  dos::SetInterruptVector(kTimerVector, &CountingHandler);
  DisableInterrupts();
  t.pc.IdleFor(200 * kNsPerMs);  // about 3.6 ticks of 18.2 Hz, all held in the one request latch
  EXPECT_EQ(g_calls, 0);
  EnableInterrupts();
  EXPECT_EQ(g_calls, 1);
}

TEST(Machine, HandlerWithoutEndOfInterruptBlocksFurtherTicks) {
  TestMachine t;
  static int calls;
  calls = 0;
  dos::SetInterruptVector(kTimerVector, [] { ++calls; });
  t.pc.IdleFor(kNsPerSecond);
  EXPECT_EQ(calls, 1);
}

TEST(Machine, BiosTickCountsTimeOfDayAndCallsUserTick) {
  TestMachine t;
  static int user_ticks;
  user_ticks = 0;
  dos::SetInterruptVector(kUserTickVector, [] { ++user_ticks; });
  t.pc.IdleFor(10 * kNsPerSecond);
  EXPECT_NEAR(user_ticks, 182, 1);
  EXPECT_EQ(BiosDataWord(bios::kBdaTickCount), user_ticks);
}

TEST(Machine, HostEventsRunInTimeOrder) {
  TestMachine t;
  std::string order;
  t.pc.At(30 * kNsPerMs, [&] { order += 'b'; });
  t.pc.At(10 * kNsPerMs, [&] { order += 'a'; });
  t.pc.At(30 * kNsPerMs, [&] { order += 'c'; });
  t.pc.IdleFor(20 * kNsPerMs);
  EXPECT_EQ(order, "a");
  t.pc.IdleFor(20 * kNsPerMs);
  EXPECT_EQ(order, "abc");
}

TEST(Machine, RetraceHookOncePerFrame) {
  TestMachine t;
  int frames = 0;
  t.pc.OnRetrace([&] { ++frames; });
  t.pc.IdleFor(kNsPerSecond);
  EXPECT_EQ(frames, 70);
  EXPECT_EQ(t.pc.frame(), 70u);
}

TEST(Machine, RetraceHooksRunAtTheRetraceEndWithTheColoursOfItsStart) {
  TestMachine t;
  std::vector<std::pair<TimeNs, uint8_t>> seen;  // when, and the red of colour 0 the frame shows
  t.pc.OnRetrace([&] { seen.push_back({t.clock.Now(), t.pc.vga.frame_colours[0].r}); });
  // A flash: colour 0 written white during the active display of frame 0, black again inside
  // its retrace. The screen shows the white for the rest of that frame.
  t.pc.IdleFor(pc::RetraceStartOf(0) - 5 * kNsPerMs);
  t.pc.vga.WriteDac(0, {63, 63, 63});
  t.pc.IdleFor(pc::RetraceStartOf(0) + 10'000 - t.clock.Now());
  t.pc.vga.WriteDac(0, {0, 0, 0});
  t.pc.IdleFor(pc::RetraceEndOf(1) - t.clock.Now());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, pc::RetraceEndOf(0));
  EXPECT_EQ(seen[0].second, 63) << "the flash written before the retrace";
  EXPECT_EQ(seen[1].second, 0) << "the black written inside it, from the next frame on";
}

// An observer that wants a frame when it differs from the last one it was called with, as the
// front-ends do; it notes when it is called, with which frame count and first character.
struct FrameWatcher {
  struct Call {
    TimeNs at;
    uint64_t frames;
    uint8_t first;
  };
  explicit FrameWatcher(Machine& machine) : pc(machine) {
    pc.OnRetrace(
        [this] {
          pc::ScanOut(pc.vga, pc.frame(), pc::FrameColours::kLatched, last);
          calls.push_back({pc.clock.Now(), pc.frame(), last.cells[0]});
        },
        [this](const pc::DisplayedFrame& frame) { return !(frame == last); });
  }
  // The calls at the end of a retrace, rather than at a later safe point.
  int AtRetraceEnds(size_t from = 0) const {
    int n = 0;
    for (size_t i = from; i < calls.size(); ++i) n += calls[i].at == pc::RetraceEndOf(calls[i].frames - 1);
    return n;
  }
  Machine& pc;
  pc::DisplayedFrame last;
  std::vector<Call> calls;
};

TEST(Machine, TheMachineWakesForARetraceOnlyWhenAnObserverWantsItsFrame) {
  TestMachine t;
  t.pc.vga.crtc[kCrtcCursorStart] |= 0x20;  // no blinking cursor
  FrameWatcher watcher(t.pc);
  t.pc.IdleFor(kNsPerSecond);
  // The first frame is new to the observer; the others it is called with at the BIOS ticks.
  EXPECT_EQ(watcher.AtRetraceEnds(), 1);
  EXPECT_EQ(watcher.calls[0].at, pc::RetraceEndOf(0));
  EXPECT_NEAR(static_cast<double>(watcher.calls.size()), 19, 1);

  // A character written: its frame is shown at the next retrace end.
  t.pc.vga.memory[0] = 'A';
  const uint64_t frame = pc::FrameAt(t.clock.Now());
  const TimeNs shown = pc::RetraceEndOf(pc::RetraceEndOf(frame) > t.clock.Now() ? frame : frame + 1);
  size_t seen = watcher.calls.size();
  t.pc.IdleFor(50 * kNsPerMs);
  ASSERT_GT(watcher.calls.size(), seen);
  EXPECT_EQ(watcher.calls[seen].at, shown);
  EXPECT_EQ(watcher.AtRetraceEnds(seen), 1);

  // A blinking cell: every change of the blink phase (16 frames) at its retrace end.
  t.pc.vga.memory[1] = 0x87;
  seen = watcher.calls.size();
  t.pc.IdleFor(kNsPerSecond);
  int phase_changes = 0;
  for (size_t i = seen; i < watcher.calls.size(); ++i) {
    const auto [at, frames, first] = watcher.calls[i];
    if (at != pc::RetraceEndOf(frames - 1)) continue;
    EXPECT_TRUE(i == seen || frames % pc::kAttributeBlinkHalfFrames == 0) << frames;
    phase_changes += i > seen;
  }
  EXPECT_NEAR(phase_changes, 70.0 / 16, 1);
}

// Serves every wait at the latest moment it allows, as the real clock does, in virtual time.
class LateClock final : public Clock {
 public:
  TimeNs Now() const override { return now_; }
  void Spend(TimeNs ns) override { now_ += ns; }
  using Clock::WaitUntil;
  void WaitUntil(TimeNs deadline, TimeNs latest, int speed) override {
    ++waits;
    speeds.push_back(speed);
    EXPECT_GE(latest, deadline);
    now_ = std::max(now_, latest);
  }
  bool IsVirtual() const override { return false; }
  int waits = 0;
  std::vector<int> speeds;  // of every wait

 private:
  TimeNs now_ = 0;
};

Machine* g_late_machine = nullptr;
std::vector<TimeNs> g_tick_times;
// An 80 Hz timer handler that changes the picture at every fourth tick, as the VU meters do.
void ChangingHandler() {
  g_tick_times.push_back(g_late_machine->clock.Now());
  if (g_tick_times.size() % 4 == 0) ++g_late_machine->vga.memory[0];
  PortOut8(platform::kPicCommandPort, platform::kPicEndOfInterrupt);
}

TEST(Machine, ARealClockWaitServesATickAndAWantedRetraceInOneWakeUp) {
  LateClock clock;
  Machine pc(clock);
  Bind(pc);
  g_late_machine = &pc;
  g_tick_times.clear();
  pc.vga.crtc[kCrtcCursorStart] |= 0x20;
  FrameWatcher watcher(pc);
  constexpr uint16_t kDivisor = 14915;  // 80 Hz
  dos::SetInterruptVector(kTimerVector, &ChangingHandler);
  PortOut8(platform::kPitControlPort, 0x36);
  PortOut8(platform::kPitChannel0Port, kDivisor & 0xFF);
  PortOut8(platform::kPitChannel0Port, kDivisor >> 8);
  const TimeNs loaded = clock.Now();
  const int waits_before = clock.waits;
  while (clock.Now() < kNsPerSecond) pc.WaitForEvent();

  // One wake-up a tick, each tick at most a little late.
  EXPECT_NEAR(clock.waits - waits_before, 80, 1);
  for (size_t n = 0; n < g_tick_times.size(); ++n) {
    const TimeNs due = loaded + static_cast<TimeNs>((n + 1) * kDivisor * kNsPerSecond / pc::kPitInputHz);
    EXPECT_GE(g_tick_times[n], due);
    EXPECT_LE(g_tick_times[n] - due, kTickLatenessNs) << n;
  }
  // Every change reaches the observer within the picture's lateness of the tick that made it
  // (but for one too late in the second to be shown in it).
  size_t call = 0;
  for (size_t n = 3; n < g_tick_times.size() && g_tick_times[n] + kPictureLatenessNs < clock.Now(); n += 4) {
    while (call < watcher.calls.size() && watcher.calls[call].first != static_cast<uint8_t>(' ' + (n + 1) / 4)) ++call;
    ASSERT_LT(call, watcher.calls.size()) << n;
    EXPECT_LE(watcher.calls[call].at - g_tick_times[n], kPictureLatenessNs) << n;
  }
}

TEST(Machine, RealClockWaitSleepsInsteadOfSpinning) {
  RealClock clock;
  Machine pc(clock);
  Bind(pc);
  const std::clock_t cpu_before = std::clock();
  pc.IdleFor(200 * kNsPerMs);
  const double cpu_seconds = static_cast<double>(std::clock() - cpu_before) / CLOCKS_PER_SEC;
  EXPECT_GE(clock.Now(), 200 * kNsPerMs);
  EXPECT_LT(cpu_seconds, 0.1);
}

TEST(Machine, RealClockDiscountedSpanDoesNotPassForTheModel) {
  RealClock clock;
  const TimeNs before = clock.Now();
  clock.Discount(std::chrono::seconds(10));
  const TimeNs after = clock.Now();
  EXPECT_LE(after, before - 9 * kNsPerSecond) << "the model's time goes back by what did not pass";
  const TimeNs deadline = after + 20 * kNsPerMs;
  clock.WaitUntil(deadline);
  EXPECT_GE(clock.Now(), deadline) << "a wait ends at the model's moment, not the host's";
}

// While the reader hurries, every wait on time goes faster and a wait on the reader does not:
// the speed each wait of a step asks of the clock, after what the program did before it.
TEST(Machine, HurryingSpeedsUpTheWaitsOnTimeAndNoWaitForAKey) {
  const auto key_at = [](Machine& pc, TimeNs at) { pc.At(at, [&pc] { pc.keyboard.Push('a', 0x1E); }); };
  const auto retrace = [] {
    while ((PortIn8(kInputStatus1Port) & kStatusVerticalRetrace) == 0) {
    }
  };
  const struct {
    const char* name;
    bool hurry;
    std::function<void(Machine&)> before, step;
    int speed;
  } cases[] = {
      {"Delay", true, {}, [](Machine& pc) { pc.IdleFor(100 * kNsPerMs); }, kHurrySpeed},
      {"a wait for the retrace bit", true, {}, [&](Machine&) { retrace(); }, kHurrySpeed},
      {"HLT until the timer's tick", true, {}, [](Machine& pc) { pc.WaitForEvent(); }, kHurrySpeed},
      {"the BIOS's wait for a key",
       true,
       {},
       [&](Machine& pc) {
         key_at(pc, pc.clock.Now() + 100 * kNsPerMs);
         bios::ReadKeyWord();
       },
       1},
      {"a key test that waits for a key",
       true,
       {},
       [&](Machine& pc) {
         key_at(pc, pc.clock.Now() + 100 * kNsPerMs);
         while (!bios::KeyWaiting()) {
         }
       },
       1},
      {"Delay after a key test found none (the help's running text)", true, [](Machine&) { bios::KeyWaiting(); },
       [](Machine& pc) { pc.IdleFor(100 * kNsPerMs); }, 1},
      {"Delay after a key test found one", true,
       [](Machine& pc) {
         bios::KeyWaiting();
         pc.keyboard.Push('a', 0x1E);
         bios::KeyWaiting();
       },
       [](Machine& pc) { pc.IdleFor(100 * kNsPerMs); }, kHurrySpeed},
      {"a fade after the key that was waited for", true,
       [&](Machine& pc) {
         key_at(pc, pc.clock.Now() + 10 * kNsPerMs);
         bios::ReadKeyWord();
       },
       [&](Machine&) { retrace(); }, kHurrySpeed},
      {"Delay, not hurried", false, {}, [](Machine& pc) { pc.IdleFor(100 * kNsPerMs); }, 1},
      {"a wait for the retrace bit, not hurried", false, {}, [&](Machine&) { retrace(); }, 1},
  };
  for (const auto& c : cases) {
    LateClock clock;
    Machine pc(clock);
    Bind(pc);
    pc.hurry = c.hurry;
    if (c.before) c.before(pc);
    clock.speeds.clear();
    c.step(pc);
    ASSERT_FALSE(clock.speeds.empty()) << c.name << ": no wait";
    for (const int speed : clock.speeds) EXPECT_EQ(speed, c.speed) << c.name;
  }
}

// A hurried wait on the real clock sleeps an eighth of the model's time, and the model's time
// gains the rest; afterwards it runs with the host's again. A wait that a key cuts short gains
// only what passed.
TEST(Machine, RealClockHurriedWaitGainsTheTimeItDidNotSleep) {
  using std::chrono::milliseconds;
  using Host = std::chrono::steady_clock;
  constexpr TimeNs kWaitNs = 800 * kNsPerMs;
  const struct {
    const char* name;
    bool cut_short;
  } cases[] = {{"slept to its end", false}, {"cut short by a key", true}};
  for (const auto& c : cases) {
    RealClock clock;
    Host::time_point asked{};
    clock.SetSleeper([&](TimeNs, Host::time_point at) {
      asked = at;
      if (!c.cut_short) std::this_thread::sleep_until(at);
    });
    const Host::time_point host_before = Host::now();
    const TimeNs before = clock.Now();
    clock.WaitUntil(before + kWaitNs, before + kWaitNs, kHurrySpeed);
    const TimeNs after = clock.Now();
    EXPECT_GE(asked - host_before, milliseconds(100)) << c.name << ": an eighth of the wait is slept";
    EXPECT_LT(asked - host_before, milliseconds(150)) << c.name;
    if (c.cut_short) {
      EXPECT_LT(after - before, 100 * kNsPerMs) << c.name;
    } else {
      EXPECT_GE(after, before + kWaitNs) << c.name << ": the model reached its deadline";
      EXPECT_LT(after, before + kWaitNs + 100 * kNsPerMs) << c.name;
    }
    // From now on, the model's time keeps the host's pace: no drift.
    const Host::time_point host_then = Host::now();
    const TimeNs then = clock.Now();
    std::this_thread::sleep_for(milliseconds(30));
    const TimeNs later = clock.Now();
    const auto host_later = Host::now();
    EXPECT_NEAR(
        static_cast<double>(later - then),
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(host_later - host_then).count()),
        static_cast<double>(kNsPerMs))
        << c.name;
  }
}

}  // namespace
}  // namespace platform
