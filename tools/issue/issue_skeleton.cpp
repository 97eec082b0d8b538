/*
 * Builds in memory the complete set of starter files for a new magazine issue; nothing here
 * touches the disk. One pass over the shell's section table drives it: each item gets a name from
 * its section and number, the name selects the content, and the resulting path goes both into the
 * returned list and into the contents text, so the two cannot disagree. The fixed texts and the
 * finished contents are put in front once that pass is over. All output is constant apart from
 * what the shell's table and words supply.
 */
#include "tools/issue/issue_skeleton.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/issue.h"
#include "shell/shell_state.h"
#include "tools/issue/issue_words.h"

namespace tools {

namespace {

// A raw string, copied out byte for byte: backslashes and quotes need no escapes, but a closing
// parenthesis directly followed by a double quote would end it early. The limits quoted in the
// prose are plain text, so a changed limit has to be changed here by hand.
constexpr std::string_view kReadme = R"(# Writing this issue

`molvane2-tool build .` makes `Molvane2.Dat` (the text), `Molvane2.DSM` (the music) and
`Molvane2.Iss` (the issue's name, sections and pictures) here from the files beside this README; `molvane2 --issue .` then opens the issue. While you write,
keep `molvane2-tool build . --watch` running in one terminal and the magazine in another: the
files are made again whenever you save one, and the magazine reads the text anew for every
page it shows, so the next page (or the section menu, opened again) shows your change.

## The files

- `issue.txt` names the magazine and the issue (the window's and the web page's title), holds
  the two sentences of the running text of the help and pause screens, and gives each of the
  six sections its name, its number of items (1 to 20) and its main-menu entry; its comment
  says how. Change a section's name there and in `contents.txt` together.
- `contents.txt` lists the sections (in any order), and under each its item files in the
  order its menu lists them, as many as `issue.txt` gives it.
- `pictures/NAME.ans`, when you want a picture of your own in place of the magazine's: any of
  `TitlePicture`, `IntroLogoPicture`, `MainMenuPicture`, `SectionMenuPicture`,
  `ArticlePicture`, `HelpPicture`, `PausePicture`, `SoundSetupPicture`, `ExitPicture`.
  `molvane2-tool picture NAME FILE.png` shows the magazine's own, `molvane2-tool png2ans`
  makes a start from a PNG, and `molvane2-tool preview pictures/NAME.ans OUT.png` shows yours.
  The build checks each against its picture's rules (its rows, the places the program writes
  over, the main menu's entry labels as `issue.txt` gives them, the colours 2, 3, 7, 8, 11
  and 15 on black) and names the row and column of anything wrong.
- One file per item. It starts with three lines and an empty one, then the article:

      Title: at most 30 characters
      Author: at most 30 characters
      Description: at most 76 characters, shown under the section menu

