/*
 * Drives SectionMenu() with scripted keys, then checks screen memory and `state`. A test fills the
 * index, schedules its keys and calls the menu, which runs until Enter or Esc, so the keys have to
 * be scheduled before the call. Type() also records shots_, where shots_[i] shows the screen after
 * i keys; DownsThenEnter() records none, and its test reads the final screen with Now().
 */
#include "shell/section_menu.h"

#include "screen/text_screen.h"
#include "shell/tests/shell_fixture.h"

namespace shell::testing {
namespace {

class SectionMenuTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    screen::SetTextMode80x28();
  }
  // Fills the index with "Title k" and "Description k" for k = 1..count.
  void Fill(int16_t count) {
    state.SectionItemCount = count;
    for (int k = 1; k <= count; ++k) {
      SectionIndex.Titles[k] = "Title " + std::to_string(k);
      SectionIndex.Descriptions[k] = "Description " + std::to_string(k);
    }
  }
  // Two spaces here stand where Highlight() has a space and "<", so a title keeps its column when
  // the highlight reaches it: "Title 4" starts at offset 5 either way.
  std::string Neighbour(int k) { return "<" + std::to_string(k) + ">  Title " + std::to_string(k); }
  std::string Highlight(int k) { return "<" + std::to_string(k) + "> <Title " + std::to_string(k) + ">"; }
};

// The list rows 15 to 21 and the description row as they should read with h highlighted.
struct Expected {
  const char* name;
  int16_t count;
  int downs;
  std::vector<int> above;  // items on rows 17, 16, 15
  std::vector<int> below;  // items on rows 19, 20, 21
};

TEST_F(SectionMenuTest, RowsAroundTheHighlight) {
  const Expected cases[] = {
      {"h = 1", 15, 0, {}, {2, 3, 4}},
      {"h = 2", 15, 1, {1}, {3, 4, 5}},
      {"h = 3", 15, 2, {2, 1}, {4, 5, 6}},
      {"h = 13 of 15", 15, 12, {12, 11, 10}, {14, 15}},
      {"h = 15 of 15", 15, 14, {14, 13, 12}, {}},
      {"one item", 1, 0, {}, {}},
  };
  for (const Expected& c : cases) {
    // Drops the entries of the case before: "one item" follows a 15-item case, whose titles 2 to
    // 15 would otherwise still be in the index.
    SectionIndex = {};
    shots_.clear();
    Fill(c.count);
    DownsThenEnter(c.downs);
    SectionMenu();
    const Shot s = Now();
    const int h = c.downs + 1;
    EXPECT_EQ(state.SelectedItem, h) << c.name;
    EXPECT_EQ(state.LastKey, 13) << c.name;
    for (int i = 1; i <= 3; ++i) {
      // A row with no item must read as empty. With h = 13 of 15, `below` holds two items, so i =
      // 3 expects "" on row 21; Row() drops trailing blanks, so cleared cells count as empty.
      const std::string up = i <= static_cast<int>(c.above.size()) ? Neighbour(c.above[i - 1]) : "";
      const std::string down = i <= static_cast<int>(c.below.size()) ? Neighbour(c.below[i - 1]) : "";
      EXPECT_EQ(s.Row(18 - i, 2), up) << c.name << ", row " << 18 - i;
      EXPECT_EQ(s.Row(18 + i, 2), down) << c.name << ", row " << 18 + i;
    }
    EXPECT_EQ(s.Row(18, 2), Highlight(h)) << c.name;
    EXPECT_EQ(s.Row(26, 4), "Description " + std::to_string(h)) << c.name;
  }
}

