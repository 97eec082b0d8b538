#include "tools/issue/issue_sources.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/runtime/text_file.h"
#include "shell/article_viewer.h"
#include "shell/issue.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"
#include "tools/issue/ans_rows.h"
#include "tools/issue/cp437_text.h"
#include "tools/issue/magazine_check.h"
#include "tools/issue/output_file.h"

namespace tools {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kCtrlZ = 26;

// The lines of a list of contents that say how the magazine file is written beyond its
// sections and items; unpack writes them so that pack gives a file back byte for byte.
constexpr std::string_view kLineEndsCr = "Line ends: CR";
constexpr std::string_view kLastLineUnended = "Last line: no line end";
constexpr std::string_view kAfterCtrlZ = "After a Ctrl-Z: ";
constexpr std::string_view kKept = "Kept as it was: ";
constexpr std::string_view kLinesBeforeSections = "Lines before the sections: ";
constexpr std::string_view kLinesBeforeItems = "Lines before its items: ";
constexpr std::string_view kLinesAfterEos = "Lines after its EOS: ";
constexpr std::string_view kKeptHeading = "\n# Kept so that pack gives back the magazine file byte for byte:\n";
// The most bytes kept after a Ctrl-Z.
constexpr size_t kMaxKeptBytes = size_t{1} << 20;
constexpr std::array<std::string_view, 3> kFields = {"Title", "Author", "Description"};

const shell::IssueSection* SectionNamed(std::string_view name) {
  for (const shell::IssueSection& section : shell::issue.sections)
    if (section.SectionName == name) return &section;
  return nullptr;
}

std::string SectionNames() {
  std::string names;
  for (const shell::IssueSection& section : shell::issue.sections)
    names += (names.empty() ? "" : ", ") + std::string(section.SectionName);
  return names;
}

// The most bytes of a list of contents: six sections' names and 41 items' files, with room
// for comments.
constexpr size_t kMaxContentsBytes = size_t{1} << 20;
// The most bytes of an item file: its header and the most article lines the viewer counts,
// each the 255 bytes a reader keeps, at three bytes of UTF-8 to a character.
constexpr size_t kMaxItemBytes = (shell::kMaxArticleLines + 8) * (platform::kMaxLineLength * 3 + 2);

// A source file read whole, or why not.
struct SourceRead {
  enum class Outcome { kRead, kUnreadable, kOutside, kTooLarge } outcome = Outcome::kUnreadable;
  std::string bytes;
  std::string detail;  // the reason it is unreadable, or where a link out of the directory leads
};

// Reads the file at `path`, which must be, after every link is followed, a regular file under
// `root` (itself without links) of at most `max_bytes`; no more than that is ever read.
SourceRead ReadSource(const std::filesystem::path& root, const std::filesystem::path& path, size_t max_bytes) {
  using Outcome = SourceRead::Outcome;
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return {Outcome::kUnreadable, {}, error.message()};
  if (std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first != root.end())
    return {Outcome::kOutside, {}, real.string()};
  const int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {Outcome::kUnreadable, {}, std::strerror(errno)};
  SourceRead read{Outcome::kRead, {}, {}};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    read = {Outcome::kUnreadable, {}, "not a regular file"};
  } else if (static_cast<uintmax_t>(status.st_size) > max_bytes) {
    read.outcome = Outcome::kTooLarge;
  } else {
    char buffer[1 << 16];
    while (read.outcome == Outcome::kRead) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) read = {Outcome::kUnreadable, {}, std::strerror(errno)};
      if (n <= 0) break;
      read.bytes.append(buffer, static_cast<size_t>(n));
      if (read.bytes.size() > max_bytes) read = {Outcome::kTooLarge, {}, {}};  // it grew while read
    }
  }
  ::close(fd);
  return read;
}

// UTF-8 text without the byte order mark that some editors put at its start.
std::string_view WithoutByteOrderMark(std::string_view utf8) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (utf8.starts_with(kMark)) utf8.remove_prefix(kMark.size());
  return utf8;
}

// A source file's lines: each ends at LF, with a CR before it dropped; a last line needs none.
std::vector<std::string> SourceLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "FILE:LINE: " or "FILE:LINE:COLUMN: ", where a fault is told.
std::string At(const std::string& file, int line, int column = 0) {
  return file + ":" + std::to_string(line) + (column > 0 ? ":" + std::to_string(column) : "") + ": ";
}