  An item file is either `.txt`, written in UTF-8 (every character must be one of the 256
  of code page 437, the PC's character set: box lines, shade blocks and accents are), or
  `.ans`, in code page 437 as an ANSI editor saves it (its SAUCE record at the end is left
  out; without the three lines, the record gives the title and author, and the whole file
  is the article; lines past column 80 are split into screen rows). The build names the
  file, line and column of everything it cannot take, all in one run.
- Colour: the article may carry ANSI escape sequences, written as they are (the escape
  character, code 27, then `[1;36m` and so on; in most editors Ctrl+V then Esc types it):
  `m` colours (0, 1, 5, 7, 30 to 37, 40 to 47), `H` `A` `B` `C` `D` cursor moves, `K`
  clearing to the end of the row, `s` `u` save and restore; the build refuses the others.
- The article viewer shows 18 lines a page, 80 columns wide. It never shows an article's
  first line (leave it empty, or let it set the colour). A line may hold 255 bytes,
  escape sequences included, and draw 80 columns; an article up to 32767 lines.
- Characters whose code the magazine acts on instead of showing them cannot stand in the
  text: the arrows left and right, the bullet, the note and their kin (codes 7 to 13, 26,
  27 of code page 437). Tabs and the other control codes are kept as written.

## The music

One tune at the top of this directory: `music.score`, a text score (its first lines tell the
format) that `molvane2-tool compose` compiles, or instead a 4-channel ProTracker module
`music.mod`, converted as `molvane2-tool mod2dsm` converts one. Keep only one of them.
)";

// The pitched instruments are tuned by rate and cycle together: 16726 samples a second over 64
// samples a period gives about 261.3 Hz, middle C, for C-4. Changing one without the other detunes
// them. By ProTracker's timing, tempo 125 makes a tick 20 ms and speed 6 makes a row 120 ms, so
// the 64 rows last 7.68 seconds.
constexpr std::string_view kScore =
    R"(# The issue's tune: replace it by your own score, or delete it and put a 4-channel
# ProTracker module (music.mod) here instead.
#
# The score in short: the header lines, then one line per instrument (numbered 01, 02, ...
# in hex, its sound made from the settings on the line), then patterns of 64 rows and the
# order they play in. A pattern row is its number 00..63 and one cell per channel split by
# |: note (C-4, C#4; --- none), instrument, volume (hex 00..40) and command (3 hex digits,
# ProTracker's: F06 speed, C20 volume, A01 slide down, ...); dots leave a field empty and
# rows left out are empty. Instrument settings: volume=0..64, wave=none|sine|triangle|saw|
# square|pulse, cycle=samples a period, rate=HZ of C-4, length=MS, attack=MS, decay=MS,
# sustain=0..1, noise=0..1, color=0..0.99, sweep=X sweepms=MS, loop=CYCLES, seed=N.
title "New issue"
channels 4
speed 6
tempo 125
amplification 24
pan 96 160 128 128

instrument 01 bass volume=52 wave=saw cycle=64 rate=16726 attack=2 decay=160 sustain=0.45 length=500 loop=8
instrument 02 lead volume=44 wave=pulse cycle=64 rate=16726 attack=6 decay=250 sustain=0.6 length=700 loop=16
instrument 03 hat volume=30 wave=none rate=32000 noise=1 decay=10 length=70 seed=7

pattern tune
00 A-2 01 .. ... | A-4 02 .. ... | ... 03 .. ... | ... .. .. ...
04 ... .. .. ... | ... .. .. ... | C-5 03 .. ... | ... .. .. ...
08 ... .. .. ... | C-5 02 .. ... | C-5 03 .. ... | ... .. .. ...
12 ... .. .. ... | ... .. .. ... | C-5 03 .. ... | ... .. .. ...
16 F-2 01 .. ... | E-5 02 .. ... | C-5 03 .. ... | ... .. .. ...
20 ... .. .. ... | ... .. .. ... | C-5 03 .. ... | ... .. .. ...
24 ... .. .. ... | D-5 02 .. ... | C-5 03 .. ... | ... .. .. ...
28 ... .. .. ... | ... .. .. ... | C-5 03 .. ... | ... .. .. ...
32 C-3 01 .. ... | C-5 02 .. ... | C-5 03 .. ... | ... .. .. ...
36 ... .. .. ... | ... .. .. ... | C-5 03 .. ... | ... .. .. ...
40 ... .. .. ... | G-4 02 .. ... | C-5 03 .. ... | ... .. .. ...
44 ... .. .. ... | ... .. .. ... | C-5 03 .. ... | ... .. .. ...
48 G-2 01 .. ... | B-4 02 .. ... | C-5 03 .. ... | ... .. .. ...
52 ... .. .. ... | ... .. .. ... | C-5 03 .. ... | ... .. .. ...
56 ... .. .. ... | D-5 02 .. ... | C-5 03 .. ... | ... .. .. ...
60 ... .. .. ... | ... .. .. ... | C-5 03 .. ... | ... .. .. ...

order tune
)";

// The article in colour, with its escape sequences as the author writes them.
constexpr std::string_view kWelcome =
    "Title: Welcome\n"
    "Author: the editors\n"
    "Description: What this issue brings, in colour\n"
    "\n"
    "\n"
    "\x1b[1;36m  Welcome to the new issue!\x1b[0;37m\n"
    "\n"
    "  This is a placeholder article in \x1b[0;32mcolour\x1b[0;37m. Each colour is an escape\n"
    "  sequence: \x1b[1;37mESC[1;37m\x1b[0;37m gives white, \x1b[0;36mESC[0;36m\x1b[0;37m cyan, "
    "\x1b[1;30mESC[1;30m\x1b[0;37m dark grey.\n"
    "\n"
    "  Replace this text with your own; README.md says how.\n";

// The three line feeds after the description end that line, give the empty line that closes the
// header, and leave the article's first line empty, since the viewer never shows it. The fixed
// ending of the description takes 23 of its 76 characters, which leaves 53 for `what`; "InterViews
// item 10" uses 18.
std::string Placeholder(std::string_view title, std::string_view what) {
  return "Title: " + std::string(title) + "\nAuthor: the editors\nDescription: " + std::string(what) +
         " - waiting for its text\n\n\n  " + std::string(what) +
         " goes here. Replace this file's text with your own.\n";
}

// A small drawing in code page 437 with colours, saved as ANSI editors save one: CR LF line
// ends, then a Ctrl-Z and a SAUCE record of the file's title, author and size.
std::string Drawing() {
  // Five line ends: three header lines, the separator, and the article's unseen first line. The
  // record's line count below adds the same 5.
  std::string art =
      "Title: A drawing\r\nAuthor: the editors\r\nDescription: A placeholder picture in code page 437\r\n\r\n\r\n";
  // Each row draws two blanks and an 18-column box. Colour carries over from row to row: the first
  // sets cyan, the next three return to it before their right border, and the last resets it, so
  // rows cannot be reordered freely.
  const std::string_view rows[] = {
      "\x1b[0;36m  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one row, which the formatter splits
      "  "
      "\xBA\x1b[1;30m\xB0\xB0\xB1\xB1\xB2\xB2\x1b[0;37m\xDB\xDB\xDB\xDB\x1b[1;30m\xB2\xB2\xB1\xB1\xB0\xB0\x1b[0;"
      "36m\xBA",
      "  \xBA\x1b[1;37m   a drawing    \x1b[0;36m\xBA",
      "  "
      "\xBA\x1b[1;30m\xB0\xB0\xB1\xB1\xB2\xB2\x1b[0;37m\xDB\xDB\xDB\xDB\x1b[1;30m\xB2\xB2\xB1\xB1\xB0\xB0\x1b[0;"
      "36m\xBA",
      "  \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\x1b[0m",
  };
  for (std::string_view row : rows) art += std::string(row) + "\r\n";
  // Taken before the Ctrl-Z and the record are appended, because SAUCE counts only the content in
  // its file size.
  const size_t size = art.size();
  std::string sauce = "SAUCE00";
  // `text` must not be longer than `width`: the subtraction is unsigned and would wrap to a huge
  // count. "A drawing" in 35 columns gets 26 blanks.
  const auto field = [&](std::string_view text, size_t width) {
    sauce += std::string(text) + std::string(width - text.size(), ' ');
  };
  // With the 7 bytes of id and version before it, the title starts at offset 7 and the author at
  // 42, where ReadSauce looks for them. Order and widths are therefore fixed.
  field("A drawing", 35);
  field("the editors", 20);
  field("", 20);
  field("20270101", 8);
  // Low byte first, whatever the host's byte order: a size of 600 (0x258) becomes 58 02 00 00.
  for (int shift = 0; shift < 32; shift += 8) sauce += static_cast<char>((size >> shift) & 0xFF);
  sauce += '\x01';  // characters
  sauce += '\x01';  // ANSi
  // The brace list keeps the NULs, which a string literal would stop at. It holds four 16-bit
  // numbers, low byte first: 80 columns, then 5 + 5 = 10 lines, then two unused.
  sauce += std::string{'\x50', '\0', static_cast<char>(std::size(rows) + 5), '\0', '\0', '\0', '\0', '\0'};
  // These 24 bytes bring the record to exactly 128. The first is the comment count at offset 104;
  // zero means no comment block is looked for.
  sauce += std::string(1 + 1 + 22, '\0');  // no comments, no flags, no font name
  // The record has to be the very last thing in the file, as FindSauce checks only the final 128
  // bytes.
  return art + '\x1a' + sauce;
}

// File names for the items of each section: its own words for the first ones, then numbered.
std::string ItemName(std::string_view section, int item) {
  // Two digits keep the names in order when sorted: 2 gives "-02", 12 gives "-12".
  const std::string number = (item < 10 ? "-0" : "-") + std::to_string(item);
  // From item 3 on the name stays "credits", and Reviews has a single name, so paths are distinct
  // only while Intro has at most three items and Reviews one.
  if (section == "Intro") return item == 1 ? "welcome" : item == 2 ? "news" : "credits";
  if (section == "Reviews") return "review";
  if (section == "Articles") return "article" + number;
  if (section == "InterViews") return "interview" + number;
  // SkeletonIssue recognises "drawing" and "welcome" by these exact words; renamed here, they
  // would become ordinary placeholders.
  if (section == "Artworks") return item == 1 ? "drawing" : "artwork" + number;
  return "promo" + number;
}

}  // namespace

