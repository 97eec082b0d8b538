#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
