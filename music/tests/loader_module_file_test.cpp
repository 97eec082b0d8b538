/*
 * Checks seeks and reads on a ten-byte scratch file, then the behaviour of a closed file and of a
 * missing one. The seek rows share one open file and run in order, so a row may depend on where
 * the read before it stopped.
 */
#include <gtest/gtest.h>

#include <string>

#include "music/module_format/module_file.h"
#include "music/tests/loader_fixture.h"
#include "platform/testing/test_machine.h"

namespace music {
namespace {

TEST(ModuleFileTest, SeekOriginsAndReadsAtTheEnd) {
  platform::TestMachine t;
  fixture::ScratchDirectory dir;
  dir.Write("data.bin", "0123456789");
  BinaryFile file;
  ASSERT_FALSE(FileOpenExisting(file, "DATA.BIN")) << "names match without regard to case";
  const struct {
    const char* name;
    int32_t offset;
    uint8_t origin;
    bool fails;
    std::string next_bytes;  // up to 3 bytes read after the seek
  } rows[] = {
      {"from the start", 4, 0, false, "456"},    {"from the current position", -2, 1, false, "567"},
      {"from the end", -2, 2, false, "89"},      {"unknown origin does not move", 0, 3, false, ""},
      {"back to the start", 0, 0, false, "012"}, {"before the start", -1, 0, true, "345"},
      {"past the end", 20, 0, false, ""},
  };
  // Reading "456" leaves the position at 7, so -2 from there reads "567". The unknown origin stays
  // at the end and reads nothing. The failed seek before the start leaves the position at 3, hence
  // "345".
  for (const auto& r : rows) {
    EXPECT_EQ(FileSeekFrom(file, r.offset, r.origin), r.fails) << r.name;
    char buffer[3] = {};
    const uint16_t got = FileReadBlock(file, buffer, 3);
    // Builds the string from the count returned, so a short read at the end compares just the
    // bytes it got.
    EXPECT_EQ(std::string(buffer, got), r.next_bytes) << r.name;
  }
  FileClose(file);
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
  FileClose(file);
  EXPECT_TRUE(FileSeekFrom(file, 0, 0)) << "a closed file";
  // The null buffer shows that a read on a closed file returns before it stores anything.
  EXPECT_EQ(FileReadBlock(file, nullptr, 3), 0) << "a closed file";
  EXPECT_TRUE(FileOpenExisting(file, "MISSING.BIN"));
  EXPECT_FALSE(file.open);
}

}  // namespace
}  // namespace music
