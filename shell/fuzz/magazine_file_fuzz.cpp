// Arbitrary bytes as the magazine file, held to what its readers promise. The file is read
// line by line (ReadLn with the 255, 30 and 78 character limits, SkipLn and ReadLnEquals in
// turn) against a model of the line rules: every line as the model cuts it, none longer than
// its limit, the end where the model has it. Then one section of the table (the second byte
// picks it) is read into the index, which must equal the model's reading of the same lines
// (titles of at most 30 characters, descriptions of at most 78, nothing past the section's
// count or in entry 0). One of its items (the first byte picks it) is opened: its title and
// author of at most 30 characters from the file's lines, or the missing item's title; its
// scroll range within a 16-bit line count. Its pages are read at the first, second, middle
// and last positions and beyond: the position stays within the range, the indicator shows
// 0 to 100 percent (100 at the end and for a one-page article), the file is closed after
// each. For one input in 64 (by a hash of its bytes) the item is also viewed whole, paged
// through with injected keys until Esc leaves the viewer. Every section runs the same
// readers, and every page reads the file again from its start, so one section an input:
// the sections differ only in their item counts, and the byte reaches each. The whole view
// is rare because its fades and wipe cost ten times the file reading; a byte of the input
// would not keep it rare, since the fuzzer keeps the inputs that reach the view's code and
// their mutations. The run works in a directory of its own, so give the corpus and
// -artifact_prefix as absolute paths.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/text_file.h"
#include "platform/testing/fuzz_directory.h"
#include "platform/testing/test_machine.h"
#include "screen/ansi.h"
#include "shell/article_viewer.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"

namespace {

// A broken promise: reported the way a sanitizer would, with a stack.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "magazine file fuzz: %s\n", what);
  std::abort();
}

// The file's lines by the rules, written out plainly: a Ctrl-Z ends the data, a CR ends a
// line and takes an LF right after it along; the rest after the last CR is a line too.
std::vector<std::string_view> ModelLines(std::string_view data) {
  data = data.substr(0, data.find('\x1a'));
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < data.size();) {
    const size_t cr = data.find('\r', at);
    lines.push_back(data.substr(at, cr == std::string_view::npos ? std::string_view::npos : cr - at));
    if (cr == std::string_view::npos) break;
    at = cr + 1;
    if (at < data.size() && data[at] == '\n') ++at;
  }
  return lines;
}

std::string Held(std::string_view line, size_t limit) { return std::string(line.substr(0, limit)); }

void CheckLines(const std::vector<std::string_view>& lines) {
  platform::TextFile file;
  platform::Assign(file, shell::kMagazineFileName);
  platform::Reset(file);
  static constexpr size_t kLimits[] = {platform::kMaxLineLength, shell::kTitleLength, shell::kDescriptionLength};
  size_t i = 0;
  for (; !platform::Eof(file); ++i) {
    Require(i < lines.size(), "the file goes on past its last line");
    const size_t kind = i % 8;
    if (kind == 3) {
      Require(platform::ReadLnEquals(file, Held(lines[i], platform::kMaxLineLength)), "a line is not itself");
    } else if (kind == 7) {
      platform::SkipLn(file);
    } else {
      const size_t limit = kLimits[kind % 4];
      const std::string line = platform::ReadLn(file, limit);
      Require(line.size() <= limit, "a line held past its limit");
      Require(line == Held(lines[i], limit), "a line read other than the rules cut it");
    }
  }
  Require(i == lines.size(), "the file ends before its last line");
  Require(platform::ReadLn(file).empty(), "a line read past the end");
  platform::Close(file);
}

// The section index as the reading rules make it from the lines.
shell::SectionIndexState ModelIndex(const std::vector<std::string_view>& lines, const shell::SectionEntry& section) {
  shell::SectionIndexState index;
  const int limit = std::min<int>(section.SectionItemCount, shell::kMaxSectionItems);
  size_t i = 0;
  while (i < lines.size() && lines[i] != section.SectionName) ++i;
  if (i == lines.size()) {
    for (int k = 1; k <= limit; ++k)
      index.Descriptions[k] = Held(shell::MissingSectionText(section.SectionName), shell::kDescriptionLength);
    return index;
  }
  ++i;
  auto next = [&]() -> std::string_view { return i < lines.size() ? lines[i++] : std::string_view(); };
  for (int n = 0; n < limit;) {
    std::string line = Held(next(), platform::kMaxLineLength);
    if (line == shell::ItemMarker) {
      std::string title = Held(next(), shell::kTitleLength);
      if (title == shell::kEndOfSection) break;
      index.Titles[++n] = std::move(title);
      line = Held(next(), platform::kMaxLineLength);
      index.Descriptions[n] = Held(next(), shell::kDescriptionLength);
    }
    if (line == shell::kEndOfSection || i >= lines.size()) break;
  }
  return index;
}