std::vector<SourceFile> SkeletonIssue() {
  std::vector<SourceFile> files;
  std::string contents(kContentsHeading);
  for (const shell::SectionEntry& section : shell::SectionTable) {
    const std::string folder = SectionFolder(section.SectionName);
    contents += "\n" + std::string(section.SectionName) + "\n";
    for (int item = 1; item <= section.SectionItemCount; ++item) {
      const std::string name = ItemName(section.SectionName, item);
      std::string bytes;
      // Items are UTF-8 text unless they are the drawing, whose code page 437 bytes need the .ans
      // reading.
      std::string extension = ".txt";
      if (name == "welcome") {
        bytes = kWelcome;
      } else if (name == "drawing") {
        bytes = Drawing();
        extension = ".ans";
      } else {
        std::string title = name;
        // Subtracting 32 makes an ASCII small letter a capital, so the name must start with a to
        // z, as all of ItemName's do: "interview-02" becomes "Interview 02".
        title[0] = static_cast<char>(title[0] - 32);
        for (char& c : title)
          if (c == '-') c = ' ';
        bytes = Placeholder(title, std::string(section.SectionName) + " item " + std::to_string(item));
      }
      const std::string path = folder + "/" + name + extension;
      contents += "  " + path + "\n";
      files.push_back({path, std::move(bytes)});
    }
  }
  // Done last because the contents text is complete only after the loop. The items keep their menu
  // order behind these four.
  files.insert(files.begin(), {{std::string(kContentsFile), std::move(contents)},
                               {"README.md", std::string(kReadme)},
                               {"music.score", std::string(kScore)},
                               {std::string(kIssueWordsFile), IssueWordsText(shell::OwnWords())}});
  return files;
}

}  // namespace tools
