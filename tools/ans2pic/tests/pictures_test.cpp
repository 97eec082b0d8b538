// The linked picture data: built from the .ans sources, within the rules, and fitting what
// the program draws over it.
#include "screen/pictures/pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/test_machine.h"
#include "screen/ansi.h"
#include "screen/text_screen.h"
#include "shell/main_menu.h"
#include "tools/ans2pic/picture_rules.h"
#include "tools/ans2pic/picture_source.h"

namespace {

// Turns linked bytes back into a canvas so that the rules of the converter can be run on them.
// Cells are in the same order in both, the character at 2 * i and its attribute after it.
tools::ans2pic::Canvas CanvasOf(const screen::ScreenPicture& picture) {
  tools::ans2pic::Canvas canvas;
  for (size_t i = 0; i < canvas.cells.size(); ++i)
    canvas.cells[i] = {picture.Cells()[2 * i], picture.Cells()[2 * i + 1]};
  return canvas;
}

// Opened as binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, which shows up later as a picture that differs from its source.
std::string Source(std::string_view name) {
  std::ifstream in(std::string(MOLVANE_PICTURE_SOURCES) + "/" + std::string(name) + ".ans", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LinkedPictures, AreTheirSourcesConvertedAndWithinTheirRules) {
  ASSERT_EQ(screen::AllPictures().size(), 9u);
  for (const tools::ans2pic::PictureRules& rules : tools::ans2pic::AllRules()) {
    const screen::ScreenPicture* picture = screen::FindPicture(rules.name);
    ASSERT_NE(picture, nullptr) << rules.name;
    const uint8_t header[6] = {80, 0, 100, 0, 0x80, 0x3E};
    EXPECT_EQ(std::memcmp(picture->bytes.data(), header, 6), 0) << rules.name;

    // Converts the source afresh and compares the whole result with the linked bytes, so an edited
    // .ans whose picture data was not generated again fails here.
    const tools::ans2pic::ReadResult source = tools::ans2pic::ConvertPicture(rules, Source(rules.name));
    ASSERT_TRUE(source.problems.empty()) << rules.name;
    EXPECT_TRUE(tools::ans2pic::PictureBytes(source.canvas) == picture->bytes)
        << rules.name << " differs from its source";

    const tools::ans2pic::Canvas linked = CanvasOf(*picture);
    // The rules are run on the linked cells as well, apart from the source they came from.
    EXPECT_TRUE(tools::ans2pic::CheckPicture(rules, linked).empty()) << rules.name;
    int artwork = 0;
    for (const tools::ans2pic::Cell& cell : linked.cells) {
      if (tools::ans2pic::IsBlank(cell)) {
        // A blank in another form, such as NUL or a grey space, would look right but is not what
        // the converter stores.
        EXPECT_EQ(cell, (tools::ans2pic::Cell{32, 0x0F})) << rules.name;
      } else {
        ++artwork;
      }
    }
    // A blank picture can satisfy the rules, as TitlePicture does, so an emptied source would pass
    // without this count.
    EXPECT_GT(artwork, 100) << rules.name << " has hardly any artwork";
  }
}

// Compares addresses, so FindPicture must return the element of the set itself; the order of the
// pictures within a set is fixed by the indexes.
TEST(LinkedPictures, SetsHoldTheirPicturesInOrder) {
  struct {
    const char* name;
    const screen::ScreenPicture* expected;
  } cases[] = {
      {"ExitPicture", &screen::kExitSet[0]},       {"TitlePicture", &screen::kShellSet[0]},
      {"MainMenuPicture", &screen::kShellSet[1]},  {"SectionMenuPicture", &screen::kShellSet[2]},
      {"ArticlePicture", &screen::kShellSet[3]},   {"SoundSetupPicture", &screen::kSetupSet[0]},
      {"PausePicture", &screen::kSetupSet[1]},     {"HelpPicture", &screen::kSetupSet[2]},
      {"IntroLogoPicture", &screen::kSetupSet[3]},
  };
  for (const auto& c : cases) EXPECT_EQ(screen::FindPicture(c.name), c.expected) << c.name;
  EXPECT_EQ(screen::FindPicture("NoSuchPicture"), nullptr);
  // Nine different pictures.
  for (size_t i = 0; i < 9; ++i) {
    // Starting at i + 1 takes a pair once and keeps a picture from being compared with itself.
    for (size_t j = i + 1; j < 9; ++j) {
      EXPECT_FALSE(screen::AllPictures()[i].picture->bytes == screen::AllPictures()[j].picture->bytes)
          << screen::AllPictures()[i].name << " and " << screen::AllPictures()[j].name;
    }
  }
}

TEST(LinkedPictures, MainMenuCarriesTheEntriesAsTheMenuDrawsThem) {
  platform::TestMachine t;
  // The writer's state is global and outlives a test, so what an earlier one left is cleared
  // before AnsiInit.
  screen::ansi = {};
  screen::AnsiInit();
  screen::ShowPicture(screen::MainMenuPicture(), 1, 1);
  // The 80 by 25 screen at two bytes a cell. It is copied because the entries are then written
  // over the same memory.
  std::array<uint8_t, 4000> before;
  std::memcpy(before.data(), platform::ScreenMemory(), before.size());
  for (const shell::MenuEntry& entry : shell::kMenuEntries) {
    // An entry's text is written from column 7 and brings its own leading spaces, so the start
    // column is the same for the entries.
    screen::AnsiGotoXY(7, static_cast<uint8_t>(entry.row));
    screen::WriteAnsi(entry.normal);
  }
  // Blank cells under the leading spaces may change attribute; nothing visible may change.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const int at = screen::CellOffset(column, row);
      const tools::ans2pic::Cell was{before[at], before[at + 1]};
      const tools::ans2pic::Cell now{t.Char(column, row), t.Attr(column, row)};
      EXPECT_TRUE(was == now || (tools::ans2pic::IsBlank(was) && tools::ans2pic::IsBlank(now)))
          << "column " << column << ", row " << row;
    }
  }
  // Highlighting an entry changes only its colours.
  for (const shell::MenuEntry& entry : shell::kMenuEntries) {
    // Columns 7 to 22, read while the normal text is on the screen. Letters alone are compared, so
    // a highlighted text of another length or with a shifted letter fails, but a new colour does
    // not.
    const std::string text = t.Text(7, entry.row, 16);
    screen::AnsiGotoXY(7, static_cast<uint8_t>(entry.row));
    screen::WriteAnsi(entry.highlighted);
    EXPECT_EQ(t.Text(7, entry.row, 16), text) << "row " << entry.row;
  }
}

}  // namespace
