/*
 * Checks the VU meters by running a simulated PC tick by tick and reading back its text memory.
 * The fixture puts a counting handler on INT 1Ch before installing the hook, so the meters'
 * handler draws first and then calls the counter, which tells the test that a tick is complete.
 * Voice levels come from a fake sound kit that also counts polls. The last test builds its own
 * machine and runs whole programs to follow the exit chain.
 */
#include <gtest/gtest.h>

#include <string>

#include "music/tests/loader_fake_kit.h"
#include "music/vu_meters.h"
#include "platform/runtime/console.h"
#include "platform/testing/test_machine.h"

namespace music {
namespace {

using platform::kNsPerMs;

int old_handler_calls = 0;
void CountingTickHandler() { ++old_handler_calls; }

class VuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_kit = {};
    old_handler_calls = 0;
    // Zeroed memory lets the tests tell a cell that was never written (0) from one that was drawn
    // blank (a space).
    t.pc.vga.memory.fill(0);
    // This has to come before VuHookInstall, which saves the handler it finds as the one to chain
    // to.
    platform::dos::SetInterruptVector(platform::kUserTickVector, &CountingTickHandler);
    VuHookInstall();
  }
  // One BIOS timer tick (18.2 Hz) and the INT 1Ch it calls.
  void OneTick() {
    // VuTick calls the old handler as its last step, so once the count moves the drawing for that
    // tick is finished.
    const int before = old_handler_calls;
    while (old_handler_calls == before) t.pc.WaitForEvent();
  }
  std::string Field(int row) const { return t.Text(kVuFieldColumn, row, kVuFieldCells); }
  platform::TestMachine t;
};

TEST_F(VuTest, BarCellsForEachVoiceAndLevel) {
  struct Row {
    uint8_t level;
    int cells;  // bar length in the 17-cell field
  };
  // A bar has level / 4 cells, rounded down: 3 gives none, 4 gives one, and 64 gives 16, one short
  // of the 17-cell field.
  const Row rows[] = {{0, 0}, {3, 0}, {4, 1}, {64, 16}};
  VuMetersOn();
  for (const Row& r : rows) {
    for (int voice = 0; voice < kVuVoices; ++voice) {
      // The other voices are set to zero so that their rows must come out blank, which would
      // expose a bar drawn on the wrong row.
      for (VoiceStatus& v : fake_kit.table.Voices) v.MeterLevel = 0;
      fake_kit.table.Voices[voice].MeterLevel = r.level;
      OneTick();
      const int row = kVuFirstRow + 2 * voice;
      // Voices 0 and 2 grow from column 32, voices 1 and 3 end at column 48.
      const std::string bar(r.cells, ':'), blank(kVuFieldCells - r.cells, ' ');
      const std::string expected = voice % 2 == 0 ? bar + blank : blank + bar;
      const std::string name = "level " + std::to_string(r.level) + " voice " + std::to_string(voice);
      EXPECT_EQ(Field(row), expected) << name;
      for (int column = kVuFieldColumn; column < kVuFieldColumn + kVuFieldCells; ++column)
        EXPECT_EQ(t.Attr(column, row), 0x03) << name << " column " << column;
      for (int other = 0; other < kVuVoices; ++other) {
        if (other == voice) continue;
        EXPECT_EQ(Field(kVuFirstRow + 2 * other), std::string(17, ' ')) << name << " other " << other;
      }
      EXPECT_EQ(t.Char(kVuFieldColumn - 1, row), 0) << name << " left of the field";
      // Row 15 is the lowest bar, and the label " 04" begins right after its field, so a space
      // stands there; on the other rows that cell is untouched.
      EXPECT_EQ(t.Char(kVuFieldColumn + kVuFieldCells, row), row == 15 ? ' ' : 0) << name << " right of the field";
    }
  }
}

TEST_F(VuTest, TheLabelStandsBesideTheLowestBarInLightCyanOnTheCurrentBackground) {
  // The label sets just the foreground, so the blue background stays and 0x1E becomes 0x1B. This
  // works because the label is drawn before the bars switch the background to black.
  platform::CurrentAttr() = 0x1E;  // yellow on blue: the main flow's colours
  VuMetersOn();
  OneTick();
  EXPECT_EQ(t.Text(49, 15, 3), " 04");
  for (int column = 49; column <= 51; ++column) EXPECT_EQ(t.Attr(column, 15), 0x1B) << column;
  EXPECT_EQ(t.Char(52, 15), 0);
}