// The bytes of the UTF-8 character that `lead` starts.
size_t Utf8Length(char lead) {
  const auto byte = static_cast<uint8_t>(lead);
  return (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 1;
}

// A header line: "Field: value" for one of the fields, whatever its case and blanks.
const std::string_view* HeaderField(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return nullptr;
  const std::string name = Lowered(Trimmed(line.substr(0, colon)));
  const auto field =
      std::find_if(kFields.begin(), kFields.end(), [&](std::string_view f) { return Lowered(f) == name; });
  return field == kFields.end() ? nullptr : &*field;
}

// One pass over the sources, adding lines to the packed file as it goes.
class Packer {
 public:
  explicit Packer(const std::filesystem::path& directory) : directory_(directory) {
    std::error_code error;
    root_ = std::filesystem::canonical(directory, error);
  }

  PackedIssue Run() {
    const std::string contents = Shown(kContentsFile);
    const SourceRead read = Read(directory_ / kContentsFile, kMaxContentsBytes);
    if (read.outcome != SourceRead::Outcome::kRead) {
      Fault(contents + ": " + Unread(read, "it", "a list of contents", kMaxContentsBytes) +
            "; it lists the issue's items (molvane2-tool new DIR makes a skeleton, "
            "molvane2-tool unpack FILE.Dat DIR the sources of a magazine file)");
      packed_.stopped = true;
      return std::move(packed_);
    }
    const std::vector<std::string> lines = SourceLines(WithoutByteOrderMark(read.bytes));
    // How the file is written is known before its first line is.
    for (size_t i = 0; i < lines.size(); ++i) HowWritten(Trimmed(lines[i]), static_cast<int>(i) + 1);
    std::map<std::string_view, int> listed;  // section name -> its line in the list
    std::map<std::string, int> items;        // item file -> its line in the list
    for (size_t i = 0; i < lines.size() && !packed_.stopped; ++i) {
      const int number = static_cast<int>(i) + 1;
      const std::string_view entry = Trimmed(lines[i]);
      const SourceLine at{contents, number};
      if (entry.empty() || entry.starts_with('#') || HowWritten(entry, 0) || ListedLines(entry, at)) continue;
      if (const shell::IssueSection* section = SectionNamed(entry)) {
        if (open_section_line_ != 0) CloseSection(open_section_line_);
        if (const auto [it, fresh] = listed.emplace(section->SectionName, number); !fresh)
          Fault(At(contents, number) + "section \"" + std::string(entry) + "\" again; it is listed at line " +
                std::to_string(it->second));
        Add(std::string(entry), at);
        ++packed_.sections;
        section_ = section;
        section_items_ = 0;
        open_section_line_ = number;
      } else if (entry.ends_with(".txt") || entry.ends_with(".ans")) {
        ListedItem(entry, at, open_section_line_ != 0, items);
      } else {
        Fault(At(contents, number) + "\"" + std::string(entry) + "\" is neither a section (" + SectionNames() +
              ") nor an item file (.txt in UTF-8, .ans in code page 437)");
      }
    }
    if (open_section_line_ != 0 && !packed_.stopped) CloseSection(open_section_line_);
    if (packed_.sections == 0 && packed_.faults.empty()) Fault(contents + ": lists no section");
    EndOfFile(contents);
    if (packed_.stopped) {
      packed_.bytes.clear();
      packed_.origins.clear();
    }
    return std::move(packed_);
  }

 private:
  // A line of the list that says how the file is written beyond its items, taken in when
  // `number` is its line (0 to tell only whether it is one).
  bool HowWritten(std::string_view entry, int number) {
    if (entry == kLineEndsCr) {
      if (number != 0) line_end_ = "\r";
    } else if (entry == kLastLineUnended) {
      if (number != 0) unended_at_ = number;
    } else if (entry.starts_with(kAfterCtrlZ)) {
      if (number != 0) after_ctrl_z_ = {std::string(entry.substr(kAfterCtrlZ.size())), number};
    } else if (entry.starts_with(kKept)) {
      if (number != 0) packed_.kept.insert((directory_ / "").string() + std::string(entry.substr(kKept.size())));
    } else {
      return false;
    }
    return true;
  }

  // A line of the list naming a file of lines outside the items, packed where it belongs;
  // false when the line is none.
  bool ListedLines(std::string_view entry, const SourceLine& at) {
    const std::string where = At(at.file, at.line);
    if (entry.starts_with(kLinesBeforeSections)) {
      if (open_section_line_ != 0)
        Fault(where + "the lines before the sections are listed before the first section's name");
      else LinesFile(entry.substr(kLinesBeforeSections.size()), at);
    } else if (entry.starts_with(kLinesBeforeItems)) {
      if (open_section_line_ == 0 || section_items_ > 0)
        Fault(where + "a section's lines before its items are listed after its name, before its first item");
      else LinesFile(entry.substr(kLinesBeforeItems.size()), at);
    } else if (entry.starts_with(kLinesAfterEos)) {
      if (open_section_line_ == 0 || after_eos_)
        Fault(where + "a section's lines after its EOS are listed once, after its name");
      else after_eos_ = {std::string(entry.substr(kLinesAfterEos.size())), at.line};
    } else {
      return false;
    }
    return true;
  }

  // An item file listed at `at` (in a section when `in_section`): read and packed, unless no
  // section is open, the section lists more than its index holds or the file was listed before.
  void ListedItem(std::string_view entry, const SourceLine& at, bool in_section, std::map<std::string, int>& items) {
    if (!in_section) {
      Fault(At(at.file, at.line) + "an item file before any section's name (" + SectionNames() + ")");
      return;
    }
    // Items past the section table's count are packed (the check tells that no menu shows
    // them), but no more than a section's index holds.
    if (++section_items_ > shell::kMaxSectionItems) {
      if (section_items_ == shell::kMaxSectionItems + 1)
        Fault(At(at.file, at.line) + "section \"" + std::string(section_->SectionName) + "\" lists more than " +
              std::to_string(shell::kMaxSectionItems) +
              " items, the most a section's index holds; this one and the ones after it are not packed");
      return;
    }
    const std::string key = std::filesystem::path(std::string(entry)).lexically_normal().string();
    if (const auto [it, fresh] = items.emplace(key, at.line); !fresh) {
      Fault(At(at.file, at.line) + "\"" + std::string(entry) + "\" again; it is listed at line " +
            std::to_string(it->second) + ", and an item stands once in the issue");
      return;
    }
    Item(entry, at);
  }

  std::string Shown(std::string_view relative) const { return (directory_ / relative).string(); }
  // Every fault is told, up to a number that a person still reads (a list of contents of
  // half a million wrong lines is one mistake); the rest are counted.
  void Fault(std::string message) {
    constexpr size_t kMaxToldFaults = 500;
    if (packed_.faults.size() < kMaxToldFaults) packed_.faults.push_back(std::move(message));
    else ++packed_.untold_faults;
  }
  // A source past a limit of the format: the reading stops, and nothing is written.
  void Refuse(std::string message) {
    Fault(std::move(message));
    packed_.stopped = true;
  }
  void Add(const std::string& line, SourceLine origin) {
    // After a CR alone, an LF that starts the next line would be read as part of the line end.
    if (line_end_ == "\r" && line.starts_with('\n') && !packed_.bytes.empty())
      Fault(At(origin.file, origin.line) +
            "the line starts with a line feed, which the CR alone that ends the line "
            "before would take as part of its line end (\"" +
            std::string(kLineEndsCr) + "\" in " + std::string(kContentsFile) + ")");
    last_line_empty_ = line.empty();
    packed_.bytes += line;
    packed_.bytes += line_end_;
    packed_.origins.push_back(std::move(origin));
  }
  void CloseSection(int list_line) {
    const SourceLine at{Shown(kContentsFile), list_line};
    Add(std::string(shell::ItemMarker), at);
    Add(std::string(shell::kEndOfSection), at);
    if (after_eos_) LinesFile(after_eos_->first, {at.file, after_eos_->second});
    after_eos_.reset();
  }

  SourceRead Read(const std::filesystem::path& path, size_t max_bytes) {
    SourceRead read = ReadSource(root_, path, max_bytes);
    if (read.outcome == SourceRead::Outcome::kTooLarge) packed_.stopped = true;
    return read;
  }
  // Why a source file was not read, said of `subject`, the file.
  static std::string Unread(const SourceRead& read, const std::string& subject, std::string_view what,
                            size_t max_bytes) {
    switch (read.outcome) {
      case SourceRead::Outcome::kOutside:
        return "refused: " + subject + " is a link to " + read.detail + ", outside the issue's directory";
      case SourceRead::Outcome::kTooLarge:
        return "refused: " + subject + " is over " + std::to_string(max_bytes) + " bytes, more than " +
               std::string(what) + " can hold";
      default: return "cannot read " + subject + " (" + read.detail + ")";
    }
  }

  // A listed file inside the issue's directory read whole, or nothing, with the fault told.
  std::optional<SourceRead> ReadListed(std::string_view relative, const SourceLine& listed_at, std::string_view what,
                                       std::string_view limit, size_t max_bytes) {
    const std::string where = At(listed_at.file, listed_at.line);
    const std::filesystem::path path{std::string(relative)};
    const bool inside = path.is_relative() &&
                        std::none_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
    if (!inside) {
      Fault(where + "\"" + std::string(relative) + "\" is outside the issue's directory; the sources lie inside it");
      return std::nullopt;
    }
    SourceRead read = Read(directory_ / path, max_bytes);
    if (read.outcome == SourceRead::Outcome::kRead) return read;
    Fault(where + Unread(read, "the " + std::string(what) + " file " + Shown(relative), limit, max_bytes));
    return std::nullopt;
  }

  // Lines packed as they are written, converted from UTF-8: those outside the items.
  void LinesFile(std::string_view relative, const SourceLine& listed_at) {
    const std::optional<SourceRead> read = ReadListed(relative, listed_at, "lines", "a file of lines", kMaxItemBytes);
    if (!read) return;
    const std::string file = Shown(relative);
    item_name_ = file;
    article_lines_ = 0;
    const std::vector<std::string> lines = SourceLines(WithoutByteOrderMark(read->bytes));
    for (size_t k = 0; k < lines.size() && !packed_.stopped; ++k)
      AddText(file, static_cast<int>(k) + 1, lines[k], false, 0);
  }

  // The end of the file as the list has it: the last line without its line end, and the
  // bytes after the Ctrl-Z that ends the file, kept as they are.
  void EndOfFile(const std::string& contents) {
    if (unended_at_ != 0) {
      if (packed_.bytes.empty() || last_line_empty_)
        Fault(At(contents, unended_at_) + "the last line is empty, so it cannot be left without a line end");
      else packed_.bytes.resize(packed_.bytes.size() - line_end_.size());
    }
    if (!after_ctrl_z_ || packed_.stopped) return;
    const std::optional<SourceRead> read = ReadListed(after_ctrl_z_->first, {contents, after_ctrl_z_->second},
                                                      "kept bytes", "the bytes kept after a Ctrl-Z", kMaxKeptBytes);
    if (!read) return;
    packed_.bytes += kCtrlZ;
    packed_.bytes += read->bytes;
  }

  void Item(std::string_view relative, const SourceLine& listed_at) {
    const std::optional<SourceRead> listed = ReadListed(relative, listed_at, "item",
                                                        "an item (" + std::to_string(shell::kMaxArticleLines) +
                                                            " article lines of " +
                                                            std::to_string(platform::kMaxLineLength) + " bytes)",
                                                        kMaxItemBytes);
    if (!listed) {
      // It stands in the file as an empty item, so that the check does not tell its absence again.
      Add(std::string(shell::ItemMarker), listed_at);
      for (int k = 0; k < 3; ++k) Add("", listed_at);
      return;
    }
    const SourceRead& read = *listed;
    const std::string file = Shown(relative);
    const bool ans = relative.ends_with(".ans");
    const std::string_view body = ans ? WithoutSauce(read.bytes) : WithoutByteOrderMark(read.bytes);
    if (ans) FaultUtf8Text(file, body);
    const std::vector<std::string> lines = SourceLines(body);
    Add(std::string(shell::ItemMarker), listed_at);
    ++packed_.items;
    item_name_ = "item " + std::to_string(section_items_) + " of section \"" + std::string(section_->SectionName) +
                 "\"";
    article_lines_ = 0;
    rows_ = AnsRows();

    const std::optional<SauceFields> sauce = ans ? ReadSauce(read.bytes) : std::nullopt;
    if (sauce && (lines.empty() || HeaderField(lines[0]) == nullptr)) AddSauceItem(file, *sauce, lines);
    else AddHeaderedItem(file, lines, ans);
  }

  // An .ans that holds UTF-8 text: named at its first such character.
  void FaultUtf8Text(const std::string& file, std::string_view body) {
    const std::optional<size_t> at = Utf8TextAt(body);
    if (!at) return;
    const size_t line_start = body.rfind('\n', *at == 0 ? 0 : *at - 1);
    const size_t start = line_start == std::string_view::npos || *at == 0 ? 0 : line_start + 1;
    Fault(At(file, static_cast<int>(std::count(body.begin(), body.begin() + *at, '\n')) + 1,
             static_cast<int>(*at - start) + 1) +
          "this .ans is written in UTF-8 (\"" + std::string(body.substr(*at, 4).substr(0, Utf8Length(body[*at]))) +
          "\"); an .ans is read in code page 437: save it so, or name it .txt");
  }

  // An editor's own file: its SAUCE record names it, and the whole file is the article, after
  // the first line that the viewer never shows.
  void AddSauceItem(const std::string& file, const SauceFields& sauce, const std::vector<std::string>& lines) {
    for (const std::string* value : {&sauce.title, &sauce.author, &sauce.description})
      AddText(file, 1, *value, true, 0);
    AddText(file, 1, "", true, 0);
    for (size_t k = 0; k < lines.size() && !packed_.stopped; ++k)
      AddArticleLine(file, static_cast<int>(k) + 1, lines[k], true);
  }

  // An item written with its header: "Field: value" lines up to the first empty one, then the
  // article.
  void AddHeaderedItem(const std::string& file, const std::vector<std::string>& lines, bool ans) {
    struct Value {
      std::string text;
      int line;
      int column;  // of its first character, counted from 1
    };
    std::array<std::optional<Value>, kFields.size()> values;
    size_t i = 0;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
      const std::string at = At(file, static_cast<int>(i) + 1);
      const std::string_view* field = HeaderField(lines[i]);
      if (field == nullptr) {
        Fault(at +
              "the header holds \"Title: ...\", \"Author: ...\" and \"Description: ...\", then an empty line "
              "before the article" +
              (ans ? " (or, in an .ans, none at all, and a SAUCE record names the item)" : ""));
        continue;
      }
      auto& value = values[field - kFields.data()];
      if (value) {
        Fault(at + std::string(*field) + " again; it is given at line " + std::to_string(value->line));
        continue;
      }
      // The value is the rest of the line after the colon and one blank.
      const size_t colon = lines[i].find(':');
      const size_t start = colon + 1 + (lines[i].compare(colon + 1, 1, " ") == 0 ? 1 : 0);
      value = Value{lines[i].substr(start), static_cast<int>(i) + 1, static_cast<int>(start) + 1};
    }
    const int header_end = static_cast<int>(std::clamp<size_t>(i + 1, 1, std::max<size_t>(lines.size(), 1)));
    for (size_t f = 0; f < kFields.size(); ++f) {
      if (!values[f]) {
        Fault(At(file, header_end) + "no \"" + std::string(kFields[f]) + ":\" line in the header");
        continue;
      }
      AddText(file, values[f]->line, values[f]->text, ans, values[f]->column - 1);
    }
    for (size_t k = i + 1; k < lines.size() && !packed_.stopped; ++k)
      AddArticleLine(file, static_cast<int>(k) + 1, lines[k], ans);
  }

  // A line of the article; an .ans line as the rows it draws when it does not fit one line.
  void AddArticleLine(const std::string& file, int line, const std::string& text, bool ans) {
    if (!ans) {
      AddText(file, line, text, false, 0);
      return;
    }
    AnsRows::Taken taken = rows_.Take(text);
    if (taken.fault) Fault(At(file, line) + *taken.fault);
    for (std::string& row : taken.lines) AddText(file, line, row, true, 0);
  }

  // A line of the item's text, converted to code page 437 from UTF-8; `offset` is the
  // columns before it on its source line.
  void AddText(const std::string& file, int line, const std::string& text, bool cp437, int offset) {
    const SourceLine at{file, line};
    // The title, author and description come first, then the article.
    if (++article_lines_ > shell::kMaxArticleLines + 3) {
      Refuse(At(file, line) + item_name_ + " has more than " + std::to_string(shell::kMaxArticleLines) +
             " article lines; the viewer counts no further, so no key reaches this line or the ones after it");
      return;
    }
    if (cp437) {
      for (size_t control = text.find_first_of("\r\x1a"); control != std::string::npos;
           control = text.find_first_of("\r\x1a", control + 1))
        Fault(At(file, line, static_cast<int>(control) + 1) +
              (text[control] == '\r' ? "a CR alone, which would end the line in the magazine file"
                                     : "a Ctrl-Z, which would end the magazine file here"));
      Add(text, at);
      return;
    }
    Cp437Line converted = Utf8ToCp437(text);
    for (const TextFault& fault : converted.faults) Fault(At(file, line, fault.column + offset) + fault.message);
    Add(converted.bytes, at);
  }

  std::filesystem::path directory_, root_;
  PackedIssue packed_;
  std::string line_end_{kLineEnd};                           // of every line of the file
  int open_section_line_ = 0;                                // the list's line of the open section, 0 for none
  int unended_at_ = 0;                                       // the list's line that leaves the last line so
  bool last_line_empty_ = false;                             // the line added last
  std::optional<std::pair<std::string, int>> after_ctrl_z_;  // the file of the bytes after it, its list line
  std::optional<std::pair<std::string, int>> after_eos_;     // the open section's lines after its EOS
  const shell::IssueSection* section_ = nullptr;             // the section being listed
  int section_items_ = 0;                                    // its items listed so far
  std::string item_name_;                                    // "item K of section "NAME"", for messages
  int article_lines_ = 0;                                    // lines of the item packed after its marker
  AnsRows rows_;                                             // the colours of the .ans item being packed
};