TEST_F(SectionMenuTest, Colours) {
  Fill(3);
  Type({kDown, kEnter});
  SectionMenu();
  // Taken after Down and before Enter. The reference is bound once the menu has returned, since a
  // later push into shots_ could move its elements.
  const Shot& s = shots_[1];
  // Row 18: "<2> <Title 2>": brackets cyan, number and title white.
  const std::string highlight = "<2> <Title 2>";
  const uint8_t highlight_attrs[] = {3, 15, 3, 3, 3, 15, 15, 15, 15, 15, 15, 15, 3};
  for (size_t i = 0; i < highlight.size(); ++i) {
    EXPECT_EQ(s.Char(2 + i, 18), highlight[i]) << "highlight column " << 2 + i;
    EXPECT_EQ(s.Attr(2 + i, 18), highlight_attrs[i]) << "highlight column " << 2 + i;
  }
  // Row 17: "<1>  Title 1": brackets dark grey, number and title light grey.
  const uint8_t neighbour_attrs[] = {8, 7, 8, 8, 8, 7, 7, 7, 7, 7, 7, 7};
  for (size_t i = 0; i < sizeof neighbour_attrs; ++i)
    EXPECT_EQ(s.Attr(2 + i, 17), neighbour_attrs[i]) << "neighbour column " << 2 + i;
  EXPECT_EQ(s.Attr(4, 26), 7);
}

TEST_F(SectionMenuTest, NoWrapAroundAndItemsFromTenTakeTwoColumns) {
  Fill(10);
  // Thirteen keys: one Up, eleven Downs and Enter. Up leaves item 1, nine Downs reach item 10 in
  // shots_[10], and two more change nothing by shots_[12].
  Type({kUp, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kEnter});
  SectionMenu();
  EXPECT_EQ(shots_[1].Row(18, 2), Highlight(1)) << "Up on item 1";
  EXPECT_EQ(shots_[10].Row(18, 2), Highlight(10));
  EXPECT_EQ(shots_[10].Row(17, 2), Neighbour(9));
  EXPECT_EQ(shots_[12].Row(18, 2), Highlight(10)) << "Down on the last item";
  EXPECT_EQ(shots_[12].Row(19, 2), "");
  EXPECT_EQ(state.SelectedItem, 10);
}

TEST_F(SectionMenuTest, OneItemSectionStaysOnItemOne) {
  Fill(1);
  Type({kUp, kDown, kEnter});
  SectionMenu();
  for (size_t i = 0; i < shots_.size(); ++i) {
    EXPECT_EQ(shots_[i].Row(18, 2), Highlight(1)) << "shot " << i;
    for (int row : {15, 16, 17, 19, 20, 21}) EXPECT_EQ(shots_[i].Row(row, 2), "") << "shot " << i << " row " << row;
  }
  EXPECT_EQ(state.SelectedItem, 1);
  EXPECT_EQ(state.LastKey, 13);
}

TEST_F(SectionMenuTest, EscLeavesTheHighlightedItemToo) {
  Fill(4);
  Type({kDown, kDown, kEsc});
  SectionMenu();
  // Esc stores the item just as Enter does, so LastKey, 27 here and 13 for Enter, tells the two
  // ways out apart.
  EXPECT_EQ(state.SelectedItem, 3);
  EXPECT_EQ(state.LastKey, 27);
}

TEST_F(SectionMenuTest, OtherKeysAreIgnoredAndPlainCodesActLikeArrows) {
  Fill(5);
  // "P" is 80 like Down, "H" is 72 like Up; F1 gives 0 and 59, "x" is 120: all three ignored.
  Type({Char('x'), kF1, Char('P'), Char('P'), Char('H'), kEnter});
  SectionMenu();
  EXPECT_EQ(shots_[2].Row(18, 2), Highlight(1));
  EXPECT_EQ(shots_[4].Row(18, 2), Highlight(3));
  EXPECT_EQ(state.SelectedItem, 2);
}