TEST_F(VuTest, TheMainFlowsCursorAndAttributeArePutBack) {
  platform::CurrentAttr() = 0x4F;
  platform::bios::SetCursorPosition(0, 3, 10);
  VuMetersOn();
  OneTick();
  EXPECT_EQ(platform::CurrentAttr(), 0x4F);
  const platform::bios::CursorPosition at = platform::bios::GetCursorPosition(0);
  EXPECT_EQ(at.row, 3);
  EXPECT_EQ(at.column, 10);
  platform::Write("ok");
  // The BIOS counts rows and columns from 0 and the screen helpers from 1, so BIOS row 3, column
  // 10 is read back at column 11, row 4.
  EXPECT_EQ(t.Text(11, 4, 2), "ok");
  EXPECT_EQ(t.Attr(11, 4), 0x4F);
}

TEST_F(VuTest, WithTheMetersOffNothingIsDrawnAndTheKitIsNotPolledButTheChainRuns) {
  // A fill that the meters do not write, so any single byte drawn while they are off would be
  // found.
  for (uint8_t& byte : t.pc.vga.memory) byte = 0xAA;
  fake_kit.table.Voices[0].MeterLevel = 64;
  for (int i = 0; i < 5; ++i) OneTick();
  for (uint8_t byte : t.pc.vga.memory) ASSERT_EQ(byte, 0xAA);
  EXPECT_EQ(fake_kit.poll_calls, 0);
  EXPECT_EQ(old_handler_calls, 5);
  VuMetersOn();
  OneTick();
  EXPECT_EQ(fake_kit.poll_calls, 1);
  EXPECT_EQ(old_handler_calls, 6);
  VuMetersOff();
  t.pc.IdleFor(1000 * kNsPerMs);
  EXPECT_EQ(fake_kit.poll_calls, 1);
  // One second brings about 18 more ticks to the old handler, while the poll count stays where it
  // was when the meters went off.
  EXPECT_NEAR(old_handler_calls, 6 + 18, 1);
}

TEST_F(VuTest, FourBarsAreRebuiltOnEveryTickWhateverTheChannelCount) {
  fake_kit.table.ChannelCount = 1;
  for (VoiceStatus& v : fake_kit.table.Voices) v.MeterLevel = 32;
  VuMetersOn();
  OneTick();
  for (int voice = 0; voice < kVuVoices; ++voice)
    EXPECT_EQ(Field(kVuFirstRow + 2 * voice), voice % 2 == 0 ? "::::::::         " : "         ::::::::") << voice;
  // Damages a blank cell at column 40 of the first bar and, on the next line, the "0" of the label
  // at column 50. The next tick must repair both although no level has changed.
  t.pc.vga.memory[(9 - 1) * 160 + (40 - 1) * 2] = 'X';
  t.pc.vga.memory[(15 - 1) * 160 + (49 - 1) * 2 + 2] = 'X';
  OneTick();
  EXPECT_EQ(Field(9), "::::::::         ");
  EXPECT_EQ(t.Text(49, 15, 3), " 04");
  EXPECT_EQ(fake_kit.poll_calls, 2);
}

TEST(VuHookTest, EveryProgramEndPutsTheOldHandlerBackAndRunsTheEarlierExitProcedure) {
  // Static, so that the exit procedure below can reach it without a capture; a capturing lambda
  // would not convert to a plain function pointer.
  static bool earlier_ran;
  const struct {
    const char* name;
    void (*program)();
    int exit_code;
  } rows[] = {{"normal end", [] {}, 0}, {"run-time error", [] { platform::RunError(2); }, 2}};
  for (const auto& r : rows) {
    platform::TestMachine t;
    earlier_ran = false;
    platform::dos::SetInterruptVector(platform::kUserTickVector, &CountingTickHandler);
    // Set before the install, so that VuHookInstall saves it and VuHookRemove hands control on to
    // it.
    platform::ExitProc() = [] { earlier_ran = true; };
    VuHookInstall();
    EXPECT_EQ(t.pc.vectors[platform::kUserTickVector], &VuTick) << r.name;
    EXPECT_EQ(platform::RunProgram(r.program), r.exit_code) << r.name;
    EXPECT_EQ(t.pc.vectors[platform::kUserTickVector], &CountingTickHandler) << r.name;
    EXPECT_TRUE(earlier_ran) << r.name;
    EXPECT_EQ(platform::ExitProc(), nullptr) << r.name;
  }
}

}  // namespace
}  // namespace music
