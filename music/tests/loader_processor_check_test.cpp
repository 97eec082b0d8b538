/*
 * Checks the two halves of start-up that the loader relies on: refusing old processors, and
 * turning heap shortages from a run-time error into a null result. CheckProcessor links them, as
 * it sets HeapErrorHandler when it lets the program go on.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "music/processor_check.h"
#include "platform/runtime/console.h"
#include "platform/testing/test_machine.h"

namespace music {
namespace {

constexpr const char* kMessage = "This program requires at least an 80386 processor.";

TEST(CheckProcessorTest, OlderThanThe80386EndsWithTheMessageAndExitCode0) {
  const struct {
    const char* name;
    platform::ProcessorClass processor;
    bool refused;
  } rows[] = {{"8086", platform::ProcessorClass::k8086, true},
              {"80286", platform::ProcessorClass::k80286, true},
              {"80386", platform::ProcessorClass::k80386, false},
              {"80486", platform::ProcessorClass::k80486, false}};
  for (const auto& r : rows) {
    platform::TestMachine t;
    t.pc.processor = r.processor;
    platform::bios::SetCursorPosition(0, 4, 0);  // the console cursor on row 5
    // Static, so the lambda can reach it without a capture.
    static bool went_on;
    went_on = false;
    const int code = platform::RunProgram([] {
      CheckProcessor();
      went_on = true;
    });
    // Both outcomes exit with 0, so went_on tells a refusal from a normal run.
    EXPECT_EQ(code, 0) << r.name;
    EXPECT_EQ(went_on, !r.refused) << r.name;
    EXPECT_EQ(heap.HeapErrorHandler, !r.refused) << r.name;
    // Text counts rows from 1 and the cursor from 0, so cursor row 4 is text row 5. One extra cell
    // is read to show that nothing follows the message.
    const std::string line = t.Text(1, 5, static_cast<int>(std::string_view(kMessage).size()) + 1);
    EXPECT_EQ(line == std::string(kMessage) + " ", r.refused) << r.name << ": " << line;
    const platform::bios::CursorPosition at = platform::bios::GetCursorPosition(0);
    EXPECT_EQ(at.row, r.refused ? 5 : 4) << r.name << ": the line is ended";
    EXPECT_EQ(at.column, 0) << r.name;
  }
}

TEST(HeapTest, AShortageReturnsNoneOnceTheHookIsInAndIsARunTimeErrorBefore) {
  platform::TestMachine t;
  heap.fail_after = 0;
  std::string report;
  EXPECT_EQ(platform::RunProgram([] { HeapAllocate(16); }, &report), kHeapOverflowError);
  EXPECT_EQ(report, "Runtime error 203.");

  heap = {};
  EXPECT_EQ(platform::RunProgram([] { CheckProcessor(); }), 0);
  // Two requests succeed, the third fails and the fourth succeeds again, leaving a, b and d as the
  // three blocks in use.
  heap.fail_after = 2;
  void* a = HeapAllocate(10);
  void* b = HeapAllocate(0);
  void* c = HeapAllocate(10);
  void* d = HeapAllocate(10);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr) << "an empty block is still a block";
  EXPECT_EQ(c, nullptr) << "the third request fails";
  EXPECT_NE(d, nullptr) << "only once";
  EXPECT_EQ(heap.blocks_in_use(), 3u);
  HeapRelease(a);
  HeapRelease(b);
  // c is null here, so releasing it must not disturb the block count.
  HeapRelease(c);
  HeapRelease(d);
  EXPECT_EQ(heap.blocks_in_use(), 0u);
}

}  // namespace
}  // namespace music
