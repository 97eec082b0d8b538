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
#include "tools/issue/output_file.h"

namespace tools {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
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
    std::map<std::string_view, int> listed;  // section name -> its line in the list
    std::map<std::string, int> items;        // item file -> its line in the list
    int open_section_line = 0;
    for (size_t i = 0; i < lines.size() && !packed_.stopped; ++i) {
      const int number = static_cast<int>(i) + 1;
      const std::string_view entry = Trimmed(lines[i]);
      const SourceLine at{contents, number};
      if (entry.empty() || entry.starts_with('#')) continue;
      if (const shell::IssueSection* section = SectionNamed(entry)) {
        if (open_section_line != 0) CloseSection(open_section_line);
        if (const auto [it, fresh] = listed.emplace(section->SectionName, number); !fresh)
          Fault(At(contents, number) + "section \"" + std::string(entry) + "\" again; it is listed at line " +
                std::to_string(it->second));
        Add(std::string(entry), at);
        ++packed_.sections;
        section_ = section;
        section_items_ = 0;
        open_section_line = number;
      } else if (entry.ends_with(".txt") || entry.ends_with(".ans")) {
        if (open_section_line == 0) {
          Fault(At(contents, number) + "an item file before any section's name (" + SectionNames() + ")");
          continue;
        }
        // No more items are read than the section table lets the menu show.
        if (++section_items_ > section_->SectionItemCount) {
          if (section_items_ == section_->SectionItemCount + 1)
            Fault(At(contents, number) + "section \"" + std::string(section_->SectionName) +
                  "\" holds more items than its " + std::to_string(section_->SectionItemCount) +
                  " in the section table; this one and the ones after it are never shown");
          continue;
        }
        const std::string key = std::filesystem::path(std::string(entry)).lexically_normal().string();
        if (const auto [it, fresh] = items.emplace(key, number); !fresh) {
          Fault(At(contents, number) + "\"" + std::string(entry) + "\" again; it is listed at line " +
                std::to_string(it->second) + ", and an item stands once in the issue");
          continue;
        }
        Item(entry, at);
      } else {
        Fault(At(contents, number) + "\"" + std::string(entry) + "\" is neither a section (" + SectionNames() +
              ") nor an item file (.txt in UTF-8, .ans in code page 437)");
      }
    }
    if (open_section_line != 0 && !packed_.stopped) CloseSection(open_section_line);
    if (packed_.sections == 0 && packed_.faults.empty()) Fault(contents + ": lists no section");
    if (packed_.stopped) {
      packed_.bytes.clear();
      packed_.origins.clear();
    }
    return std::move(packed_);
  }

 private:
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
  void Add(std::string line, SourceLine origin) {
    packed_.bytes += line;
    packed_.bytes += kLineEnd;
    packed_.origins.push_back(std::move(origin));
  }
  void CloseSection(int list_line) {
    const SourceLine at{Shown(kContentsFile), list_line};
    Add(std::string(shell::ItemMarker), at);
    Add(std::string(shell::kEndOfSection), at);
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

  void Item(std::string_view relative, const SourceLine& listed_at) {
    const std::string where = At(listed_at.file, listed_at.line);
    const std::filesystem::path path{std::string(relative)};
    const bool inside = path.is_relative() &&
                        std::none_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
    if (!inside) {
      Fault(where + "\"" + std::string(relative) + "\" is outside the issue's directory; item files lie inside it");
      return;
    }
    const std::string file = Shown(relative);
    const SourceRead read = Read(directory_ / path, kMaxItemBytes);
    if (read.outcome != SourceRead::Outcome::kRead) {
      const std::string limit = "an item (" + std::to_string(shell::kMaxArticleLines) + " article lines of " +
                                std::to_string(platform::kMaxLineLength) + " bytes)";
      Fault(where + Unread(read, "the item file " + file, limit, kMaxItemBytes));
      // It stands in the file as an empty item, so that the check does not tell its absence again.
      Add(std::string(shell::ItemMarker), listed_at);
      for (int k = 0; k < 3; ++k) Add("", listed_at);
      return;
    }
    const bool ans = relative.ends_with(".ans");
    const std::string_view body = ans ? WithoutSauce(read.bytes) : WithoutByteOrderMark(read.bytes);
    if (ans) {
      if (const std::optional<size_t> at = Utf8TextAt(body)) {
        const size_t line_start = body.rfind('\n', *at == 0 ? 0 : *at - 1);
        const size_t start = line_start == std::string_view::npos || *at == 0 ? 0 : line_start + 1;
        Fault(At(file, static_cast<int>(std::count(body.begin(), body.begin() + *at, '\n')) + 1,
                 static_cast<int>(*at - start) + 1) +
              "this .ans is written in UTF-8 (\"" + std::string(body.substr(*at, 4).substr(0, Utf8Length(body[*at]))) +
              "\"); an .ans is read in code page 437: save it so, or name it .txt");
      }
    }
    const std::vector<std::string> lines = SourceLines(body);
    Add(std::string(shell::ItemMarker), listed_at);
    ++packed_.items;
    item_name_ = "item " + std::to_string(section_items_) + " of section \"" + std::string(section_->SectionName) +
                 "\"";
    article_lines_ = 0;
    rows_ = AnsRows();

    const std::optional<SauceFields> sauce = ans ? ReadSauce(read.bytes) : std::nullopt;
    if (sauce && (lines.empty() || HeaderField(lines[0]) == nullptr)) {
      // An editor's own file: its SAUCE record names it, and the whole file is the article,
      // after the first line that the viewer never shows.
      for (const std::string* value : {&sauce->title, &sauce->author, &sauce->description})
        AddText(file, 1, *value, ans, 0);
      AddText(file, 1, "", ans, 0);
      for (size_t k = 0; k < lines.size() && !packed_.stopped; ++k)
        AddArticleLine(file, static_cast<int>(k) + 1, lines[k], ans);
      return;
    }

    // The header: "Field: value" lines up to the first empty one.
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
    Add(std::move(converted.bytes), at);
  }

  std::filesystem::path directory_, root_;
  PackedIssue packed_;
  const shell::IssueSection* section_ = nullptr;  // the section being listed
  int section_items_ = 0;                         // its items listed so far
  std::string item_name_;                         // "item K of section "NAME"", for messages
  int article_lines_ = 0;                         // lines of the item packed after its marker
  AnsRows rows_;                                  // the colours of the .ans item being packed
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

UnpackedIssue UnpackMagazine(std::string_view magazine) {
  UnpackedIssue unpacked;
  const auto fail = [&](size_t index, const std::string& message) {
    unpacked.files.clear();
    unpacked.fault = UnpackFault{static_cast<int>(index) + 1, message};
    return unpacked;
  };
  std::vector<std::string_view> lines;
  while (!magazine.empty()) {
    // A line feed that no CR comes before is a character of the line.
    const size_t end = magazine.find_first_of("\r\x1a");
    if (end == std::string_view::npos) return fail(lines.size(), "the last line has no line end (CR LF)");
    if (magazine[end] == '\x1a')
      return fail(lines.size(), "a Ctrl-Z ends the file here; the sources end with the file");
    if (magazine.substr(end, 2) != kLineEnd) return fail(lines.size(), "the line ends in CR alone, not CR LF");
    lines.push_back(magazine.substr(0, end));
    magazine.remove_prefix(end + 2);
  }
  if (lines.empty()) return fail(0, "the file is empty");

  std::string contents(kContentsHeading);
  std::vector<std::string_view> seen;
  size_t i = 0;
  while (i < lines.size()) {
    const shell::IssueSection* section = SectionNamed(lines[i]);
    if (section == nullptr)
      return fail(i, "a section's name (" + SectionNames() + ") belongs here, not \"" + Cp437ToUtf8(lines[i]) + "\"");
    if (std::find(seen.begin(), seen.end(), section->SectionName) != seen.end())
      return fail(i, "a second section \"" + std::string(section->SectionName) + "\"; the sources hold each once");
    seen.push_back(section->SectionName);
    const std::string folder = SectionFolder(section->SectionName);
    contents += "\n" + std::string(section->SectionName) + "\n";
    ++i;
    if (i >= lines.size() || lines[i] != shell::ItemMarker)
      return fail(std::min(i, lines.size() - 1), "an item marker belongs after the section's name");
    std::vector<std::string> names;
    while (true) {
      const size_t marker = i++;
      if (i < lines.size() && lines[i] == shell::kEndOfSection) break;
      if (i + 3 > lines.size()) return fail(marker, "the file ends before this item's title, author and description");
      if (names.size() == static_cast<size_t>(section->SectionItemCount))
        return fail(marker, "item " + std::to_string(names.size() + 1) + " of section \"" +
                                std::string(section->SectionName) + "\", which the section table lets hold " +
                                std::to_string(section->SectionItemCount) + "; the sources hold no more");
      std::string item = "Title: " + Cp437ToUtf8(lines[i]) + "\nAuthor: " + Cp437ToUtf8(lines[i + 1]) +
                         "\nDescription: " + Cp437ToUtf8(lines[i + 2]) + "\n\n";
      const std::string name = UniqueName(lines[i], names);
      names.push_back(name);
      i += 3;
      while (i < lines.size() && lines[i] != shell::ItemMarker) item += Cp437ToUtf8(lines[i++]) + "\n";
      if (i >= lines.size())
        return fail(marker, "this item's article runs to the end of the file with no marker after it");
      const std::string path = folder + "/" + name + ".txt";
      contents += "  " + path + "\n";
      unpacked.files.push_back({path, std::move(item)});
    }
    ++i;  // past "EOS"
  }
  unpacked.files.insert(unpacked.files.begin(), {std::string(kContentsFile), std::move(contents)});
  return unpacked;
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
    if (::renameat2(AT_FDCWD, written[k]->written().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
      return undo(errno == EEXIST ? path.string() + " exists; only new files are written"
                                  : "cannot write " + path.string() + ": " + std::strerror(errno));
    placed.push_back(path);
  }
  return std::nullopt;
}

}  // namespace tools