// The most bytes of an item's file name before its ".txt": enough to tell titles apart, far
// below the file system's 255.
constexpr size_t kMaxNameBytes = 40;

// A file name from a title: its letters and digits in lower case, the rest as single dashes,
// cut at a dash to kMaxNameBytes.
std::string Slug(std::string_view title) {
  std::string slug;
  for (const char c : title) {
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128)
      slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (!slug.empty() && slug.back() != '-') slug += '-';
  }
  if (slug.size() > kMaxNameBytes) {
    const size_t dash = slug.rfind('-', kMaxNameBytes);
    slug.resize(dash == std::string::npos || dash == 0 ? kMaxNameBytes : dash);
  }
  while (slug.ends_with('-')) slug.pop_back();
  return slug.empty() ? "item" : slug;
}

// A name from `title` that none of `taken` has: the slug, then the slug with -2, -3, ...
std::string UniqueName(std::string_view title, const std::vector<std::string>& taken) {
  const std::string slug = Slug(title);
  std::string name = slug;
  for (int n = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++n)
    name = slug + "-" + std::to_string(n);
  return name;
}

// The directories of `path` that do not exist yet, outermost first.
std::vector<std::filesystem::path> MissingDirectories(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (std::filesystem::path p = path.parent_path(); !p.empty() && !std::filesystem::exists(p, error);
       p = p.parent_path())
    missing.insert(missing.begin(), p);
  return missing;
}

}  // namespace

