/*
 * Checks the line reading of TextFile against real files: where a line ends, what is cut or
 * skipped, what happens at the end of the file and how I/O errors end the program. The host's
 * streams write the bytes, and Assign, Reset, the line reads and Close then take them back through
 * the bound machine's DOS files. Assign has to come before Reset, and Reset before the first read.
 */
#include "platform/runtime/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/runtime/console.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace platform {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // Binary mode keeps CR, LF and Ctrl-Z as given, and the temporary stream is closed, and so
  // flushed, before the caller goes on.
  static void Put(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }
  // Every line up to the end of the file, each read with `max_length`; with `skipping`,
  // every second line is skipped with SkipLn instead.
  static std::vector<std::string> ReadAll(const std::string& bytes, size_t max_length, bool skipping = false) {
    Put("Molvane2.Dat", bytes);
    TextFile f;
    Assign(f, "Molvane2.Dat");
    Reset(f);
    std::vector<std::string> lines;
    // The bound of 100 lines ends the loop with a failed comparison, rather than a hang, should
    // Eof never become true.
    for (int i = 0; !Eof(f) && i < 100; ++i) {
      if (skipping && i % 2 == 1) {
        SkipLn(f);
      } else {
        lines.push_back(ReadLn(f, max_length));
      }
    }
    Close(f);
    return lines;
  }
  // Keeps indexes 0, 2, 4 and so on, the same ones that ReadAll reads rather than skips.
  static std::vector<std::string> EverySecond(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (size_t i = 0; i < lines.size(); i += 2) kept.push_back(lines[i]);
    return kept;
  }
  // Declared before the machine, so the directory is made first and removed last.
  ScratchDirectory dir_;
  TestMachine t;
};

TEST_F(TextFileTest, LineRules) {
  using Lines = std::vector<std::string>;
  // One byte short of a buffer, so a CR appended to it is the buffer's last byte. The reader must
  // then look into the next buffer to decide whether an LF belongs to the line end: in one case it
  // finds "\n" and drops it, in the other the 'n' of "next", which must stay.
  const std::string at_buffer_end = std::string(TextFile::kBufferBytes - 1, 'x');
  struct Case {
    const char* name;
    // Literals with a Ctrl-Z are split after \x1a, since a following 'c' or 'e' would be read as
    // more hex digits. Bytes holding a NUL need an explicit length, or the string would end there.
    std::string bytes;
    size_t max_length;
    Lines lines;
  } cases[] = {
      {"CR LF", "ab\r\ncd\r\n", 255, {"ab", "cd"}},
      {"CR alone", "ab\rcd\r", 255, {"ab", "cd"}},
      {"lone LF stays in the line", "a\nb\r\nc", 255, {"a\nb", "c"}},
      {"only one LF belongs to the line end", "a\r\n\nb\r", 255, {"a", "\nb"}},
      {"only one LF belongs to the second line's end", "a\r\nb\r\n\nc\r", 255, {"a", "b", "\nc"}},
      {"LF first", "\nab\r", 255, {"\nab"}},
      {"empty lines", "\r\r\n\r", 255, {"", "", ""}},
      {"Ctrl-Z ends the file",
       "ab\r\ncd\x1a"
       "ef\r\n",
       255,
       {"ab", "cd"}},
      {"Ctrl-Z at a line start",
       "ab\r\n\x1a"
       "cd\r\n",
       255,
       {"ab"}},
      {"no line end at the end", "ab\r\ncd", 255, {"ab", "cd"}},
      {"empty file", "", 255, {}},
      {"NUL is a character", std::string("a\0b\r", 4), 255, {std::string("a\0b", 3)}},
      {"cut to the field, rest skipped", "abcdef\rgh\r", 3, {"abc", "gh"}},
      {"10000 characters", std::string(10000, 'q') + "\r\nnext", 255, {std::string(255, 'q'), "next"}},
      {"CR LF split over two buffers", at_buffer_end + "\r\nnext\r\n", at_buffer_end.size(), {at_buffer_end, "next"}},
      {"CR as the last byte of a buffer", at_buffer_end + "\rnext", at_buffer_end.size(), {at_buffer_end, "next"}},
      {"a line over several buffers, cut",
       std::string(3 * TextFile::kBufferBytes, 'y') + "\rnext",
       255,
       {std::string(255, 'y'), "next"}},
      {"a skipped line over several buffers",
       "first\r" + std::string(3 * TextFile::kBufferBytes, 'y') + "\r\nnext\r\nlast",
       255,
       {"first", std::string(255, 'y'), "next", "last"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes, c.max_length), c.lines) << c.name;
    // A skipped line ends where a read one does.
    EXPECT_EQ(ReadAll(c.bytes, c.max_length, true), EverySecond(c.lines)) << c.name << ", skipping";
  }
}

