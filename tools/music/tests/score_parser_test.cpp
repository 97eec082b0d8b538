// The text score: what a score says ends up in the module, and every fault names its line
// and column.
#include <gtest/gtest.h>

#include <string>

#include "tools/music/score.h"

namespace tools::score {

using namespace music;
namespace {

// Feeds score text to ParseScore and checks both outcomes: an accepted score is composed into a
// module and compared field by field, and a faulty one must give the expected line, column and
// message. The accepted text goes on through ComposeModule, and its patterns are unpacked again
// before their cells are compared. These three lines come first wherever a test needs a working
// score, so they fix the channel count at two, define instrument 01 alone and shift the line
// numbers of everything appended after them.
constexpr const char* kHeader =
    "title \"Test tune\"\n"
    "channels 2\n"
    "instrument 01 beep volume=48 wave=square length=20\n";

TEST(ParseScore, AScoreBecomesItsModule) {
  const std::string text = std::string(kHeader) +
                           "# a comment line\n"
                           "speed 3\n"
                           "tempo 150\n"
                           "amplification 40\n"
                           "pan 0 255\n"
                           "instrument 02 pad volume=20 wave=saw attack=5 sustain=0.5 decay=10 length=100 loop=8\n"
                           "pattern one\n"
                           "00 C-0 01 40 037 | B-7 02 .. ...   # lowest and highest notes\n"
                           "17 C#4 .. 00 ... | --- .. .. F20\n"
                           "pattern two\n"
                           "63 ... .. .. D00 | ... 02 .. ...\n"
                           "order two one\n"
                           "order two\n";
  const ParsedScore parsed = ParseScore(text);
  // A rejected score must stop the test here, before ComposeModule gets it. The message is built
  // only when the assertion fails, so error is not dereferenced while it is unset.
  ASSERT_FALSE(parsed.error) << parsed.error->line << ":" << parsed.error->column << " " << parsed.error->message;
  const ModuleBuilder builder = ComposeModule(parsed.score);
  const MusicModule& m = builder.Module();
  EXPECT_STREQ(reinterpret_cast<const char*>(m.Song.Name), "Test tune");
  EXPECT_EQ(m.Song.ChannelCount, 2);
  EXPECT_EQ(m.Song.Speed, 3);
  EXPECT_EQ(m.Song.Tempo, 150);
  EXPECT_EQ(m.Song.Amplification, 40);
  EXPECT_EQ(m.Song.ChannelPan[0], 0);
  EXPECT_EQ(m.Song.ChannelPan[1], 255);
  EXPECT_EQ(m.Song.ChannelPan[2], 128) << "channels the score does not pan sit in the middle";
  EXPECT_EQ(m.Song.OrderCount, 3);
  // Orders hold pattern indexes in order of definition: one is 0 and two is 1. The second order
  // line appends to the first instead of replacing it, which gives 1, 0, 1.
  EXPECT_EQ(m.Song.Orders[0], 1);
  EXPECT_EQ(m.Song.Orders[1], 0);
  EXPECT_EQ(m.Song.Orders[2], 1);

  ASSERT_NE(m.Instruments[0], nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(m.Instruments[0]->Name), "beep");
  EXPECT_EQ(m.Instruments[0]->Volume, 48);
  EXPECT_EQ(uint32_t{m.Instruments[0]->Length}, 167u) << "20 ms at 8363 Hz";
  // Compared for equality rather than by a single bit, so a loop flag on an instrument without a
  // loop setting fails too.
  EXPECT_EQ(uint16_t{m.Instruments[0]->Flags}, kSampleSigned);
  EXPECT_EQ(uint16_t{m.Instruments[0]->MiddleCRate}, 8363);
  ASSERT_NE(m.Instruments[1], nullptr);
  EXPECT_EQ(uint16_t{m.Instruments[1]->Flags}, kSampleSigned | kSampleLoop);
  EXPECT_EQ(uint32_t{m.Instruments[1]->LoopEnd - m.Instruments[1]->LoopStart}, 8u * 32u) << "8 cycles of 32 samples";
  EXPECT_EQ(m.Instruments[2], nullptr);

  const PatternRows one = UnpackPatternRows(*m.Patterns[0], 2);
  // Notes count from 1 at C-0, twelve to an octave: C#4 is 4 * 12 + 2 = 50 and B-7 is 7 * 12 + 12
  // = 96. Both ... and --- give note 0. Volumes are hex, and 0xFF marks an empty field, so a
  // written 00 stays a real volume. The last two entries are rows the score leaves out of pattern
  // one; row 63 is written in pattern two only and must not show up here.
  const struct {
    int row, channel;
    PatternCell cell;
  } cells[] = {
      {0, 0, {1, 1, 0x40, 0x0, 0x37}},
      {0, 1, {96, 2, 0xFF, 0, 0}},
      {17, 0, {50, 0, 0x00, 0, 0}},
      {17, 1, {0, 0, 0xFF, 0xF, 0x20}},
      {1, 0, {}},
      {63, 1, {}},
  };
  for (const auto& c : cells) {
    const PatternCell& got = one[c.row][c.channel];
    EXPECT_TRUE(got.note == c.cell.note && got.instrument == c.cell.instrument && got.volume == c.cell.volume &&
                got.command == c.cell.command && got.parameter == c.cell.parameter)
        << "row " << c.row << " channel " << c.channel << ": note " << int{got.note} << " instrument "
        << int{got.instrument} << " volume " << int{got.volume} << " command " << int{got.command} << "/"
        << int{got.parameter};
  }
  const PatternRows two = UnpackPatternRows(*m.Patterns[1], 2);
  EXPECT_EQ(two[63][0].command, 0xD);
  EXPECT_EQ(two[63][1].instrument, 2);
}

TEST(ParseScore, ErrorsNameTheLineAndColumn) {
  const std::string pattern = std::string(kHeader) + "pattern p\n";
  // Columns count from 1 and include leading spaces: the 32 in the indented speed line starts at
  // column 9. Where something is missing, the position is one past the end of the line: "pan 1 2"
  // has seven characters, so the absent third value is at column 8. A missing order list is
  // reported on the line after the last.
  const struct {
    const char* name;
    std::string text;
    int line, column;
    const char* says;
  } cases[] = {
      {"unknown keyword", "tittle \"x\"\n", 1, 1, "unknown keyword"},
      {"title without quotes", "title x\n", 1, 7, "quotes"},
      {"speed out of range", "\n  speed 32\n", 2, 9, "speed"},
      {"tempo not a number", "tempo fast\n", 1, 7, "tempo"},
      {"too few pans", "channels 3\npan 1 2\n", 2, 8, "expected a position"},
      {"instrument out of turn", "instrument 02 x\n", 1, 12, "next instrument is number 01"},
      {"unknown setting", "instrument 01 x wave=sine tone=3\n", 1, 27, "unknown instrument setting"},
      {"bad wave", "instrument 01 x wave=organ\n", 1, 22, "wave must be"},
      {"sustain above 1", "instrument 01 x sustain=1.5\n", 1, 25, "sustain"},
      {"setting without value sign", "instrument 01 x loud\n", 1, 17, "key=value"},
      {"loop with noise", "instrument 01 x noise=0.5 loop=4\n", 1, 27, "neither sweep nor noise"},
      {"loop not a multiple of chorus", "instrument 01 x loop=10 chorus=4\n", 1, 17, "multiple of chorus"},
      {"sample too long", "instrument 01 x rate=65535 length=1500\n", 1, 28, "65535 bytes"},
      {"row before any pattern", "00 C-4 .. .. ... | ... .. .. ...\n", 1, 1, "before the first pattern"},
      {"row 64", pattern + "64 C-4 .. .. ... | ... .. .. ...\n", 5, 1, "row number"},
      {"rows out of order", pattern + "05 C-4 .. .. ... | ... .. .. ...\n05 ... .. .. ... | ... .. .. ...\n", 6, 1,
       "comes after"},
      {"bad note", pattern + "00 E#4 .. .. ... | ... .. .. ...\n", 5, 4, "expected a note"},
      {"octave 8", pattern + "00 C-8 .. .. ... | ... .. .. ...\n", 5, 4, "expected a note"},
      {"instrument not defined", pattern + "00 C-4 02 .. ... | ... .. .. ...\n", 5, 8, "not defined"},
      {"volume with a sign", pattern + "00 C-4 01 -1 ... | ... .. .. ...\n", 5, 11, "volume"},
      {"volume above 40", pattern + "00 C-4 01 41 ... | ... .. .. ...\n", 5, 11, "volume"},
      {"command of two digits", pattern + "00 C-4 01 40 0F | ... .. .. ...\n", 5, 14, "3 hex digits"},
      {"missing bar", pattern + "00 C-4 01 40 ... ... .. .. ...\n", 5, 18, "expected |"},
      {"missing cell", pattern + "00 C-4 01 40 ...\n", 5, 17, "next channel"},
      {"cell too many", pattern + "00 ... .. .. ... | ... .. .. ... | ... .. .. ...\n", 5, 34, "unexpected"},
      {"order names an unknown pattern", pattern + "order p q\n", 5, 9, "no pattern \"q\""},
      {"pattern defined twice", pattern + "pattern p\n", 5, 9, "already defined"},
      {"channels after a pattern", pattern + "channels 4\n", 5, 1, "before the first pattern"},
      {"no order list", pattern, 5, 1, "no order list"},
  };
  for (const auto& c : cases) {
    const ParsedScore parsed = ParseScore(c.text);
    // Ends the whole test when a faulty score is accepted, because the checks below dereference
    // error. A wrong position or message only fails its own case and lets the rest run.
    ASSERT_TRUE(parsed.error) << c.name;
    EXPECT_EQ(parsed.error->line, c.line) << c.name << ": " << parsed.error->message;
    EXPECT_EQ(parsed.error->column, c.column) << c.name << ": " << parsed.error->message;
    EXPECT_NE(parsed.error->message.find(c.says), std::string::npos) << c.name << ": " << parsed.error->message;
  }
}

}  // namespace
}  // namespace tools::score