std::string Lowered(std::string_view text) {
  std::string lowered;
  for (const char c : text) lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return lowered;
}

PackedIssue PackSources(const std::filesystem::path& directory) { return Packer(directory).Run(); }

MagazineLines SplitMagazine(std::string_view magazine) {
  MagazineLines split;
  const size_t ctrl_z = magazine.find(kCtrlZ);
  if (ctrl_z != std::string_view::npos) {
    split.after_ctrl_z = magazine.substr(ctrl_z + 1);
    magazine = magazine.substr(0, ctrl_z);
  }
  while (!magazine.empty()) {
    const size_t end = magazine.find('\r');
    split.lines.push_back(magazine.substr(0, end));
    if (end == std::string_view::npos) {
      split.last_unended = true;
      break;
    }
    const bool cr_alone = magazine.substr(end, 2) != kLineEnd;
    if (split.lines.size() == 1) split.cr_alone = cr_alone;
    else if (cr_alone != split.cr_alone && split.other_line_end == 0)
      split.other_line_end = static_cast<int>(split.lines.size());
    magazine.remove_prefix(end + (cr_alone ? 1 : 2));
  }
  return split;
}

bool KeptAsItWas(const PackedIssue& packed, std::string_view told) { return packed.kept.contains(told); }

namespace {

// One pass over a magazine file's lines, laying out its sources as it goes and the source of
// each line as pack will tell it.
class Unpacker {
 public:
  explicit Unpacker(const MagazineLines& split) : split_(split), lines_(split.lines) {}