// The cases go through the file in step, one line each, so their order is that of the lines:
// "marker" is compared with "marker", then "mark", then "markers". A comparison that fails must
// still consume its whole line, or the later cases would be out of step. The 300 characters count
// as their first 255, so 255 match and the full 300 do not.
TEST_F(TextFileTest, ALineComparedIsTheLineReadLnStores) {
  const std::string long_line = std::string(300, 'z');
  Put("Molvane2.Dat", "marker\r\nmark\r\nmarkers\r\n\r\n" + long_line + "\r\n" + long_line +
                          "\r\nend\x1a"
                          "x\r\n");
  struct Case {
    const char* name;
    std::string text;
    bool equal;
  } cases[] = {
      {"the same", "marker", true},
      {"the line shorter", "marker", false},
      {"the line longer", "marker", false},
      {"an empty line", "", true},
      {"cut to 255 like ReadLn", std::string(255, 'z'), true},
      {"not the whole long line", long_line, false},
      {"up to the Ctrl-Z", "end", true},
      {"past the end of the file", "", true},
  };
  TextFile f;
  Assign(f, "Molvane2.Dat");
  Reset(f);
  for (const Case& c : cases) EXPECT_EQ(ReadLnEquals(f, c.text), c.equal) << c.name;
  Close(f);
}

TEST_F(TextFileTest, AtTheEndLinesAreEmptyAndEofStays) {
  Put("Molvane2.Dat",
      "last\x1a"
      "hidden\r\n");
  TextFile f;
  Assign(f, "Molvane2.Dat");
  Reset(f);
  EXPECT_EQ(ReadLn(f), "last");
  // Ctrl-Z ends the file although bytes follow it, and reading on gives empty lines rather than an
  // error or "hidden".
  EXPECT_TRUE(Eof(f));
  EXPECT_EQ(ReadLn(f), "");
  EXPECT_EQ(ReadLn(f), "");
  EXPECT_TRUE(Eof(f));
  Close(f);
}

TEST_F(TextFileTest, ResetStartsAgainAndCloseReleasesTheHandle) {
  // Written in capitals and assigned in mixed case: the name must be found whatever its case.
  Put("MOLVANE2.DAT", "one\r\ntwo\r\n");
  TextFile f;
  Assign(f, "Molvane2.Dat");
  Reset(f);
  EXPECT_EQ(ReadLn(f), "one");
  Reset(f);
  EXPECT_EQ(ReadLn(f), "one");
  EXPECT_EQ(ReadLn(f), "two");
  // Reset ran twice without a Close between, so a count of 1 shows that the second did not leave
  // the first handle open.
  EXPECT_EQ(t.pc.dos_files.open_count(), 1);
  Close(f);
  EXPECT_EQ(t.pc.dos_files.open_count(), 0);
}

TEST_F(TextFileTest, IoErrorsEndTheProgramWithTheRunTimeReport) {
  std::filesystem::create_directory("folder");
  // This file can be opened, but a read at offset 0 fails since nothing is mapped at that address,
  // which gives an error in the read instead of the open.
  std::filesystem::create_symlink("/proc/self/mem", "unreadable");
  struct Case {
    const char* name;
    const char* file;
    int code;
  } cases[] = {
      {"missing file", "Molvane2.Dat", 2},
      {"path in the name", "sub/Molvane2.Dat", 3},
      {"a directory", "folder", 5},
      {"a read that fails", "unreadable", 100},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case, so that neither the screen text nor the count of open files
    // comes from an earlier one.
    TestMachine m;
    std::string report;
    const int code = RunProgram(
        [&] {
          TextFile f;
          Assign(f, c.file);
          Reset(f);
          ReadLn(f);
          // Reached only if no error ended the program; the code 0 would then match no case.
          Halt(0);
        },
        &report);
    const std::string expected = "Runtime error " + std::to_string(c.code) + ".";
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(report, expected) << c.name;
    EXPECT_EQ(m.Text(1, 1, static_cast<int>(expected.size())), expected) << c.name;
    // The program never calls Close, so a file still open when the read fails must be released as
    // the program ends.
    EXPECT_EQ(m.pc.dos_files.open_count(), 0) << c.name;
  }
}

}  // namespace
}  // namespace platform
