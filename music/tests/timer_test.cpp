/*
 * Drives the timer service on a simulated PC and checks how often the callback runs, which ticks
 * reach the BIOS and what the DOS clock shows afterwards. A tick enters TimerInterrupt, which runs
 * the callback and then either chains to the BIOS handler, whose user tick lands in
 * RecordUserTick, or acknowledges the tick itself. The handlers take no arguments and leave their
 * results in the globals seen and nested, which have to be cleared before a run. A callback has to
 * be set after TimerStart, which replaces it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "music/timer.h"
#include "platform/testing/test_machine.h"

namespace music {
namespace {

using platform::kNsPerMs;
using platform::kNsPerSecond;

// What the handlers saw: callback entries, and for every tick whether it reached the BIOS.
struct Observed {
  int callbacks = 0;
  std::vector<int> chained_on;  // callback count when the BIOS tick ran
};
Observed seen;

void CountingCallback() { ++seen.callbacks; }
// With CountingCallback installed, the callback has run before the chain step, so the stored count
// is the number of the tick that chained, counting from 1.
void RecordUserTick() { seen.chained_on.push_back(seen.callbacks); }

uint32_t BiosTicks() {
  return platform::BiosDataWord(platform::bios::kBdaTickCount) |
         uint32_t{platform::BiosDataWord(platform::bios::kBdaTickCount + 2)} << 16;
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = {};
    platform::dos::SetInterruptVector(platform::kUserTickVector, &RecordUserTick);
  }
  void TearDown() override { TimerStop(); }
  // Runs until the callback has been entered `ticks` times.
  void RunTicks(int ticks) {
    while (seen.callbacks < ticks) t.pc.WaitForEvent();
  }
  platform::TestMachine t;
};

TEST(ChainStepTest, CarriesWhenTheSumPassesAMultipleOf65536) {
  struct Row {
    const char* name;
    uint16_t accumulator, step;
    uint16_t after;
    bool chains;
  };
  // The carry is a sum above 65535: 55592 + 9943 = 65535 stays, 55593 + 9943 = 65536 leaves 0 and
  // carries, 59652 + 9943 = 69595 leaves 4059.
  const Row rows[] = {
      {"zero plus small step", 0, 9943, 9943, false},      {"exactly 65535 stays", 55592, 9943, 65535, false},
      {"one past carries", 55593, 9943, 0, true},          {"wraps with remainder", 59652, 9943, 4059, true},
      {"65535 step from zero", 0, 65535, 65535, false},    {"65535 step from 65535", 65535, 65535, 65534, true},
      {"zero step never carries", 65535, 0, 65535, false},
  };
  for (const Row& r : rows) {
    uint16_t acc = r.accumulator;
    EXPECT_EQ(ChainStep(acc, r.step), r.chains) << r.name;
    EXPECT_EQ(acc, r.after) << r.name;
  }
}

TEST_F(TimerTest, At120HzTheBiosTickChainsOnTicks7_14_20_27) {
  TimerStart();
  TimerSetRate(120);
  TimerSetCallback(&CountingCallback);
  EXPECT_EQ(timer.TimerDivisor, 9943);
  RunTicks(28);
  ASSERT_GE(seen.chained_on.size(), 4u);
  // With 1193182 / 120 = 9943 clocks per tick, 6 ticks make 59658 and the 7th makes 69601, past
  // 65536. Ticks 14, 20 and 27 are the first to pass 131072, 196608 and 262144. This needs
  // ChainAccumulator to be 0 at the first tick, as TimerStart does not reset it.
  EXPECT_EQ(std::vector<int>(seen.chained_on.begin(), seen.chained_on.begin() + 4), (std::vector<int>{7, 14, 20, 27}));
}

TEST_F(TimerTest, TheBiosKeepsItsTimeOfDayAt18Point2HzWhateverTheRate) {
  struct Row {
    uint16_t rate_hz;
    uint16_t divisor;
  };
  for (const Row r : {Row{120, 9943}, Row{80, 14914}, Row{1000, 1193}}) {
    platform::TestMachine fresh;
    seen = {};
    platform::dos::SetInterruptVector(platform::kUserTickVector, &RecordUserTick);
    TimerStart();
    TimerSetRate(r.rate_hz);
    TimerSetCallback(&CountingCallback);
    fresh.pc.IdleFor(10 * kNsPerSecond);
    EXPECT_EQ(timer.TimerDivisor, r.divisor) << r.rate_hz << " Hz";
    EXPECT_NEAR(seen.callbacks, 10 * r.rate_hz, 1) << r.rate_hz << " Hz";
    // One BIOS tick per 65536 input clocks: the whole ticks in callbacks x divisor.
    EXPECT_EQ(BiosTicks(), static_cast<uint64_t>(seen.callbacks) * r.divisor / 65536) << r.rate_hz << " Hz";
    EXPECT_EQ(seen.chained_on.size(), BiosTicks()) << r.rate_hz << " Hz";
    TimerStop();
  }
}

TEST_F(TimerTest, WithTheStartStepOnlyTick1AndTick65537DoNotChain) {
  TimerStart();
  TimerSetCallback(&CountingCallback);
  RunTicks(65538);
  std::vector<int> not_chained;
  size_t next = 0;
  for (int tick = 1; tick <= 65538; ++tick) {
    if (next < seen.chained_on.size() && seen.chained_on[next] == tick) {
      ++next;
    } else {
      not_chained.push_back(tick);
    }
  }
  // The step of 65535 is one short of a full wrap, so the accumulator drops by 1 per chained tick:
  // 65535 after tick 1 without a carry, 65534 after tick 2, 0 after tick 65536. Tick 65537 then
  // reaches just 65535 again and does not carry.
  EXPECT_EQ(not_chained, (std::vector<int>{1, 65537}));
}

// A callback that opens the door to the next tick: interrupts on, the tick acknowledged,
// then it waits long enough for one more tick to come in while it is still running.
struct Nested {
  int entries_seen_inside = 0;
  uint32_t bios_ticks_before = 0, bios_ticks_after = 0;
  bool controller_free_after = false;
};
Nested nested;

void SlowCallback() {
  ++seen.callbacks;
  // Only the first entry waits; a later one just counts, so a nested entry would show in
  // entries_seen_inside.
  if (seen.callbacks != 1) return;
  nested.bios_ticks_before = BiosTicks();
  platform::EnableInterrupts();
  // The controller holds back further timer interrupts until this tick is acknowledged, so
  // enabling interrupts alone would not let the next one in.
  platform::PortOut8(0x20, 0x20);
  // Entered at 54.9 ms and left at 134.9 ms, the wait covers the tick due at 109.9 ms but not the
  // one at 164.8 ms.
  platform::machine().IdleFor(80 * kNsPerMs);  // one more tick at 18.2 Hz
  platform::DisableInterrupts();
  nested.entries_seen_inside = seen.callbacks;
  nested.bios_ticks_after = BiosTicks();
  nested.controller_free_after = !platform::machine().pic.in_service();
}

TEST_F(TimerTest, ATickDuringTheCallbackSkipsItButStillChainsOrAcknowledges) {
  struct Row {
    const char* name;
    uint16_t accumulator;  // before the nested tick adds its 65535
    uint32_t bios_ticks_added;
  };
  const Row rows[] = {{"nested tick carries and chains", 1, 1}, {"nested tick acknowledges", 0, 0}};
  for (const Row& r : rows) {
    platform::TestMachine fresh;
    seen = {};
    nested = {};
    platform::dos::SetInterruptVector(platform::kUserTickVector, &RecordUserTick);
    TimerStart();
    // The nested tick takes its chain step first, since the outer one is still in its callback: 1
    // + 65535 carries and adds a BIOS tick, 0 + 65535 does not.
    timer.ChainAccumulator = r.accumulator;
    TimerSetCallback(&SlowCallback);
    fresh.pc.IdleFor(60 * kNsPerMs);  // the first tick, at 54.9 ms, runs the slow callback
    EXPECT_EQ(nested.entries_seen_inside, 1) << r.name;
    EXPECT_EQ(nested.bios_ticks_after - nested.bios_ticks_before, r.bios_ticks_added) << r.name;
    EXPECT_TRUE(nested.controller_free_after) << r.name;
    EXPECT_EQ(timer.CallbackBusy, 0) << r.name;
    TimerStop();
  }
}

TEST_F(TimerTest, RatesWithoutA16BitDivisorTakeTheSlowestOne) {
  TimerStart();
  // 1193182 / 19 = 62799 still fits 16 bits, 1193182 / 18 = 66287 does not. Rate 0 is caught by
  // the same comparison, before any division.
  const struct {
    uint16_t rate_hz;
    uint16_t divisor;
  } rows[] = {{19, 62799}, {18, 65535}, {1, 65535}, {0, 65535}, {65535, 18}};
  for (const auto& r : rows) {
    TimerSetRate(r.rate_hz);
    EXPECT_EQ(timer.TimerDivisor, r.divisor) << r.rate_hz << " Hz";
    EXPECT_EQ(t.pc.pit.divisor(), r.divisor) << r.rate_hz << " Hz";
  }
}

TEST_F(TimerTest, SetRateBeforeStartIsForgottenAndThePitStartsAt18Point2Hz) {
  TimerSetRate(120);
  EXPECT_EQ(timer.TimerDivisor, 0);
  TimerStart();
  TimerSetCallback(&CountingCallback);
  EXPECT_EQ(timer.TimerDivisor, 65535);
  // Count 0 makes the PIT divide by 65536, while the chain step is the 16-bit 65535. Ten seconds
  // then give 11931820 / 65536 = 182 ticks.
  EXPECT_EQ(t.pc.pit.divisor(), 65536u);
  t.pc.IdleFor(10 * kNsPerSecond);
  EXPECT_NEAR(seen.callbacks, 182, 1);
}

TEST_F(TimerTest, SecondStartChangesNothingAndStopPutsTheBiosHandlerBack) {
  TimerStart();
  TimerSetRate(120);
  TimerSetCallback(&CountingCallback);
  // Without its early return this call would put DoNothing in as the callback and save
  // TimerInterrupt as its own old handler.
  TimerStart();
  EXPECT_EQ(timer.TimerDivisor, 9943);
  EXPECT_EQ(t.pc.pit.divisor(), 9943u);
  t.pc.IdleFor(kNsPerSecond);
  EXPECT_NEAR(seen.callbacks, 120, 1);
  TimerStop();
  EXPECT_EQ(t.pc.vectors[platform::kTimerVector], &platform::bios::TimerInterrupt);
  EXPECT_EQ(t.pc.pit.divisor(), 65536u);
  EXPECT_EQ(timer.TimerDivisor, 9943);  // kept, as is the callback
  const int before = seen.callbacks;
  t.pc.IdleFor(kNsPerSecond);
  EXPECT_EQ(seen.callbacks, before);
  // User ticks go on after the stop: about 18 come through the chain in the first second and 18
  // straight from the BIOS handler in the next.
  EXPECT_NEAR(seen.chained_on.size(), 18 + 18, 2);
}

TEST_F(TimerTest, StopWhileUnhookedChangesNothing) {
  // Loads the count 0x1234, low byte first, as a mark: a TimerStop that did not return early would
  // overwrite it with 0.
  platform::PortOut8(0x43, 0x36);
  platform::PortOut8(0x40, 0x34);
  platform::PortOut8(0x40, 0x12);
  TimerStop();
  EXPECT_EQ(t.pc.pit.divisor(), 0x1234u);
  EXPECT_EQ(t.pc.vectors[platform::kTimerVector], &platform::bios::TimerInterrupt);
}

TEST_F(TimerTest, CallbackCanBeSetWhileUnhookedAndStartReplacesItWithTheDoNothingOne) {
  TimerSetCallback(&CountingCallback);
  EXPECT_EQ(timer.TimerCallback, &CountingCallback);
  TimerStart();
  t.pc.IdleFor(kNsPerSecond);
  EXPECT_EQ(seen.callbacks, 0);
}

TEST(RestoreClockFromRtcTest, SetsTheDosClockFromTheBcdRegisters) {
  struct Row {
    const char* name;
    platform::pc::CalendarTime rtc;
    platform::dos::Time time;  // hours, minutes, seconds
    platform::dos::Date date;  // the DOS date afterwards
  };
  const Row rows[] = {
      {"23:59:58 on 1994-12-31", {1994, 12, 31, 23, 59, 58}, {23, 59, 58, 0}, {1994, 12, 31}},
      {"midnight, 1980-01-01", {1980, 1, 1, 0, 0, 0}, {0, 0, 0, 0}, {1980, 1, 1}},
      {"year 05 is 2005", {2005, 3, 4, 10, 20, 30}, {10, 20, 30, 0}, {2005, 3, 4}},
      {"year 26 is 2026", {2026, 12, 24, 21, 0, 0}, {21, 0, 0, 0}, {2026, 12, 24}},
      {"year 79 is 2079", {2079, 12, 31, 1, 2, 3}, {1, 2, 3, 0}, {2079, 12, 31}},
      {"year 99 is 1999", {1999, 1, 2, 3, 4, 5}, {3, 4, 5, 0}, {1999, 1, 2}},
  };
  for (const Row& r : rows) {
    platform::TestMachine t;
    // A date that no row expects, so that a date left unset shows up.
    t.pc.dos_clock = {1993, 7, 8};
    t.pc.cmos.Set(r.rtc, t.clock.Now());
    RestoreClockFromRtc();
    const platform::dos::Time time = platform::dos::GetTime();
    const platform::dos::Date date = platform::dos::GetDate();
    EXPECT_EQ(time.hours, r.time.hours) << r.name;
    EXPECT_EQ(time.minutes, r.time.minutes) << r.name;
    EXPECT_EQ(time.seconds, r.time.seconds) << r.name;
    // DOS keeps the time in BIOS ticks: the hundredths read back lie within one tick.
    EXPECT_LT(time.hundredths, 6) << r.name;
    EXPECT_EQ(date.year, r.date.year) << r.name;
    EXPECT_EQ(date.month, r.date.month) << r.name;
    EXPECT_EQ(date.day, r.date.day) << r.name;
  }
}

TEST_F(TimerTest, CrossingMidnightWhileTheTimerRunsKeepsTheNewDay) {
  // The real-time clock and DOS agree 10 s before the year's end; the timer runs 20 s.
  t.pc.cmos.Set({2026, 12, 31, 23, 59, 50}, t.clock.Now());
  t.pc.dos_clock = {2026, 12, 31};
  platform::dos::SetTime(23, 59, 50, 0);
  TimerStart();
  TimerSetRate(80);
  TimerSetCallback(&CountingCallback);
  t.pc.IdleFor(20 * kNsPerSecond);
  TimerStop();
  RestoreClockFromRtc();
  const platform::dos::Date date = platform::dos::GetDate();
  EXPECT_EQ(date.year, 2027);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 1);
  const platform::dos::Time time = platform::dos::GetTime();
  // 23:59:50 plus 20 s is 00:00:10; the sum is 10 only if hours and minutes are both 0.
  EXPECT_EQ(time.hours * 3600 + time.minutes * 60 + time.seconds, 10);
}

}  // namespace
}  // namespace music