  UnpackedIssue Run() {
    if (split_.other_line_end != 0)
      return Failed(static_cast<size_t>(split_.other_line_end) - 1,
                    std::string("the line ends in ") + (split_.cr_alone ? "CR LF" : "CR alone") + " and line 1 in " +
                        (split_.cr_alone ? "CR alone" : "CR LF") +
                        "; the sources keep one line end for the whole file");
    if (lines_.empty()) return Failed(0, "the file holds no line");
    if (split_.after_ctrl_z && split_.after_ctrl_z->size() > kMaxKeptBytes)
      return Failed(lines_.size() - 1, "more than " + std::to_string(kMaxKeptBytes) +
                                           " bytes follow the Ctrl-Z that ends the file; the sources keep no more");
    while (i_ < lines_.size() && !OpensSection(i_)) ++i_;
    if (i_ == lines_.size()) return Failed(0, "no line is a section's name (" + SectionNames() + ")");
    if (i_ > 0 && !LinesFile(kLinesBeforeSections, "before-the-sections.lines", 0)) return Failed();
    while (i_ < lines_.size())
      if (!Section()) return Failed();
    const std::string kept = Kept();
    if (!kept.empty()) contents_ += std::string(kKeptHeading) + kept;
    if (contents_.size() > kMaxContentsBytes)
      return Failed(0, "the list of contents would take more than " + std::to_string(kMaxContentsBytes) +
                           " bytes to keep what the file holds; the sources hold no more");
    files_.insert(files_.begin(), {std::string(kContentsFile), std::move(contents_)});
    return {std::move(files_), items_, std::nullopt};
  }

