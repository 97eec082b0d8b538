// molvane2-tool as an author uses it: every command's --help and the tool's --version, the
// errors a person can act on, and a new issue made, built (once, and again while watched)
// and read in the magazine itself, headless, with its articles shown as they were written.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/scratch_directory.h"
#include "tools/commands/commands.h"
#include "tools/issue/cp437_text.h"

namespace {

// Checks the command line tool from the outside, by exit code, stdout and stderr, and by the files
// it leaves in a scratch folder. Most tests call the tool inside this process through Tool, which
// returns a ToolRun; the watch test starts the real program in a child instead, because a watch
// runs until it is interrupted. Tests of what a reader sees make an issue with "new" or
// WriteThirdIssue, build it, queue keys, waits and dumps in a Magazine, call Run once, and only
// then read the dumps. Build has to come before Run, and script lines added after Run have no
// effect on it.
struct ToolRun {
  int exit_code;
  std::string out, err;
};

// Runs the tool in this process. The arguments are taken by value because argv points into their
// characters; the vector must not grow or shrink once those pointers are taken.
ToolRun Tool(std::vector<std::string> args) {
  args.insert(args.begin(), "molvane2-tool");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = tools::RunTool(static_cast<int>(argv.size()), argv.data());
  // The capture redirects the file descriptor, so text that stdio still buffers has to reach it
  // before the capture is ended.
  std::fflush(stdout);
  ToolRun run{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
  return run;
}

// Both tests that go through every command loop over this list, so a new command is covered only
// once its name stands here.
const char* const kCommands[] = {"new",     "build",   "pack",   "unpack", "check",   "export",  "compose",
                                 "mod2dsm", "picture", "render", "issue",  "preview", "publish", "png2ans"};

TEST(ToolCommands, EveryCommandPrintsItsUsageOnStdoutForHelp) {
  for (const char* name : kCommands) {
    for (const char* help : {"--help", "-h"}) {
      const ToolRun run = Tool({name, help});
      EXPECT_EQ(run.exit_code, 0) << name << " " << help;
      // rfind with position 0 can match only at the very start, so nothing may be printed ahead of
      // the usage. The space after the name keeps a longer name from passing for a shorter one.
      EXPECT_EQ(run.out.rfind("usage: molvane2-tool " + std::string(name) + " ", 0), 0u) << run.out;
      EXPECT_EQ(run.err, "") << name;
    }
  }
  const ToolRun all = Tool({"--help"});
  EXPECT_EQ(all.exit_code, 0);
  // The list has each command on a line of its own, indented by two spaces; the line end and the
  // spaces keep a name inside some description from counting.
  for (const char* name : kCommands)
    EXPECT_NE(all.out.find("\n  " + std::string(name) + " "), std::string::npos) << name;
}

TEST(ToolCommands, VersionIsTheProjects) {
  const ToolRun run = Tool({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  // The version macro is joined to its neighbours as adjacent string literals, so it must expand
  // to a quoted string.
  EXPECT_EQ(run.out, "molvane2-tool " MOLVANE_VERSION "\n");
}

TEST(ToolCommands, AWrongCommandLineSaysWhatIsWrongWithTheCommandsPrefixAndUsage) {
  for (const char* name : kCommands) {
    // Four operands are expected to be too many for each command. Exit code 2 marks a wrong
    // command line, unlike the 1 that a failed build returns further down.
    const ToolRun run = Tool({name, "a", "b", "c", "d"});
    EXPECT_EQ(run.exit_code, 2) << name;
    EXPECT_EQ(run.err.rfind("molvane2-tool " + std::string(name) + ": ", 0), 0u) << run.err;
    // The error comes first and the usage starts on a line of its own after it; both are on
    // stderr, which leaves stdout empty.
    EXPECT_NE(run.err.find("\nusage: molvane2-tool " + std::string(name) + " "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << name;
  }
  // With no command to name, the message carries the tool's bare prefix and points to --help in
  // place of a usage text.
  const ToolRun unknown = Tool({"print"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_EQ(unknown.err, "molvane2-tool: unknown command \"print\"; molvane2-tool --help lists them\n");
}

TEST(ToolCommands, ErrorsNameWhatAPersonCanActOn) {
  platform::ScratchDirectory dir;
  const std::string d = dir.path().string();
  dir.Write(
      "song.score",
      "instrument 01 beep length=10\npattern a\n00 C-4 01 .. ... | ... .. .. ... | ... .. .. ... | ... .. .. ...\n"
      "order a\n");
  // A RIFF file of the wrong form: bytes 8 to 11 say WAVE where a module has DSMF, so it passes
  // the first four bytes and fails on the form.
  dir.Write("junk.DSM", "RIFF....WAVE");
  // The cases below need song.DSM and the issue folder, so a failure here ends the test at once.
  // Otherwise the cases would report a missing input instead of the error they are about.
  ASSERT_EQ(Tool({"compose", d + "/song.score", d + "/song.DSM"}).exit_code, 0);
  ASSERT_EQ(Tool({"new", d + "/issue"}).exit_code, 0);
  // Each case spoils one thing only: a rate, an input, or an output path in the folder "none",
  // which is never made. The last case packs the scratch folder itself, whose issue lies one level
  // down, so there is no contents.txt at its top.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"a rate the card cannot play",
       {"render", d + "/song.DSM", d + "/x.wav", "--card", "1", "--rate", "44100"},
       "molvane2-tool render: the Sound Blaster cannot start at 44100 Hz; it plays 4000-22050 Hz\n"},
      {"a file that is no module",
       {"render", d + "/junk.DSM", d + "/x.wav"},
       "molvane2-tool render: cannot load " + d +
           "/junk.DSM: it is not a music module (a RIFF form \"DSMF\") (module error 4)\n"},
      {"a module that cannot be written",
       {"compose", d + "/song.score", d + "/none/song.DSM"},
       "molvane2-tool compose: cannot write " + d + "/none/song.DSM: No such file or directory\n"},
      {"export into a file",
       {"export", "/dev/null", d + "/song.score"},
       "molvane2-tool export: cannot read /dev/null\n"},
      {"a magazine file that cannot be written",
       {"pack", d + "/issue", d + "/none/M.Dat"},
       "molvane2-tool pack: cannot write " + d + "/none/M.Dat: No such file or directory\n"},
      {"sources that are not there",
       {"pack", d, d + "/M.Dat"},
       d + "/contents.txt: cannot read it (No such file or directory); it lists the issue's items (molvane2-tool new "
           "DIR makes a skeleton, "
           "molvane2-tool unpack FILE.Dat DIR the sources of a magazine file)\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_NE(run.exit_code, 0) << c.name;
    // Only the start of stderr is compared, up to the length of the expected text, so further
    // lines may follow it. The exact exit code is left open as well; it just must not be 0.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.name;
  }
}

TEST(UnpackCommand, AFileWithWhatLiesOutsideItsItemsComesBackThroughPack) {
  platform::ScratchDirectory dir;
  const std::string d = dir.path().string();
  // One item in the section Reviews, with "old note" ahead of the section and "tail" behind the
  // 0x1A byte. Those two pieces belong to no item, and they are the two extra files unpack
  // reports. Lines end in a bare CR.
  const std::string magazine = "old note\rReviews\r\x15\x1c\rTitle\rMe\rAbout it\r\r\x15\x1c\rEOS\r\x1atail";
  dir.Write("M.Dat", magazine);
  const ToolRun unpack = Tool({"unpack", d + "/M.Dat", d + "/src"});
  ASSERT_EQ(unpack.exit_code, 0) << unpack.err;
  EXPECT_EQ(unpack.out, "molvane2-tool unpack: 1 item and 2 files of what lies outside them written to " + d +
                            "/src (list: " + d + "/src/contents.txt)\n");
  const ToolRun pack = Tool({"pack", d + "/src", d + "/N.Dat"});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  // Notes do not stop pack; this odd file draws five of them and is still written.
  EXPECT_NE(pack.out.find("checked: no problems, 5 notes"), std::string::npos) << pack.out << pack.err;
  // The round trip must give back every byte, including what lies outside the item. Comparing
  // inside EXPECT_TRUE keeps the control bytes out of a failure message.
  EXPECT_TRUE(platform::ReadWholeFile(dir.path() / "N.Dat") == magazine);
}

// The magazine run headless on the issue in `issue`, from a key script; the text dumps it
// writes are read back by name.
class Magazine {
 public:
  // `intro`: the script's first lines, which take the run to the main menu.
  explicit Magazine(std::filesystem::path issue, std::string intro = "wait 20000\n")
      : issue_(std::move(issue)), script_(std::move(intro)) {}
  // Lines run in the order they are added, after the intro given to the constructor.
  void Script(const std::string& line) { script_ += line + "\n"; }
  // Writes the script beside the issue folder and runs the program on it through the shell,
  // waiting for it to end. Text looks for the dumps in that same folder. The callers expect 124
  // from a run that went through.
  int Run() {
    const std::filesystem::path script = issue_.parent_path() / "script.txt";
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before the program starts.
    std::ofstream(script) << script_;
    const std::string command = std::string(MOLVANE2_PROGRAM) + " --headless " + script.string() + " --issue " +
                                issue_.string() + " --no-sound >" + (issue_.parent_path() / "run.log").string() +
                                " 2>&1";
    const int status = std::system(command.c_str());
    // -1 lies outside the 0 to 255 of an exit code, so a shell that was killed or could not be
    // started cannot be taken for a program's own status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Text(const std::string& name) const { return platform::ReadWholeFile(issue_.parent_path() / name); }
  // Row `row` (1-based) of a text dump.
  std::string Row(const std::string& name, int row) const {
    std::string text = Text(name);
    // Each round drops one line: for row 3 of "a\nb\nc\n" two rounds leave "c\n", and the first
    // line of that is the answer. A row past the end is no error; it gives whatever follows the
    // last line end, often nothing.
    for (int r = 1; r < row && text.find('\n') != std::string::npos; ++r) text.erase(0, text.find('\n') + 1);
    return text.substr(0, text.find('\n'));
  }
  // Opens item 1 of main-menu entry `entry` (1-based) from the main menu and comes back to it,
  // dumping the section menu and the article's first page.
  void Visit(int entry, const std::string& menu_dump, const std::string& page_dump) {
    // Entry 4 takes three Downs. The count starts from the first entry on each visit, so this
    // relies on the highlight standing there again whenever the main menu comes back.
    for (int i = 1; i < entry; ++i) Script("key Down");
    // Each key is followed by a wait so that the next dump or key meets a finished screen. The
    // first two Enters open the section and its item 1; the last Enter and the Esc lead back to
    // the main menu, where the next Visit has to begin.
    for (const std::string& step :
         std::vector<std::string>{"key Enter", "wait 6000", "text " + menu_dump, "key Enter", "wait 6000",
                                  "text " + page_dump, "key Enter", "wait 6000", "key Esc", "wait 6000"})
      Script(step);
  }

 private:
  std::filesystem::path issue_;
  std::string script_;
};

// Finds the title that the magazine should show for the first item of a section, by reading the
// issue's sources rather than anything the tool has built.
std::string ListedTitle(const std::filesystem::path& issue, const std::string& section) {
  std::ifstream list(issue / "contents.txt");
  std::string line;
  // The loop has no body: it stops on the line that equals the section name exactly, or at the end
  // of the list.
  while (std::getline(list, line) && line != section) {
  }
  std::getline(list, line);
  // The line after the section name is its first item, an indented path; for "  kelpie/News1.txt"
  // the first non-blank is at index 2 and the path starts there.
  std::ifstream item(issue / line.substr(line.find_first_not_of(' ')));
  std::getline(item, line);
  if (line.ends_with('\r')) line.pop_back();
  // The 7 characters of "Title: " are cut off. Going to code page 437 and back leaves the title as
  // that character set can hold it, which is the form the text dumps are compared in.
  return tools::Cp437ToUtf8(tools::Utf8ToCp437(line.substr(7)).bytes);
}

// The order is that of the main menu, since entry s is checked against element s - 1. The spelling
// has to equal the section lines in contents.txt, odd capitals included.
const char* const kSections[] = {"Intro", "Articles", "InterViews", "Artworks", "Reviews", "Promos"};

TEST(NewIssue, BuildsAndEverySectionOpensInTheMagazine) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue3";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  const ToolRun build = Tool({"build", issue.string()});
  ASSERT_EQ(build.exit_code, 0) << build.err;
  EXPECT_NE(build.out.find("checked: no problems"), std::string::npos) << build.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(issue / "Molvane2.DSM"));
  // The folder now exists and is filled, so "new" has to refuse it and not reset an author's work.
  EXPECT_EQ(Tool({"new", issue.string()}).exit_code, 1) << "a second new writes over nothing";

  Magazine magazine(issue);
  // All six visits go into one script and one run, so this also checks that each visit really ends
  // at the main menu; a visit that got stuck would spoil the dumps after it.
  for (int s = 1; s <= 6; ++s)
    magazine.Visit(s, "menu" + std::to_string(s) + ".txt", "page" + std::to_string(s) + ".txt");
  EXPECT_EQ(magazine.Run(), 124) << magazine.Text("run.log");
  for (int s = 1; s <= 6; ++s) {
    const std::string title = ListedTitle(issue, kSections[s - 1]);
    const std::string menu = magazine.Text("menu" + std::to_string(s) + ".txt");
    // The first item is listed with its title in angle brackets, "<1> <title>"; later items have
    // no brackets around theirs.
    EXPECT_NE(menu.find("<1> <" + title + ">"), std::string::npos) << kSections[s - 1] << "\n" << menu;
    const std::string page = magazine.Text("page" + std::to_string(s) + ".txt");
    // The blank after the title proves that the shown title ends where the source's does.
    EXPECT_NE(page.find("title  : " + title + " "), std::string::npos) << kSections[s - 1] << "\n" << page;
    EXPECT_EQ(page.find("Missing from the magazine file"), std::string::npos) << kSections[s - 1];
  }
}

TEST(NewIssue, Utf8AndAnsiArticlesAreShownAsWritten) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  // The first article line (a rule here) is never shown; the second stands on row 1.
  std::ofstream(issue / "intro/welcome.txt", std::ios::binary)
      << "Title: Caf\u00e9 \u2554\u2550\u2557\nAuthor: Ren\u00e9e\nDescription: UTF-8\n\n"
      << "\u2500\u2500\u2500\u2500\n"
      << "\u2554\u2550\u2550\u2557 caf\u00e9 \u00e0 la cr\u00e8me \u2591\u2592\u2593\u2588 \u2665 \u00bd\n"
      << "\x1b[1;36m\u2502\x1b[0m\ttab\n";
  // A SAUCE record is 128 bytes: 7 of mark and version, 35 of title, then 85 blanks and a NUL
  // here, and 7 + 35 + 85 + 1 = 128. The Qs fill the title field so that any leak of the record
  // onto the screen is easy to find.
  const std::string sauce = "SAUCE00" + std::string(35, 'Q') + std::string(85, ' ') + std::string(1, '\0');
  // This header and drawing are raw code page 437 with CRLF ends: 0x82 is an e with an acute
  // accent and 0xC9 a box corner. The 0x1A ends the text, and the SAUCE record follows it. The
  // title holds the byte 3 on purpose, for the refusal below.
  std::ofstream(issue / "artworks/drawing.ans", std::ios::binary)
      << "Title: Drawn \x03\r\nAuthor: ANSI\r\nDescription: CP437\r\n\r\n\x1b[0m\r\n"
      << "\xc9\xcd\xbb \xb0\xb1\xb2\xdb \x82t\x82\r\n\xc8\xcd\xbc\r\n\x1a" << sauce;
  const ToolRun build = Tool({"build", issue.string()});
  ASSERT_EQ(build.exit_code, 1) << "a control code in the .ans title is refused";
  // The fault is named by file and line, and the character by its decimal code, because it cannot
  // be seen in a message.
  EXPECT_NE(build.err.find(issue.string() + "/artworks/drawing.ans:1: title holds the control character 3"),
            std::string::npos)
      << build.err;
  // The same file without the control character; the rest is unchanged, so the build that now
  // succeeds shows that the title alone was at fault.
  std::ofstream(issue / "artworks/drawing.ans", std::ios::binary)
      << "Title: Drawn\r\nAuthor: ANSI\r\nDescription: CP437\r\n\r\n\x1b[0m\r\n"
      << "\xc9\xcd\xbb \xb0\xb1\xb2\xdb \x82t\x82\r\n\xc8\xcd\xbc\r\n\x1a" << sauce;
  ASSERT_EQ(Tool({"build", issue.string()}).exit_code, 0);

  Magazine magazine(issue);
  magazine.Visit(1, "intro.txt", "welcome.txt");
  magazine.Visit(4, "artworks.txt", "drawing.txt");
  EXPECT_EQ(magazine.Run(), 124) << magazine.Text("run.log");
  // A dumped row is always 80 columns wide, but size() counts bytes and a box character takes
  // three in UTF-8. The caller therefore gives the width in columns, and it has to be counted by
  // hand when a text changes.
  const auto padded = [](const std::string& text, int columns) { return text + std::string(80 - columns, ' '); };
  EXPECT_EQ(
      magazine.Row("welcome.txt", 1),
      padded("\u2554\u2550\u2550\u2557 caf\u00e9 \u00e0 la cr\u00e8me \u2591\u2592\u2593\u2588 \u2665 \u00bd", 29));
  // The tab has become six spaces, and the colour codes take no room: 1 + 6 + 3 = 10 columns.
  EXPECT_EQ(magazine.Row("welcome.txt", 2), padded("\u2502      tab", 10));
  EXPECT_NE(magazine.Text("welcome.txt").find("title  : Caf\u00e9 \u2554\u2550\u2557"), std::string::npos);
  EXPECT_NE(magazine.Text("welcome.txt").find("author : Ren\u00e9e"), std::string::npos);
  // The bytes of the .ans file come out as the UTF-8 of the same characters: 3 + 1 + 4 + 1 + 3 =
  // 12 columns.
  EXPECT_EQ(magazine.Row("drawing.txt", 1), padded("\u2554\u2550\u2557 \u2591\u2592\u2593\u2588 \u00e9t\u00e9", 12));
  EXPECT_EQ(magazine.Row("drawing.txt", 2), padded("\u255a\u2550\u255d", 3));
  // The drawing has two rows, so a blank third row shows that reading stopped at the 0x1A.
  EXPECT_EQ(magazine.Row("drawing.txt", 3), std::string(80, ' ')) << "nothing of the SAUCE record";
  EXPECT_EQ(magazine.Text("drawing.txt").find("QQQ"), std::string::npos);
}

TEST(NewIssue, AnEditorsOwnAnsIsShownRowByRowUnderItsSauceTitle) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  // As an editor saves it: a clear first, no line ends, the record's title and author.
  std::string sauce = "SAUCE00" + std::string("Sunrise") + std::string(28, ' ') + "Vela" + std::string(16, ' ');
  // The title field is 7 + 28 = 35 bytes and the author field 4 + 16 = 20. With the 7 byte mark
  // that makes 62, so 66 zeros fill the record up to its 128 bytes.
  sauce += std::string(128 - sauce.size(), '\0');
  // There is no Title or Author header here, so both have to come from the record. Eighty
  // characters fill a row exactly, and the next one must start the following row without a line
  // end and without leaving a blank row between.
  std::ofstream(issue / "artworks/drawing.ans", std::ios::binary)
      << "\x1b[2J\x1b[1;33m" << std::string(80, '#') << "\x1b[0;36m" << std::string(80, '=') << "end\x1a" << sauce;
  const ToolRun build = Tool({"build", issue.string()});
  ASSERT_EQ(build.exit_code, 0) << build.err;

  Magazine magazine(issue);
  magazine.Visit(4, "artworks.txt", "drawing.txt");
  EXPECT_EQ(magazine.Run(), 124) << magazine.Text("run.log");
  EXPECT_NE(magazine.Text("artworks.txt").find("<1> <Sunrise>"), std::string::npos) << magazine.Text("artworks.txt");
  // The drawing's own first row is on row 1; unlike in a text article with a header, no first line
  // is held back.
  EXPECT_EQ(magazine.Row("drawing.txt", 1), std::string(80, '#'));
  EXPECT_EQ(magazine.Row("drawing.txt", 2), std::string(80, '='));
  EXPECT_EQ(magazine.Row("drawing.txt", 3), "end" + std::string(77, ' '));
  EXPECT_NE(magazine.Text("drawing.txt").find("author : Vela"), std::string::npos) << magazine.Text("drawing.txt");
}

TEST(BuildCommand, RefusesAnIssueWithoutOneTune) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  // The skeleton has one tune already, so a copy under another name makes two. Build must not pick
  // one by itself; it names both.
  std::filesystem::copy_file(issue / "music.score", issue / "other.score");
  ToolRun run = Tool({"build", issue.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("more than one tune (music.score, other.score); keep one .mod or .score file"),
            std::string::npos)
      << run.err;
  // Both go, which takes the issue from too many tunes to none; that is a different message with
  // the same exit code.
  std::filesystem::remove(issue / "music.score");
  std::filesystem::remove(issue / "other.score");
  run = Tool({"build", issue.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("no music; put the issue's tune here"), std::string::npos) << run.err;
  // The operand has to be an issue folder; a file inside one is refused.
  EXPECT_EQ(Tool({"build", (issue / "contents.txt").string()}).exit_code, 1);
}

// The smallest 4-channel ProTracker module: one 32-byte sample played at C-3 on row 0 of its
// one pattern.
std::string TinyMod() {
  // The header is 1084 bytes: a 20 byte title, 31 sample records of 30, the song length and
  // restart bytes, 128 orders and the 4 byte mark. One pattern follows, 64 rows of 4 channels with
  // 4 bytes each, which is 1024.
  std::string mod(1084 + 1024, '\0');
  mod.replace(0, 4, "tiny");
  // The first sample record starts at byte 20 and has its length at offset 22, high byte first and
  // counted in words. 16 words are the 32 bytes added at the end.
  mod[20 + 23] = 16;  // sample 1: 16 words
  mod[20 + 25] = 64;  // volume
  mod[20 + 29] = 1;   // no loop
  mod[950] = 1;       // one order, pattern 0
  mod.replace(1080, 4, "M.K.");
  const int period = 428;
  // A cell starts with the 12 bit period: 428 is 0x1AC, so the bytes are 0x01 and 0xAC. The upper
  // half of the first byte belongs to the sample number and stays 0.
  mod[1084] = static_cast<char>(period >> 8);
  mod[1085] = static_cast<char>(period & 0xFF);
  // The upper half holds the low bits of the sample number; the lower half is the effect, none
  // here.
  mod[1086] = 0x10;  // sample 1
  // Sample data is signed 8 bit and comes after the last pattern. This is a ramp in steps of 8,
  // from -128 to 120.
  for (int i = 0; i < 32; ++i) mod += static_cast<char>(i * 8 - 128);
  return mod;
}

TEST(BuildCommand, AProTrackerModuleInTheMusicSlotIsConverted) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  // The skeleton's own tune must go first, or the build would stop at two tunes.
  std::filesystem::remove(issue / "music.score");
  std::ofstream(issue / "Tune.MOD", std::ios::binary) << TinyMod();
  const ToolRun run = Tool({"build", issue.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The module is named by its extension in capitals, and the build reports the conversion under
  // mod2dsm's prefix.
  EXPECT_NE(run.out.find("molvane2-tool mod2dsm: " + (issue / "Molvane2.DSM").string() + ": "), std::string::npos)
      << run.out;
  const std::string module = platform::ReadWholeFile(issue / "Molvane2.DSM");
  // In a RIFF file bytes 4 to 7 are the size, so the form is read from byte 8.
  EXPECT_EQ(module.substr(0, 4), "RIFF");
  EXPECT_EQ(module.substr(8, 4), "DSMF");
}

// Waits up to 20 s for the file to hold the text; the watcher looks twice a second.
bool Eventually(const std::filesystem::path& file, const std::string& text) {
  // 200 looks with 100 ms between them give the 20 s. The file is read anew each time because
  // another process is writing it.
  for (int i = 0; i < 200; ++i) {
    if (platform::ReadWholeFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(BuildCommand, WatchBuildsAgainWhenASourceChangesAndEndsOnCtrlC) {
  // With the system's change events, and without them (inotify made to fail), when the watch
  // looks at the sources itself.
  const struct {
    const char* name;
    const char* preload;  // a library put before the tool's own, or none
    const char* told;     // what the watch says of how it watches
  } runs[] = {
      {"change events", nullptr, "watching "},
      {"no change events", MOLVANE_NO_INOTIFY_PRELOAD,
       "no change events from the system here (Function not implemented); looking at the sources twice a second "
       "instead"},
  };
  for (const auto& run : runs) {
    platform::ScratchDirectory dir;
    const std::filesystem::path issue = dir.path() / "issue", log = dir.path() / "watch.log";
    ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0) << run.name;
    // A child process is needed because the watch ends only on a signal, and because the preload
    // has to be in the environment before the program is loaded.
    const pid_t child = fork();
    if (child == 0) {
      // stderr is made a copy of stdout's descriptor, so both share one position in the log and
      // cannot overwrite each other. _exit leaves without running the exit handlers the child has
      // inherited from the test program.
      if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(126);
      if (run.preload != nullptr) {
        setenv("LD_PRELOAD", run.preload, 1);
        // A sanitizer's run time would refuse a library loaded before its own.
        const char* asan = getenv("ASAN_OPTIONS");
        // Appended to what is set already, so the options of the surrounding test run stay in
        // force.
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
      }
      execl(MOLVANE2_TOOL_PROGRAM, "molvane2-tool", "build", issue.c_str(), "--watch", static_cast<char*>(nullptr));
      // Reached only when the program could not be started; execl does not return otherwise.
      _exit(127);
    }
    ASSERT_GT(child, 0) << run.name;
    // The line ends on both sides make this a match of a whole line, so "News" inside a longer
    // title does not count. It also waits for the first build, which must be done before the
    // source is changed.
    EXPECT_TRUE(Eventually(issue / "Molvane2.Dat", "\r\nNews\r\n")) << run.name;
    EXPECT_NE(platform::ReadWholeFile(log).find(tools::CommandPrefix("build") + run.told), std::string::npos)
        << run.name << "\n"
        << platform::ReadWholeFile(log);
    // The change to the source is all that is done here; the watch has to notice it and build
    // without another command.
    std::ofstream(issue / "intro/news.txt") << "Title: Fresh news\nAuthor: Me\nDescription: Changed\n\n\nText\n";
    EXPECT_TRUE(Eventually(issue / "Molvane2.Dat", "\r\nFresh news\r\n")) << run.name << "\n"
                                                                          << platform::ReadWholeFile(log);
    // A title of 31 characters is refused. The log is waited for first, because only after the
    // refusal does it mean anything that the magazine file still holds the earlier title.
    std::ofstream(issue / "intro/news.txt") << "Title: " << std::string(31, 'x') << "\nAuthor: Me\nDescription: D\n\n";
    EXPECT_TRUE(Eventually(log, "title is 31 characters")) << run.name;
    EXPECT_NE(platform::ReadWholeFile(issue / "Molvane2.Dat").find("\r\nFresh news\r\n"), std::string::npos)
        << run.name << ": a refused build leaves the last good file";
    // This is the signal that Ctrl+C sends. The watch has to end by itself with exit code 0; a
    // child killed by the signal would fail WIFEXITED.
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child) << run.name;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.name << ": " << status;
  }
}

// Issue #3 of a magazine of its own: its name, number and running text, six sections of its
// own names and item counts with main-menu entries naming them, its own title and main-menu
// pictures, and the skeleton's tune.
void WriteThirdIssue(const std::filesystem::path& issue) {
  // Starts from the skeleton, so that what is not replaced below, above all the tune, is there for
  // the build.
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  const std::vector<std::pair<std::string, int>> sections = {{"News", 2},  {"Tides", 1},  {"Reefs", 3},
                                                             {"Gulls", 1}, {"Shells", 1}, {"Wrecks", 2}};
  std::string words =
      "name: Kelpie\nnumber: 3\nrunning text 1: kelpie issue #3 rides the tide\n"
      "running text 2: press a key and the tide brings the menu back\n";
  std::string contents, labels;
  // The picture rows of the seven menu entries; row 13 is left free between the fourth and the
  // fifth.
  const int rows[] = {9, 10, 11, 12, 14, 15, 16};
  for (size_t s = 0; s < 7; ++s) {
    const std::string label = s < 6 ? sections[s].first : "leave";
    // Each entry is written twice: here for issue.txt, with a backslash and an e standing for the
    // escape byte, and below for the picture with the real byte. Text and colours must agree,
    // since the build compares the picture with the entries.
    const std::string normal = "\\e[1;30m:\\e[0;36m" + label + "\\e[1;30m:";
    words += "menu " + std::to_string(s + 1) + ": " + normal + "\nmenu " + std::to_string(s + 1) +
             " highlighted: \\e[1;37m:\\e[1;36m" + label + "\\e[1;37m:\\e[0m\n";
    // The label starts at column 7 with its colon, so the first letter is in column 8. For the
    // first section the cursor goes to row 9, column 7, and the N of News stands at row 9, column
    // 8, the place the picture test expects in its message.
    labels += "\x1b[" + std::to_string(rows[s]) + ";7H\x1b[0;37m\x1b[1;30m:\x1b[0;36m" + label + "\x1b[1;30m:";
    // The seventh entry leaves the magazine; it has a label but no section, so no name, count or
    // items follow.
    if (s == 6) break;
    const auto& [name, count] = sections[s];
    // The count has to match the number of files listed under the section in contents.txt; both
    // come from the same value here.
    words += "section " + std::to_string(s + 1) + " name: " + name + "\nsection " + std::to_string(s + 1) +
             " items: " + std::to_string(count) + "\n";
    contents += name + "\n";
    for (int k = 1; k <= count; ++k) {
      const std::string file = "kelpie/" + name + std::to_string(k) + ".txt";
      contents += "  " + file + "\n";
      std::filesystem::create_directories(issue / "kelpie");
      // The empty line ends the header. The "-- --" takes the place of the first article line,
      // which is never shown, so the sentence the tests look for comes second.
      std::ofstream(issue / file) << "Title: " << name << " item " << k << "\nAuthor: the kelpie crew\n"
                                  << "Description: about " << name << " " << k << "\n\n-- --\n"
                                  << "The article of " << name << " item " << k << ".\n";
    }
  }
  std::ofstream(issue / "issue.txt") << words;
  std::ofstream(issue / "contents.txt") << contents;
  std::filesystem::create_directories(issue / "pictures");
  std::ofstream(issue / "pictures/TitlePicture.ans") << "\x1b[12;30H\x1b[1;37mKELPIE ISSUE 3 TITLE";
  std::ofstream(issue / "pictures/MainMenuPicture.ans")
      << "\x1b[3;30H\x1b[1;36mKELPIE MAIN MENU" << labels << "\x1b[16;65H\x1b[0;32m%";
}

TEST(IssueFolder, AThirdIssueShowsItsNameSectionsPicturesAndItemsInEveryScreen) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "kelpie3";
  WriteThirdIssue(issue);
  const ToolRun build = Tool({"build", issue.string()});
  ASSERT_EQ(build.exit_code, 0) << build.err;
  EXPECT_NE(build.out.find("Molvane2.Iss: Kelpie #3, 2 pictures of its own"), std::string::npos) << build.out;

  // Replaces the default intro but keeps its total, 3000 + 17000 = 20000, so the visits still
  // begin at the main menu. The title picture is dumped on the way, before it gives way.
  Magazine magazine(issue, "wait 3000\ntext title.txt\nwait 17000\ntext menu.txt\n");
  // Help and pause are each opened, dumped and closed with a key, so that the visits that follow
  // find the main menu again.
  for (const char* step : {"key F1", "wait 3000", "text help.txt", "key x", "wait 3000", "key Ctrl+P", "wait 3000",
                           "text pause.txt", "key x", "wait 3000"})
    magazine.Script(step);
  for (int s = 1; s <= 6; ++s)
    magazine.Visit(s, "menu" + std::to_string(s) + ".txt", "page" + std::to_string(s) + ".txt");
  EXPECT_EQ(magazine.Run(), 124) << magazine.Text("run.log");

  EXPECT_NE(magazine.Text("title.txt").find("KELPIE ISSUE 3 TITLE"), std::string::npos) << magazine.Text("title.txt");
  const std::string menu = magazine.Text("menu.txt");
  EXPECT_NE(menu.find("KELPIE MAIN MENU"), std::string::npos) << menu;
  for (const char* entry : {":News:", ":Tides:", ":Reefs:", ":Gulls:", ":Shells:", ":Wrecks:", ":leave:"})
    EXPECT_NE(menu.find(entry), std::string::npos) << entry << "\n" << menu;
  // The first running text appears on two screens at different rows, 24 in the help and 18 in the
  // pause; both must take it from the issue.
  EXPECT_NE(magazine.Row("help.txt", 24).find("kelpie issue #3 rides the tide"), std::string::npos)
      << magazine.Row("help.txt", 24);
  EXPECT_NE(magazine.Row("pause.txt", 18).find("kelpie issue #3 rides the tide"), std::string::npos)
      << magazine.Row("pause.txt", 18);
  // Repeats the names and counts that WriteThirdIssue uses, in the same order; a change there has
  // to be made here too.
  const struct {
    const char* name;
    int count;
  } sections[] = {{"News", 2}, {"Tides", 1}, {"Reefs", 3}, {"Gulls", 1}, {"Shells", 1}, {"Wrecks", 2}};
  for (int s = 1; s <= 6; ++s) {
    const std::string name = sections[s - 1].name;
    const std::string list = magazine.Text("menu" + std::to_string(s) + ".txt");
    EXPECT_NE(list.find("<1> <" + name + " item 1>"), std::string::npos) << name << "\n" << list;
    EXPECT_NE(list.find("about " + name + " 1"), std::string::npos) << name << "'s description";
    const int count = sections[s - 1].count;
    // Item 1 was checked in its bracketed form above. The last item stands without brackets and
    // with two spaces after its number, as in "<3>  Reefs item 3".
    if (count > 1) {
      EXPECT_NE(list.find("<" + std::to_string(count) + ">  " + name + " item " + std::to_string(count)),
                std::string::npos)
          << name << " lists " << count << " items\n"
          << list;
    }
    // For Reefs, with 3 items, a "<4>" anywhere in the list would mean an entry too many.
    EXPECT_EQ(list.find("<" + std::to_string(count + 1) + ">"), std::string::npos) << name << " lists no more";
    const std::string page = magazine.Text("page" + std::to_string(s) + ".txt");
    EXPECT_NE(page.find("The article of " + name + " item 1."), std::string::npos) << name << "\n" << page;
    EXPECT_NE(page.find("title  : " + name + " item 1"), std::string::npos) << name;
  }
}

TEST(IssueFolder, APictureThatBreaksItsRulesIsNamedAtItsRowAndColumn) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "kelpie3";
  WriteThirdIssue(issue);
  ASSERT_EQ(Tool({"build", issue.string()}).exit_code, 0);
  // Kept from a good build, to show below that a refused build does not touch the finished issue
  // file.
  const std::string built = platform::ReadWholeFile(issue / "Molvane2.Iss");
  // Each case gives one picture file its fault. The colour in a message is the text mode number,
  // not the ANSI one: 31 is red, which is colour 4, and 36 is cyan, colour 3. The third case uses
  // the program's own menu picture, whose label has an i where the issue's entry "News" has its N.
  const struct {
    const char* name;
    const char* file;
    std::string ans;
    std::string fault;
  } cases[] = {
      {"artwork below its rows", "ExitPicture.ans", "\x1b[20;5H\x1b[1;37mX",
       "pictures/ExitPicture.ans: row 20, column 5: artwork outside rows 4-15"},
      {"a colour no picture uses", "HelpPicture.ans", "\x1b[2;3H\x1b[0;31mX",
       "pictures/HelpPicture.ans: row 2, column 3: colour 4 is not one of 2, 3, 7, 8, 11, 15"},
      {"the program's own menu labels under the issue's entries", "MainMenuPicture.ans",
       platform::ReadWholeFile(std::filesystem::path(MOLVANE_PICTURE_SOURCES) / "MainMenuPicture.ans"),
       "pictures/MainMenuPicture.ans: row 9, column 8: menu entry 1 differs: expected 'N' in colour 3, found 'i' in "
       "colour 3"},
      {"a picture the magazine has not", "Logo.ans", "x", "pictures/Logo.ans: not one of the nine pictures"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = issue / "pictures" / c.file;
    // Of the four files only MainMenuPicture.ans exists at this point; for the others this is
    // empty, which tells the end of the loop whether to delete or to put back.
    const std::string kept = platform::ReadWholeFile(file);
    std::ofstream(file, std::ios::binary) << c.ans;
    const ToolRun build = Tool({"build", issue.string()});
    EXPECT_EQ(build.exit_code, 1) << c.name;
    EXPECT_NE(build.err.find(c.fault), std::string::npos) << c.name << "\n" << build.err;
    EXPECT_EQ(platform::ReadWholeFile(issue / "Molvane2.Iss"), built) << c.name << ": the issue file is left as it was";
    // The folder is returned to its good state after each case, so that the next one fails for its
    // own fault and not for this one.
    if (kept.empty()) {
      std::filesystem::remove(file);
    } else {
      std::ofstream(file, std::ios::binary) << kept;
    }
  }
  // Without a main menu picture of its own, the magazine's would show its own labels under
  // the issue's entries.
  std::filesystem::remove(issue / "pictures/MainMenuPicture.ans");
  const ToolRun build = Tool({"build", issue.string()});
  EXPECT_EQ(build.exit_code, 1);
  EXPECT_NE(build.err.find("issue.txt: its menu entries are not the labels the magazine's own main menu picture "
                           "carries (MainMenuPicture: row 9, column 8: menu entry 1 differs"),
            std::string::npos)
      << build.err;
}

TEST(IssueFolder, PreviewDrawsAnItemsFirstPageAsTheMagazineShowsIt) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "kelpie3";
  WriteThirdIssue(issue);
  ASSERT_EQ(Tool({"build", issue.string()}).exit_code, 0);
  Magazine magazine(issue);
  // Two Downs lead to the third entry, Reefs, and one more Down in its list to item 2. Visit
  // cannot be used because it opens item 1 and makes text dumps, and this needs a screen shot.
  for (int i = 0; i < 2; ++i) magazine.Script("key Down");
  for (const char* step :
       {"key Enter", "wait 6000", "key Down", "wait 500", "key Enter", "wait 6000", "shot magazine.png"})
    magazine.Script(step);
  EXPECT_EQ(magazine.Run(), 124) << magazine.Text("run.log");
  const std::string preview = (dir.path() / "preview.png").string();
  const ToolRun run = Tool({"preview", (issue / "kelpie/Reefs2.txt").string(), preview});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Without this, two files that were both empty would pass the comparison that follows.
  EXPECT_FALSE(magazine.Text("magazine.png").empty());
  // The PNG files are compared byte for byte, so the preview must agree in encoding as well as in
  // every pixel.
  EXPECT_TRUE(platform::ReadWholeFile(preview) == magazine.Text("magazine.png"))
      << "the preview of Reefs item 2 is not the magazine's screen of it";

  const ToolRun picture = Tool({"preview", (issue / "pictures/TitlePicture.ans").string(), preview});
  ASSERT_EQ(picture.exit_code, 0) << picture.err;
  const ToolRun sheet = Tool({"preview", issue.string(), preview});
  ASSERT_EQ(sheet.exit_code, 0) << sheet.err;
  // Nine pictures and ten items, four tiles of 360x200 to a row with 8 between them.
  EXPECT_NE(sheet.out.find(": 1480x1048"), std::string::npos) << sheet.out;
  // issue.txt lies in the issue folder but is neither an item nor a picture, so there is nothing
  // to draw.
  const ToolRun stray = Tool({"preview", (issue / "issue.txt").string(), preview});
  EXPECT_EQ(stray.exit_code, 1);
  EXPECT_NE(stray.err.find("issue.txt: neither an item listed in"), std::string::npos) << stray.err;
}

TEST(IssueFolder, PublishPutsTheExportAndAZipWithFileIdDizInOneFolder) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "kelpie3", out = dir.path() / "out";
  WriteThirdIssue(issue);
  // No build is run before this; publish has to build the issue itself.
  const ToolRun run = Tool({"publish", issue.string(), out.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(platform::ReadWholeFile(out / "export/index.html").find("<h1>Kelpie #3</h1>"), std::string::npos);
  EXPECT_NE(platform::ReadWholeFile(out / "export/index.html").find("<h2>Reefs</h2>"), std::string::npos);
  // The zip takes its name from the issue folder, kelpie3, not from the magazine's name and
  // number.
  const std::string zip = (out / "kelpie3.zip").string();
  ASSERT_TRUE(std::filesystem::is_regular_file(zip)) << run.out;
  const std::string listing = (dir.path() / "listing.txt").string();
  // -Z1 lists bare names in archive order, and -p writes one member to stdout with its line ends
  // as stored. The test needs unzip on the machine.
  ASSERT_EQ(std::system(("unzip -Z1 " + zip + " >" + listing + " && unzip -p " + zip + " FILE_ID.DIZ >" +
                         (dir.path() / "diz.txt").string())
                            .c_str()),
            0);
  EXPECT_EQ(platform::ReadWholeFile(listing), "FILE_ID.DIZ\nMolvane2.Dat\nMolvane2.DSM\nMolvane2.Iss\n");
  // Long lines are wrapped between words: the item line is 44 characters up to "Shells,", and "
  // Wrecks" would make it 51, so that name moves to a line of its own.
  EXPECT_EQ(
      platform::ReadWholeFile(dir.path() / "diz.txt"),
      "Kelpie #3\r\nan electronic magazine for the text screen\r\n10 items: News, Tides, Reefs, Gulls, Shells,\r\n"
      "Wrecks\r\nread it with: molvane2 --issue DIR\r\n");
  // The header lacks its closing empty line and other fields, so the build inside publish fails,
  // even though the output folder still holds the earlier result.
  std::ofstream(issue / "kelpie/News1.txt") << "Title: no header end\n";
  EXPECT_EQ(Tool({"publish", issue.string(), out.string()}).exit_code, 1) << "a build that fails publishes nothing";
}

}  // namespace
