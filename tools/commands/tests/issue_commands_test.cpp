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

struct ToolRun {
  int exit_code;
  std::string out, err;
};

ToolRun Tool(std::vector<std::string> args) {
  args.insert(args.begin(), "molvane2-tool");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = tools::RunTool(static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  ToolRun run{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
  return run;
}

const char* const kCommands[] = {"new",    "build",   "pack",    "unpack",  "check",
                                 "export", "compose", "mod2dsm", "picture", "render"};

TEST(ToolCommands, EveryCommandPrintsItsUsageOnStdoutForHelp) {
  for (const char* name : kCommands) {
    for (const char* help : {"--help", "-h"}) {
      const ToolRun run = Tool({name, help});
      EXPECT_EQ(run.exit_code, 0) << name << " " << help;
      EXPECT_EQ(run.out.rfind("usage: molvane2-tool " + std::string(name) + " ", 0), 0u) << run.out;
      EXPECT_EQ(run.err, "") << name;
    }
  }
  const ToolRun all = Tool({"--help"});
  EXPECT_EQ(all.exit_code, 0);
  for (const char* name : kCommands)
    EXPECT_NE(all.out.find("\n  " + std::string(name) + " "), std::string::npos) << name;
}

TEST(ToolCommands, VersionIsTheProjects) {
  const ToolRun run = Tool({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "molvane2-tool " MOLVANE_VERSION "\n");
}

TEST(ToolCommands, AWrongCommandLineSaysWhatIsWrongWithTheCommandsPrefixAndUsage) {
  for (const char* name : kCommands) {
    const ToolRun run = Tool({name, "a", "b", "c", "d"});
    EXPECT_EQ(run.exit_code, 2) << name;
    EXPECT_EQ(run.err.rfind("molvane2-tool " + std::string(name) + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\nusage: molvane2-tool " + std::string(name) + " "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << name;
  }
  const ToolRun unknown = Tool({"publish"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_EQ(unknown.err, "molvane2-tool: unknown command \"publish\"; molvane2-tool --help lists them\n");
}

TEST(ToolCommands, ErrorsNameWhatAPersonCanActOn) {
  platform::ScratchDirectory dir;
  const std::string d = dir.path().string();
  dir.Write(
      "song.score",
      "instrument 01 beep length=10\npattern a\n00 C-4 01 .. ... | ... .. .. ... | ... .. .. ... | ... .. .. ...\n"
      "order a\n");
  dir.Write("junk.DSM", "RIFF....WAVE");
  ASSERT_EQ(Tool({"compose", d + "/song.score", d + "/song.DSM"}).exit_code, 0);
  ASSERT_EQ(Tool({"new", d + "/issue"}).exit_code, 0);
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
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.name;
  }
}

// The magazine run headless on the issue in `issue`, from a key script; the text dumps it
// writes are read back by name.
class Magazine {
 public:
  explicit Magazine(std::filesystem::path issue) : issue_(std::move(issue)) {}
  void Script(const std::string& line) { script_ += line + "\n"; }
  int Run() {
    const std::filesystem::path script = issue_.parent_path() / "script.txt";
    std::ofstream(script) << script_;
    const std::string command = std::string(MOLVANE2_PROGRAM) + " --headless " + script.string() + " --issue " +
                                issue_.string() + " --no-sound >" + (issue_.parent_path() / "run.log").string() +
                                " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Text(const std::string& name) const { return platform::ReadWholeFile(issue_.parent_path() / name); }
  // Row `row` (1-based) of a text dump.
  std::string Row(const std::string& name, int row) const {
    std::string text = Text(name);
    for (int r = 1; r < row && text.find('\n') != std::string::npos; ++r) text.erase(0, text.find('\n') + 1);
    return text.substr(0, text.find('\n'));
  }
  // Opens item 1 of main-menu entry `entry` (1-based) from the main menu and comes back to it,
  // dumping the section menu and the article's first page.
  void Visit(int entry, const std::string& menu_dump, const std::string& page_dump) {
    for (int i = 1; i < entry; ++i) Script("key Down");
    for (const std::string& step :
         std::vector<std::string>{"key Enter", "wait 6000", "text " + menu_dump, "key Enter", "wait 6000",
                                  "text " + page_dump, "key Enter", "wait 6000", "key Esc", "wait 6000"})
      Script(step);
  }

 private:
  std::filesystem::path issue_;
  std::string script_ = "wait 20000\n";  // the intro
};

std::string ListedTitle(const std::filesystem::path& issue, const std::string& section) {
  std::ifstream list(issue / "contents.txt");
  std::string line;
  while (std::getline(list, line) && line != section) {
  }
  std::getline(list, line);
  std::ifstream item(issue / line.substr(line.find_first_not_of(' ')));
  std::getline(item, line);
  if (line.ends_with('\r')) line.pop_back();
  return tools::Cp437ToUtf8(tools::Utf8ToCp437(line.substr(7)).bytes);
}

const char* const kSections[] = {"Intro", "Articles", "InterViews", "Artworks", "Reviews", "Promos"};

TEST(NewIssue, BuildsAndEverySectionOpensInTheMagazine) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue3";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  const ToolRun build = Tool({"build", issue.string()});
  ASSERT_EQ(build.exit_code, 0) << build.err;
  EXPECT_NE(build.out.find("checked: no problems"), std::string::npos) << build.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(issue / "Molvane2.DSM"));
  EXPECT_EQ(Tool({"new", issue.string()}).exit_code, 1) << "a second new writes over nothing";

  Magazine magazine(issue);
  for (int s = 1; s <= 6; ++s)
    magazine.Visit(s, "menu" + std::to_string(s) + ".txt", "page" + std::to_string(s) + ".txt");
  EXPECT_EQ(magazine.Run(), 124) << magazine.Text("run.log");
  for (int s = 1; s <= 6; ++s) {
    const std::string title = ListedTitle(issue, kSections[s - 1]);
    const std::string menu = magazine.Text("menu" + std::to_string(s) + ".txt");
    EXPECT_NE(menu.find("<1> <" + title + ">"), std::string::npos) << kSections[s - 1] << "\n" << menu;
    const std::string page = magazine.Text("page" + std::to_string(s) + ".txt");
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
  const std::string sauce = "SAUCE00" + std::string(35, 'Q') + std::string(85, ' ') + std::string(1, '\0');
  std::ofstream(issue / "artworks/drawing.ans", std::ios::binary)
      << "Title: Drawn \x03\r\nAuthor: ANSI\r\nDescription: CP437\r\n\r\n\x1b[0m\r\n"
      << "\xc9\xcd\xbb \xb0\xb1\xb2\xdb \x82t\x82\r\n\xc8\xcd\xbc\r\n\x1a" << sauce;
  const ToolRun build = Tool({"build", issue.string()});
  ASSERT_EQ(build.exit_code, 1) << "a control code in the .ans title is refused";
  EXPECT_NE(build.err.find(issue.string() + "/artworks/drawing.ans:1: title holds the control character 3"),
            std::string::npos)
      << build.err;
  std::ofstream(issue / "artworks/drawing.ans", std::ios::binary)
      << "Title: Drawn\r\nAuthor: ANSI\r\nDescription: CP437\r\n\r\n\x1b[0m\r\n"
      << "\xc9\xcd\xbb \xb0\xb1\xb2\xdb \x82t\x82\r\n\xc8\xcd\xbc\r\n\x1a" << sauce;
  ASSERT_EQ(Tool({"build", issue.string()}).exit_code, 0);

  Magazine magazine(issue);
  magazine.Visit(1, "intro.txt", "welcome.txt");
  magazine.Visit(4, "artworks.txt", "drawing.txt");
  EXPECT_EQ(magazine.Run(), 124) << magazine.Text("run.log");
  const auto padded = [](std::string text, int columns) { return text + std::string(80 - columns, ' '); };
  EXPECT_EQ(
      magazine.Row("welcome.txt", 1),
      padded("\u2554\u2550\u2550\u2557 caf\u00e9 \u00e0 la cr\u00e8me \u2591\u2592\u2593\u2588 \u2665 \u00bd", 29));
  EXPECT_EQ(magazine.Row("welcome.txt", 2), padded("\u2502      tab", 10));
  EXPECT_NE(magazine.Text("welcome.txt").find("title  : Caf\u00e9 \u2554\u2550\u2557"), std::string::npos);
  EXPECT_NE(magazine.Text("welcome.txt").find("author : Ren\u00e9e"), std::string::npos);
  EXPECT_EQ(magazine.Row("drawing.txt", 1), padded("\u2554\u2550\u2557 \u2591\u2592\u2593\u2588 \u00e9t\u00e9", 12));
  EXPECT_EQ(magazine.Row("drawing.txt", 2), padded("\u255a\u2550\u255d", 3));
  EXPECT_EQ(magazine.Row("drawing.txt", 3), std::string(80, ' ')) << "nothing of the SAUCE record";
  EXPECT_EQ(magazine.Text("drawing.txt").find("QQQ"), std::string::npos);
}

TEST(NewIssue, AnEditorsOwnAnsIsShownRowByRowUnderItsSauceTitle) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  // As an editor saves it: a clear first, no line ends, the record's title and author.
  std::string sauce = "SAUCE00" + std::string("Sunrise") + std::string(28, ' ') + "Vela" + std::string(16, ' ');
  sauce += std::string(128 - sauce.size(), '\0');
  std::ofstream(issue / "artworks/drawing.ans", std::ios::binary)
      << "\x1b[2J\x1b[1;33m" << std::string(80, '#') << "\x1b[0;36m" << std::string(80, '=') << "end\x1a" << sauce;
  const ToolRun build = Tool({"build", issue.string()});
  ASSERT_EQ(build.exit_code, 0) << build.err;

  Magazine magazine(issue);
  magazine.Visit(4, "artworks.txt", "drawing.txt");
  EXPECT_EQ(magazine.Run(), 124) << magazine.Text("run.log");
  EXPECT_NE(magazine.Text("artworks.txt").find("<1> <Sunrise>"), std::string::npos) << magazine.Text("artworks.txt");
  EXPECT_EQ(magazine.Row("drawing.txt", 1), std::string(80, '#'));
  EXPECT_EQ(magazine.Row("drawing.txt", 2), std::string(80, '='));
  EXPECT_EQ(magazine.Row("drawing.txt", 3), "end" + std::string(77, ' '));
  EXPECT_NE(magazine.Text("drawing.txt").find("author : Vela"), std::string::npos) << magazine.Text("drawing.txt");
}

TEST(BuildCommand, RefusesAnIssueWithoutOneTune) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  std::filesystem::copy_file(issue / "music.score", issue / "other.score");
  ToolRun run = Tool({"build", issue.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("more than one tune (music.score, other.score); keep one .mod or .score file"),
            std::string::npos)
      << run.err;
  std::filesystem::remove(issue / "music.score");
  std::filesystem::remove(issue / "other.score");
  run = Tool({"build", issue.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("no music; put the issue's tune here"), std::string::npos) << run.err;
  EXPECT_EQ(Tool({"build", (issue / "contents.txt").string()}).exit_code, 1);
}

// The smallest 4-channel ProTracker module: one 32-byte sample played at C-3 on row 0 of its
// one pattern.
std::string TinyMod() {
  std::string mod(1084 + 1024, '\0');
  mod.replace(0, 4, "tiny");
  mod[20 + 23] = 16;  // sample 1: 16 words
  mod[20 + 25] = 64;  // volume
  mod[20 + 29] = 1;   // no loop
  mod[950] = 1;       // one order, pattern 0
  mod.replace(1080, 4, "M.K.");
  const int period = 428;
  mod[1084] = static_cast<char>(period >> 8);
  mod[1085] = static_cast<char>(period & 0xFF);
  mod[1086] = 0x10;  // sample 1
  for (int i = 0; i < 32; ++i) mod += static_cast<char>(i * 8 - 128);
  return mod;
}

TEST(BuildCommand, AProTrackerModuleInTheMusicSlotIsConverted) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  std::filesystem::remove(issue / "music.score");
  std::ofstream(issue / "Tune.MOD", std::ios::binary) << TinyMod();
  const ToolRun run = Tool({"build", issue.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("molvane2-tool mod2dsm: " + (issue / "Molvane2.DSM").string() + ": "), std::string::npos)
      << run.out;
  const std::string module = platform::ReadWholeFile(issue / "Molvane2.DSM");
  EXPECT_EQ(module.substr(0, 4), "RIFF");
  EXPECT_EQ(module.substr(8, 4), "DSMF");
}

// Waits up to 20 s for the file to hold the text; the watcher looks twice a second.
bool Eventually(const std::filesystem::path& file, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (platform::ReadWholeFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(BuildCommand, WatchBuildsAgainWhenASourceChangesAndEndsOnCtrlC) {
  platform::ScratchDirectory dir;
  const std::filesystem::path issue = dir.path() / "issue";
  ASSERT_EQ(Tool({"new", issue.string()}).exit_code, 0);
  const pid_t child = fork();
  if (child == 0) {
    const std::string log = (dir.path() / "watch.log").string();
    if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(126);
    execl(MOLVANE2_TOOL_PROGRAM, "molvane2-tool", "build", issue.c_str(), "--watch", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  EXPECT_TRUE(Eventually(issue / "Molvane2.Dat", "\r\nNews\r\n"));
  std::ofstream(issue / "intro/news.txt") << "Title: Fresh news\nAuthor: Me\nDescription: Changed\n\n\nText\n";
  EXPECT_TRUE(Eventually(issue / "Molvane2.Dat", "\r\nFresh news\r\n"))
      << platform::ReadWholeFile(dir.path() / "watch.log");
  std::ofstream(issue / "intro/news.txt") << "Title: " << std::string(31, 'x') << "\nAuthor: Me\nDescription: D\n\n";
  EXPECT_TRUE(Eventually(dir.path() / "watch.log", "title is 31 characters"));
  EXPECT_NE(platform::ReadWholeFile(issue / "Molvane2.Dat").find("\r\nFresh news\r\n"), std::string::npos)
      << "a refused build leaves the last good file";
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