 private:
  bool Fail(size_t index, std::string message) {
    fault_ = UnpackFault{static_cast<int>(index) + 1, std::move(message)};
    return false;
  }
  UnpackedIssue Failed(size_t index, std::string message) {
    Fail(index, std::move(message));
    return Failed();
  }
  UnpackedIssue Failed() const { return {{}, 0, fault_}; }

  // A line added to the list of contents; its number there.
  int List(const std::string& entry) {
    contents_ += entry + "\n";
    return ++contents_lines_;
  }
  bool OpensSection(size_t k) const {
    const shell::IssueSection* section = SectionNamed(lines_[k]);
    return section != nullptr && std::find(seen_.begin(), seen_.end(), section->SectionName) == seen_.end();
  }

  // The lines from `begin` up to the current one, outside the items, as a file of their own;
  // false when they are more than pack reads of one.
  bool LinesFile(std::string_view directive, const std::string& path, size_t begin) {
    std::string text;
    for (size_t k = begin; k < i_; ++k) {
      text += Cp437ToUtf8(lines_[k]) + "\n";
      origins_.emplace_back(path, static_cast<int>(k - begin) + 1);
    }
    List("  " + std::string(directive) + path);
    if (i_ - begin > static_cast<size_t>(shell::kMaxArticleLines) + 3 || text.size() > kMaxItemBytes)
      return Fail(begin, "these lines outside the items are more than the sources hold in one file (" +
                             std::to_string(shell::kMaxArticleLines + 3) + " lines, " + std::to_string(kMaxItemBytes) +
                             " bytes)");
    files_.push_back({path, std::move(text)});
    return true;
  }