// A field held from the file: the first characters of one of its lines, at most `limit`, or
// empty (read at the end of the file).
bool HeldFromALine(const std::string& field, const std::vector<std::string_view>& lines, size_t limit) {
  return field.empty() ||
         std::any_of(lines.begin(), lines.end(), [&](std::string_view line) { return Held(line, limit) == field; });
}

// The position indicator at column 32 of row 23: three digits right-aligned, then "%".
int ShownPercent(const platform::Machine& pc) {
  constexpr size_t kAt = (23 - 1) * 160 + (32 - 1) * 2;
  std::string text;
  for (int c = 0; c < 4; ++c) text += static_cast<char>(pc.vga.memory[kAt + c * 2]);
  Require(text[3] == '%', "no percent sign after the position");
  const size_t digits = text.find_first_not_of(' ');
  Require(digits < 3 && text.find_first_not_of("0123456789", digits) == 3, "the position is not a number");
  return std::stoi(text.substr(digits, 3 - digits));
}

// Down, PgDn, End, Up, PgUp, Home, then Esc for as long as the viewer waits. A key is given
// only into an empty buffer, every 100 ms, so a key the viewer flushes is typed again later.
struct KeyFeeder {
  platform::Machine& pc;
  int next = 0;
  void Schedule() {
    pc.At(pc.clock.Now() + 100 * platform::kNsPerMs, [this] {
      static constexpr uint8_t kScript[] = {shell::kKeyDown, shell::kKeyPgDn, shell::kKeyEnd,
                                            shell::kKeyUp,   shell::kKeyPgUp, shell::kKeyHome};
      if (pc.keyboard.Empty()) {
        constexpr platform::KeyWord kEsc = platform::PlainWord(platform::Key::kEsc);
        if (next < static_cast<int>(sizeof kScript)) pc.keyboard.Push(0, kScript[next++]);
        else pc.keyboard.Push(kEsc.character, kEsc.scan_code);
      }
      Schedule();
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::EnterFuzzDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(std::string(shell::kMagazineFileName), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(size));
  platform::TestMachine t;
  shell::state = {};
  shell::SectionIndex = {};
  shell::viewer = {};
  screen::ansi = {};
  screen::AnsiInit();
  const std::vector<std::string_view> lines = ModelLines(bytes);
  CheckLines(lines);

  platform::Assign(shell::state.MagazineFile, shell::kMagazineFileName);
  const shell::SectionEntry& section = shell::SectionTable[(size > 1 ? data[1] : 0) % shell::SectionTable.size()];
  shell::state.SectionName = section.SectionName;
  shell::state.SectionItemCount = section.SectionItemCount;
  shell::ReadSectionIndex();
  Require(t.pc.dos_files.open_count() == 0, "the index left the file open");
  const shell::SectionIndexState expected = ModelIndex(lines, section);
  for (int k = 0; k <= shell::kMaxSectionItems; ++k) {
    Require(shell::SectionIndex.Titles[k] == expected.Titles[k], "an index title other than the file's");
    Require(shell::SectionIndex.Descriptions[k] == expected.Descriptions[k],
            "an index description other than the file's");
  }

  // The first byte picks the item, one beyond the section's count included.
  shell::state.SelectedItem = static_cast<int16_t>((size > 0 ? data[0] : 0) % (section.SectionItemCount + 1) + 1);
  const shell::ArticleHeading heading = shell::OpenArticle();
  Require(t.pc.dos_files.open_count() == 0, "the opening left the file open");
  // A missing item has no author; a title of the file may read as the missing one's.
  if (heading.title != shell::kItemNotFoundTitle || !heading.author.empty()) {
    Require(HeldFromALine(heading.title, lines, shell::kTitleLength), "a title not from the file");
    Require(HeldFromALine(heading.author, lines, shell::kAuthorLength), "an author not from the file");
  }
  const int range = shell::viewer.ViewRange;
  Require(range >= 0 && range <= shell::kMaxArticleLines - 19, "a scroll range past the line count");
  for (int top : {1, 0, 2, range / 2, range, std::min(range + 19, 32767)}) {
    shell::viewer.ViewTop = static_cast<int16_t>(top);
    shell::DrawArticlePage();
    Require(t.pc.dos_files.open_count() == 0, "a page left the file open");
    const int now = shell::viewer.ViewTop;
    Require(now >= 0 && now <= range, "a page drawn outside the scroll range");
    const int percent = ShownPercent(t.pc);
    Require(percent >= 0 && percent <= 100, "a position outside 0 to 100 percent");
    Require(percent == 100 || now != range, "the end of the article not at 100 percent");
    Require(percent == 0 || now != 0 || range == 0, "the top of a long article not at 0 percent");
  }
  if (std::hash<std::string_view>{}(bytes) % 64 != 0) return 0;
  KeyFeeder keys{t.pc};
  keys.Schedule();
  shell::ViewArticle();
  Require(shell::state.LastKey == 27, "the viewer left other than by Esc");
  Require(t.pc.dos_files.open_count() == 0, "the view left the file open");
  return 0;
}