TEST_F(SectionMenuTest, KeysTypedAheadAreLost) {
  Fill(5);
  const platform::TimeNs start = t.clock.Now();
  t.pc.At(start + kKeyGapNs, [this] {
    // Both Downs arrive at one moment. The first moves the highlight to item 2 and the second is
    // thrown away; were it kept, item 3 would be selected.
    t.pc.keyboard.Push(kDown.character, kDown.scan_code);
    t.pc.keyboard.Push(kDown.character, kDown.scan_code);
  });
  // Enter comes a full gap later, or it would be lost with the second Down and the menu would go
  // on waiting.
  t.pc.At(start + 2 * kKeyGapNs, [this] { t.pc.keyboard.Push(kEnter.character, kEnter.scan_code); });
  SectionMenu();
  EXPECT_EQ(state.SelectedItem, 2);
}

TEST_F(SectionMenuTest, ClearingCoversOnly27Columns) {
  Fill(2);
  SectionIndex.Titles[1] = std::string(30, 'A');
  Type({kDown, kEnter});
  SectionMenu();
  // "<1> <" + 30 A + ">" ran to column 37; after Down only columns 2 to 28 were cleared
  // before "<2> <Title 2>" was drawn, so the old tail stays in columns 29 to 37.
  EXPECT_EQ(shots_[0].Row(18, 2), "<1> <" + std::string(30, 'A') + ">");
  EXPECT_EQ(shots_[1].Text(2, 18, 27), "<2> <Title 2>" + std::string(14, ' '));
  EXPECT_EQ(shots_[1].Row(18, 29), std::string(8, 'A') + ">");
}

TEST_F(SectionMenuTest, LongDescriptionsStayOnTheirRow) {
  for (int length : {76, 77, 78}) {
    Fill(1);
    // From column 4 a row has room for 77 characters. The "Z" marks the last one: it is shown at
    // lengths 76 and 77, and at 78 it is the one cut off.
    SectionIndex.Descriptions[1] = std::string(length - 1, 'd') + "Z";
    uint8_t* mem = t.pc.vga.memory.data();
    // Text running on would overwrite the marks on rows 25 and 27, and a scroll would disturb
    // those on rows 1 and 28.
    for (int row : {1, 25, 27, 28})
      for (int col = 1; col <= 80; ++col) mem[(row - 1) * 160 + (col - 1) * 2] = '#';
    Type({kEnter});
    SectionMenu();
    const Shot s = Now();
    const std::string shown = length <= 77 ? SectionIndex.Descriptions[1] : std::string(76, 'd') + "d";
    EXPECT_EQ(s.Text(4, 26, static_cast<int>(shown.size())), shown) << length;
    for (int row : {1, 25, 27, 28}) EXPECT_EQ(s.Text(1, row, 80), std::string(80, '#')) << length << ", row " << row;
  }
}

TEST_F(SectionMenuTest, ControlCharactersInTitlesAndDescriptionsShowAsTheirGlyphs) {
  for (const std::string& control : kControlCharacters) {
    const std::string code = std::to_string(static_cast<unsigned char>(control[0]));
    screen::SetTextMode80x28();
    // Without this, shots_[0] and shots_[1] would still be those of the first control character.
    shots_.clear();
    Fill(2);
    // The character sits mid-string because Row() strips zero bytes at the end, which would hide
    // the zero character.
    SectionIndex.Titles[1] = "ab" + control + "cd";
    SectionIndex.Descriptions[1] = "first" + control + "second";
    Type({kDown, kEnter});
    SectionMenu();
    EXPECT_EQ(shots_[0].Row(18, 2), "<1> <ab" + control + "cd>") << code;
    EXPECT_EQ(shots_[0].Row(19, 2), "<2>  Title 2") << code;
    EXPECT_EQ(shots_[0].Row(26, 4), "first" + control + "second") << code;
    EXPECT_EQ(shots_[1].Row(17, 2), "<1>  ab" + control + "cd") << code;
    EXPECT_EQ(shots_[1].Row(26, 4), "Description 2") << code;
    for (const Shot& s : shots_) EXPECT_EQ(s.Row(27), "") << code << ": nothing runs on below the description";
  }
}

}  // namespace
}  // namespace shell::testing