  // A section from its header to the lines after its "EOS", up to the next section's header.
  bool Section() {
    const shell::IssueSection& section = *SectionNamed(lines_[i_]);
    seen_.push_back(section.SectionName);
    const std::string folder = SectionFolder(section.SectionName);
    List("");
    const int header_line = List(std::string(section.SectionName));
    const size_t header = i_++;
    origins_.emplace_back(std::string(kContentsFile), header_line);
    const size_t before_items = i_;
    for (; i_ < lines_.size() && lines_[i_] != shell::ItemMarker; ++i_)
      if (OpensSection(i_))
        return Fail(i_, "a section begins before section \"" + std::string(section.SectionName) +
                            "\" has its item marker; the sources hold a section's items after its name");
    if (i_ >= lines_.size()) return Fail(header, "no item marker follows the section's name");
    if (i_ > before_items && !LinesFile(kLinesBeforeItems, folder + "/before-its-items.lines", before_items))
      return false;
    std::vector<std::string> names;
    while (i_ + 1 >= lines_.size() || lines_[i_ + 1] != shell::kEndOfSection)
      if (!Item(section, folder, names)) return false;
    origins_.emplace_back(std::string(kContentsFile), header_line);  // the closing marker
    origins_.emplace_back(std::string(kContentsFile), header_line);  // "EOS"
    i_ += 2;
    const size_t after_eos = i_;
    while (i_ < lines_.size() && !OpensSection(i_)) ++i_;
    return i_ == after_eos || LinesFile(kLinesAfterEos, folder + "/after-its-eos.lines", after_eos);
  }

  // The item whose marker is the current line, up to the next marker.
  bool Item(const shell::IssueSection& section, const std::string& folder, std::vector<std::string>& names) {
    const size_t marker = i_++;
    if (i_ + 3 > lines_.size()) return Fail(marker, "the file ends before this item's title, author and description");
    if (names.size() == static_cast<size_t>(shell::kMaxSectionItems))
      return Fail(marker, "item " + std::to_string(names.size() + 1) + " of section \"" +
                              std::string(section.SectionName) + "\"; the sources hold no more than " +
                              std::to_string(shell::kMaxSectionItems) + ", the most a section's index holds");
    names.push_back(UniqueName(lines_[i_], names));
    const std::string path = folder + "/" + names.back() + ".txt";
    origins_.emplace_back(std::string(kContentsFile), List("  " + path));
    std::string item = "Title: " + Cp437ToUtf8(lines_[i_]) + "\nAuthor: " + Cp437ToUtf8(lines_[i_ + 1]) +
                       "\nDescription: " + Cp437ToUtf8(lines_[i_ + 2]) + "\n\n";
    for (int k = 1; k <= 3; ++k) origins_.emplace_back(path, k);
    i_ += 3;
    for (int k = 5; i_ < lines_.size() && lines_[i_] != shell::ItemMarker; ++k) {
      if (k - 4 > shell::kMaxArticleLines)
        return Fail(marker, "this item's article has more than " + std::to_string(shell::kMaxArticleLines) +
                                " lines; the sources hold no more, as the viewer counts no further");
      item += Cp437ToUtf8(lines_[i_++]) + "\n";
      origins_.emplace_back(path, k);
    }
    if (i_ >= lines_.size())
      return Fail(marker, "this item's article runs to the end of the file with no marker after it");
    if (item.size() > kMaxItemBytes)
      return Fail(marker, "this item takes more than " + std::to_string(kMaxItemBytes) +
                              " bytes as a source; the sources hold no more");
    files_.push_back({path, std::move(item)});
    ++items_;
    return true;
  }

