// Previews drawn on a machine of their own: the issue packed into a scratch directory and
// the article viewer run over it on the virtual clock, the pictures shown as the magazine
// shows them, and a sheet of them all.
#include "tools/commands/issue_preview.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"
#include "platform/served_machine.h"
#include "screen/ansi.h"
#include "shell/article_viewer.h"
#include "shell/issue.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"
#include "tools/ans2pic/picture_rules.h"
#include "tools/commands/issue_build.h"
#include "tools/commands/issue_pictures.h"
#include "tools/commands/picture_view.h"
#include "tools/issue/issue_sources.h"
#include "tools/issue/issue_words.h"

namespace tools {
namespace {

// The viewer has faded its page in by then (64 steps of 30 ms), and Esc ends it after.
constexpr platform::TimeNs kPageShownAt = 5 * platform::kNsPerSecond;

// A directory of its own for the packed magazine file, removed afterwards.
class ScratchIssue {
 public:
  ScratchIssue() {
    std::string name = (std::filesystem::temp_directory_path() / "molvane2-preview-XXXXXX").string();
    if (mkdtemp(name.data())) path_ = name;
  }
  ~ScratchIssue() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  ScratchIssue(const ScratchIssue&) = delete;
  ScratchIssue& operator=(const ScratchIssue&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An item of the packed magazine file: its section's name, its number there, its source file.
struct PackedItem {
  std::string section;
  int16_t number;
  std::string file;
};

std::vector<PackedItem> ItemsOf(const PackedIssue& packed) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < packed.bytes.size();) {
    const size_t end = packed.bytes.find("\r\n", at);
    lines.push_back(packed.bytes.substr(at, end - at));
    at = end + 2;
  }
  std::vector<PackedItem> items;
  std::string section;
  int16_t number = 0;
  for (size_t i = 0; i + 1 < lines.size() && i + 1 < packed.origins.size(); ++i) {
    const bool listed = packed.origins[i].file.ends_with(kContentsFile);
    const bool next_listed = packed.origins[i + 1].file.ends_with(kContentsFile);
    if (listed && lines[i] != shell::ItemMarker && lines[i] != shell::kEndOfSection) {
      section = lines[i];
      number = 0;
    } else if (listed && lines[i] == shell::ItemMarker && !next_listed) {
      items.push_back({section, ++number, packed.origins[i + 1].file});
    }
  }
  return items;
}

// The screen of a fresh machine once `show` has drawn on it: at `shown_at`, with Esc after
// it, for a screen that waits for a key; else once `show` has returned.
frontends::Image Drawn(const std::filesystem::path& dos_directory, const shell::IssueData& data,
                       const std::function<void()>& show, std::optional<platform::TimeNs> shown_at) {
  platform::ServedMachine machine(dos_directory.empty() ? "." : dos_directory.string());
  platform::Machine& pc = machine.pc;
  platform::LoadFreshProgramImage();
  shell::UseIssue(data);
  frontends::Image image;
  if (shown_at) {
    pc.At(*shown_at, [&] {
      image = frontends::RenderScreen(pc);
      const platform::KeyWord esc = platform::PlainWord(platform::Key::kEsc);
      pc.keyboard.Push(esc.character, esc.scan_code);
    });
  }
  platform::RunProgram(show);
  return shown_at ? image : frontends::RenderScreen(pc);
}

frontends::Image ItemPage(const std::filesystem::path& magazine_directory, const shell::IssueData& data,
                          const PackedItem& item) {
  return Drawn(
      magazine_directory, data,
      [&] {
        screen::AnsiInit();
        platform::Assign(shell::state.MagazineFile, shell::kMagazineFileName);
        shell::state.SectionName = item.section;
        shell::state.SelectedItem = item.number;
        shell::ViewArticle();
      },
      kPageShownAt);
}

frontends::Image PictureShown(size_t index, const shell::IssueData& data) {
  return Drawn(
      {}, data, [&] { ShowPictureAsTheMagazineDoes(screen::kPictureNames[index], screen::ShownPicture(index)); },
      std::nullopt);
}

// The tiles at half size, four to a row, on dark grey.
frontends::Image Sheet(const std::vector<frontends::Image>& tiles) {
  constexpr int kColumns = 4, kGap = 8, kTileWidth = 360, kTileHeight = 200;
  const int rows = static_cast<int>((tiles.size() + kColumns - 1) / kColumns);
  frontends::Image sheet;
  sheet.width = kGap + kColumns * (kTileWidth + kGap);
  sheet.height = kGap + rows * (kTileHeight + kGap);
  sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 0x40);
  for (size_t t = 0; t < tiles.size(); ++t) {
    const frontends::Image& tile = tiles[t];
    const int left = kGap + static_cast<int>(t % kColumns) * (kTileWidth + kGap);
    const int top = kGap + static_cast<int>(t / kColumns) * (kTileHeight + kGap);
    for (int y = 0; y < std::min(kTileHeight, tile.height / 2); ++y) {
      for (int x = 0; x < std::min(kTileWidth, tile.width / 2); ++x) {
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) sum += tile.rgb[((2 * y + dy) * tile.width + 2 * x + dx) * 3 + c];
          sheet.rgb[((top + y) * sheet.width + left + x) * 3 + c] = static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
  }
  return sheet;
}

// The issue's directory of a source inside it: the nearest one above that holds its list of
// contents or its words.
std::filesystem::path IssueDirectoryOf(const std::filesystem::path& source) {
  std::error_code error;
  std::filesystem::path directory = std::filesystem::absolute(source, error).parent_path();
  for (std::filesystem::path at = directory; !at.empty(); at = at.parent_path()) {
    if (std::filesystem::exists(at / kContentsFile, error) || std::filesystem::exists(at / kIssueWordsFile, error))
      return at;
    if (at == at.parent_path()) break;
  }
  return directory;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace

Preview PreviewSource(const std::filesystem::path& source) {
  Preview preview;
  std::error_code error;
  const bool whole_issue = std::filesystem::is_directory(source, error);
  if (!whole_issue && !std::filesystem::is_regular_file(source, error)) {
    preview.faults.push_back(source.string() + ": no such file or directory");
    return preview;
  }
  const std::filesystem::path directory = whole_issue ? source : IssueDirectoryOf(source);
  IssueSourcesRead read = ReadIssueSources(directory);
  const std::optional<size_t> picture = whole_issue ? std::nullopt : screen::PictureIndex(source.stem().string());
  if (picture && source.extension() == ".ans") {
    // The picture as it is now, even when it is not yet in the issue's pictures folder.
    std::ifstream in(source, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const shell::IssueWords words = read.data.words ? *read.data.words : shell::OwnWords();
    const ans2pic::ReadResult converted = ConvertIssuePicture(screen::kPictureNames[*picture], bytes.str(), words.menu);
    for (const ans2pic::Problem& problem : converted.problems)
      preview.faults.push_back(ans2pic::ProblemLine(source.string(), problem));
    if (!preview.faults.empty()) return preview;
    read.data.pictures[*picture] = ScreenPictureOf(converted.canvas);
    preview.image = PictureShown(*picture, read.data);
    return preview;
  }
  preview.faults = read.faults;
  std::ostringstream ignored, faults;
  if (!UseIssueWords(directory, "preview", faults)) {
    preview.faults.push_back(faults.str());
    return preview;
  }
  const PackedIssue packed = PackSources(directory);
  preview.faults.insert(preview.faults.end(), packed.faults.begin(), packed.faults.end());
  if (!preview.faults.empty()) return preview;
  ScratchIssue scratch;
  if (scratch.path().empty()) {
    preview.faults.push_back("cannot make a scratch directory for the magazine file");
    return preview;
  }
  std::ofstream(scratch.path() / shell::kMagazineFileName, std::ios::binary) << packed.bytes;
  const std::vector<PackedItem> items = ItemsOf(packed);
  if (!whole_issue) {
    for (const PackedItem& item : items) {
      if (SameFile(item.file, source)) {
        preview.image = ItemPage(scratch.path(), read.data, item);
        return preview;
      }
    }
    preview.faults.push_back(source.string() + ": neither an item listed in " + (directory / kContentsFile).string() +
                             " nor a picture's .ans named after it (" + std::string(screen::kPictureNames[0]) +
                             ".ans ...)");
    return preview;
  }
  std::vector<frontends::Image> tiles;
  for (size_t i = 0; i < screen::kPictureCount; ++i) tiles.push_back(PictureShown(i, read.data));
  for (const PackedItem& item : items) tiles.push_back(ItemPage(scratch.path(), read.data, item));
  preview.image = Sheet(tiles);
  return preview;
}

}  // namespace tools
