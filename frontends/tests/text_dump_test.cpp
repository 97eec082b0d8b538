/*
 * Checks the text and attribute dumps of the visible page against whole expected pages. The tests
 * write codes and attributes straight into video memory, and Row and BlankRows build the expected
 * text. Comparing complete strings also catches a missing trailing space, a wrong row count or a
 * lost newline.
 */
#include "frontends/text_dump.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_machine.h"

namespace frontends {
namespace {

void PutText(platform::Machine& pc, int cell, const std::string& cp437, uint8_t attr) {
  for (unsigned char c : cp437) {
    pc.vga.memory[cell * 2] = c;
    pc.vga.memory[cell * 2 + 1] = attr;
    ++cell;
  }
}

// The character count is passed in because UTF-8 length differs from it: the three symbols after
// "Hi " take nine bytes but three columns.
std::string Row(const std::string& utf8_start, int characters) {
  return utf8_start + std::string(80 - characters, ' ') + "\n";
}

std::string BlankRows(int n) {
  std::string rows;
  for (int i = 0; i < n; ++i) rows += Row("", 0);
  return rows;
}

TEST(TextDumpTest, VisibleRowsInUtf8WithTrailingSpaces) {
  platform::TestMachine t;
  PutText(t.pc, 0, "Hi \x01\xC4\xDB", 0x1F);
  PutText(t.pc, 24 * 80 + 78, "\xB3\x7F", 0x07);
  PutText(t.pc, 25 * 80, "below", 0x07);  // not in the 25-row page
  EXPECT_EQ(VisiblePageText(t.pc),
            Row("Hi \u263A\u2500\u2588", 6) + BlankRows(23) + Row(std::string(78, ' ') + "\u2502\u2302", 80));
}

TEST(TextDumpTest, FollowsTheDisplayStartAndTheRowCount) {
  platform::TestMachine t;
  t.pc.vga.SetCharHeight(14);
  PutText(t.pc, 80, "second", 0x07);
  PutText(t.pc, 28 * 80, "last", 0x07);
  // The page starts at canvas row 1, so "last" in canvas row 28 appears as row 27, the bottom one
  // of 28.
  t.pc.vga.crtc[platform::kCrtcStartAddressLow] = 80;
  t.pc.vga.crtc[platform::kCrtcPresetRowScan] = 4;  // a scan-line offset changes no row
  EXPECT_EQ(VisiblePageText(t.pc), Row("second", 6) + BlankRows(26) + Row("last", 4));
}

TEST(TextDumpTest, AttributesAsHexPerRow) {
  platform::TestMachine t;
  PutText(t.pc, 0, "ab", 0x1F);
  PutText(t.pc, 79, "c", 0x8C);
  const std::string page = VisiblePageAttributes(t.pc);
  std::string first = "1F 1F";
  // Cells not written to have attribute 07, light grey on black.
  for (int column = 2; column < 79; ++column) first += " 07";
  first += " 8C\n";
  std::string blank = "07";
  for (int column = 1; column < 80; ++column) blank += " 07";
  blank += "\n";
  std::string want = first;
  for (int row = 1; row < 25; ++row) want += blank;
  EXPECT_EQ(page, want);
}

}  // namespace
}  // namespace frontends