  // The list's lines of how the file is written beyond its items, and of what the check
  // finds in it as it was, each at its source line.
  std::string Kept() {
    std::string kept;
    if (split_.cr_alone) kept += std::string(kLineEndsCr) + "\n";
    if (split_.last_unended) kept += std::string(kLastLineUnended) + "\n";
    if (split_.after_ctrl_z) {
      constexpr std::string_view kAfterCtrlZFile = "after-a-ctrl-z.bin";
      kept += std::string(kAfterCtrlZ) + std::string(kAfterCtrlZFile) + "\n";
      files_.push_back({std::string(kAfterCtrlZFile), std::string(*split_.after_ctrl_z)});
    }
    for (const MagazineProblem& problem : CheckMagazineLines(lines_)) {
      if (problem.note) continue;
      const auto& [file, line] =
          origins_[std::clamp<size_t>(static_cast<size_t>(problem.line), 1, origins_.size()) - 1];
      kept += std::string(kKept) + file + ":" + std::to_string(line) + ": " + problem.message + "\n";
    }
    return kept;
  }

  const MagazineLines& split_;
  const std::vector<std::string_view>& lines_;
  size_t i_ = 0;  // the line being laid out
  std::vector<SourceFile> files_;
  std::vector<std::pair<std::string, int>> origins_;  // of each line taken: a source file and its line
  std::string contents_{kContentsHeading};
  int contents_lines_ = static_cast<int>(std::count(kContentsHeading.begin(), kContentsHeading.end(), '\n'));
  int items_ = 0;
  std::vector<std::string_view> seen_;  // the sections' names so far
  std::optional<UnpackFault> fault_;
};

}  // namespace

UnpackedIssue UnpackMagazine(std::string_view magazine) {
  const MagazineLines split = SplitMagazine(magazine);
  return Unpacker(split).Run();
}

std::optional<std::string> WriteNewFiles(const std::filesystem::path& directory, const std::vector<SourceFile>& files) {
  std::error_code error;
  for (const SourceFile& file : files) {
    const std::filesystem::path path = directory / file.path;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (error && error != std::errc::no_such_file_or_directory)
      return "cannot write " + path.string() + ": " + error.message();
    if (std::filesystem::exists(status)) return path.string() + " exists; only new files are written";
  }
  // Every file is written whole under a temporary name first, then all are put in their
  // places; a failure on the way takes back what was done, so a run writes all or nothing.
  std::vector<std::filesystem::path> made_directories;
  std::vector<std::unique_ptr<ReplacingFile>> written;
  std::vector<std::filesystem::path> placed;
  const auto undo = [&](std::string problem) {
    for (const std::filesystem::path& path : placed) ::unlink(path.c_str());
    written.clear();
    for (auto it = made_directories.rbegin(); it != made_directories.rend(); ++it) ::rmdir(it->c_str());
    return std::optional<std::string>(std::move(problem));
  };
  for (const SourceFile& file : files) {
    const std::filesystem::path path = directory / file.path;
    for (const std::filesystem::path& missing : MissingDirectories(path)) {
      if (!std::filesystem::create_directory(missing, error) && error)
        return undo("cannot make " + missing.string() + ": " + error.message());
      made_directories.push_back(missing);
    }
    written.push_back(std::make_unique<ReplacingFile>(path, file.bytes));
    if (written.back()->error()) return undo(*written.back()->error());
  }
  for (size_t k = 0; k < files.size(); ++k) {
    const std::filesystem::path path = directory / files[k].path;
    // Never over a file that came into being meanwhile.
    if (!written[k]->Commit(platform::host_files::Placing::kOnlyNew))
      return undo(errno == EEXIST ? path.string() + " exists; only new files are written" : *written[k]->error());
    placed.push_back(path);
  }
  return std::nullopt;
}

}  // namespace tools
