#include "tools/issue/issue_sources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "shell/magazine_file.h"
#include "shell/shell_state.h"
#include "tools/issue/cp437_text.h"
#include "tools/issue/output_file.h"

namespace tools {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::array<std::string_view, 3> kFields = {"Title", "Author", "Description"};

const shell::SectionEntry* SectionNamed(std::string_view name) {
  for (const shell::SectionEntry& section : shell::SectionTable)
    if (section.SectionName == name) return &section;
  return nullptr;
}

std::string SectionNames() {
  std::string names;
  for (const shell::SectionEntry& section : shell::SectionTable)
    names += (names.empty() ? "" : ", ") + std::string(section.SectionName);
  return names;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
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

// One pass over the sources, adding lines to the packed file as it goes.
class Packer {
 public:
  explicit Packer(const std::filesystem::path& directory) : directory_(directory) {}

  PackedIssue Run() {
    const std::string contents = Shown(kContentsFile);
    const std::optional<std::string> bytes = ReadFile(directory_ / kContentsFile);
    if (!bytes) {
      Fault(contents +
            ": cannot read it; it lists the issue's items (molvane2-tool new DIR makes a skeleton, "
            "molvane2-tool unpack FILE.Dat DIR the sources of a magazine file)");
      return std::move(packed_);
    }
    const std::vector<std::string> lines = SourceLines(WithoutByteOrderMark(*bytes));
    std::map<std::string_view, int> listed;  // section name -> its line in the list
    int open_section_line = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      const std::string_view entry = Trimmed(lines[i]);
      const SourceLine at{contents, number};
      if (entry.empty() || entry.starts_with('#')) continue;
      if (const shell::SectionEntry* section = SectionNamed(entry)) {
        if (open_section_line != 0) CloseSection(open_section_line);
        if (const auto [it, fresh] = listed.emplace(section->SectionName, number); !fresh)
          Fault(At(contents, number) + "section \"" + std::string(entry) + "\" again; it is listed at line " +
                std::to_string(it->second));
        Add(std::string(entry), at);
        ++packed_.sections;
        open_section_line = number;
      } else if (entry.ends_with(".txt") || entry.ends_with(".ans")) {
        if (open_section_line == 0) {
          Fault(At(contents, number) + "an item file before any section's name (" + SectionNames() + ")");
          continue;
        }
        Item(entry, at);
      } else {
        Fault(At(contents, number) + "\"" + std::string(entry) + "\" is neither a section (" + SectionNames() +
              ") nor an item file (.txt in UTF-8, .ans in code page 437)");
      }
    }
    if (open_section_line != 0) CloseSection(open_section_line);
    if (packed_.sections == 0 && packed_.faults.empty()) Fault(contents + ": lists no section");
    if (!packed_.faults.empty()) {
      packed_.bytes.clear();
      packed_.origins.clear();
    }
    return std::move(packed_);
  }

 private:
  std::string Shown(std::string_view relative) const { return (directory_ / relative).string(); }
  void Fault(std::string message) { packed_.faults.push_back(std::move(message)); }
  void Add(const std::string& line, SourceLine origin) {
    packed_.bytes += line;
    packed_.bytes += kLineEnd;
    packed_.origins.push_back(std::move(origin));
  }
  void CloseSection(int list_line) {
    const SourceLine at{Shown(kContentsFile), list_line};
    Add(std::string(shell::ItemMarker), at);
    Add(std::string(shell::kEndOfSection), at);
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
    const std::optional<std::string> bytes = ReadFile(directory_ / path);
    if (!bytes) {
      Fault(where + "cannot read the item file " + file);
      return;
    }
    const bool ans = relative.ends_with(".ans");
    const std::vector<std::string> lines = SourceLines(ans ? WithoutSauce(*bytes) : WithoutByteOrderMark(*bytes));
    Add(std::string(shell::ItemMarker), listed_at);
    ++packed_.items;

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
      const size_t colon = lines[i].find(':');
      const auto field = std::find_if(kFields.begin(), kFields.end(), [&](std::string_view name) {
        return colon != std::string::npos &&
               Lowered(Trimmed(std::string_view(lines[i]).substr(0, colon))) == Lowered(name);
      });
      if (field == kFields.end()) {
        Fault(at +
              "the header holds \"Title: ...\", \"Author: ...\" and \"Description: ...\", then an empty line "
              "before the article");
        continue;
      }
      auto& value = values[field - kFields.begin()];
      if (value) {
        Fault(at + std::string(*field) + " again; it is given at line " + std::to_string(value->line));
        continue;
      }
      // The value is the rest of the line after the colon and one blank.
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
    for (size_t k = i + 1; k < lines.size(); ++k) AddText(file, static_cast<int>(k) + 1, lines[k], ans, 0);
  }

  // A line of the item's text, converted to code page 437 from UTF-8; `offset` is the
  // columns before it on its source line.
  void AddText(const std::string& file, int line, const std::string& text, bool cp437, int offset) {
    const SourceLine at{file, line};
    if (cp437) {
      if (const size_t control = text.find_first_of("\r\x1a"); control != std::string::npos)
        Fault(At(file, line, static_cast<int>(control) + 1) +
              (text[control] == '\r' ? "a CR alone, which would end the line in the magazine file"
                                     : "a Ctrl-Z, which would end the magazine file here"));
      Add(text, at);
      return;
    }
    Cp437Line converted = Utf8ToCp437(text);
    if (converted.fault) Fault(At(file, line, converted.fault->column + offset) + converted.fault->message);
    Add(converted.bytes, at);
  }

  std::filesystem::path directory_;
  PackedIssue packed_;
};

// A file name from a title: its letters and digits in lower case, the rest as single dashes.
std::string Slug(std::string_view title) {
  std::string slug;
  for (const char c : title) {
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128)
      slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (!slug.empty() && slug.back() != '-') slug += '-';
  }
  while (slug.ends_with('-')) slug.pop_back();
  return slug;
}

}  // namespace

std::string Lowered(std::string_view text) {
  std::string lowered;
  for (const char c : text) lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return lowered;
}

namespace {

// The magazine's lines without their CR LF ends into `lines`; what is wrong with the line
// after the last one taken, or null.
const char* SplitLines(std::string_view magazine, std::vector<std::string_view>& lines) {
  while (!magazine.empty()) {
    const size_t end = magazine.find_first_of("\r\n\x1a");
    if (end == std::string_view::npos) return "the last line has no line end (CR LF)";
    if (magazine[end] == '\x1a') return "a Ctrl-Z ends the file here; the sources end with the file";
    if (magazine[end] == '\n') return "a line feed inside the line, which the sources cannot hold";
    if (magazine.substr(end, 2) != kLineEnd) return "the line ends in CR alone, not CR LF";
    lines.push_back(magazine.substr(0, end));
    magazine.remove_prefix(end + 2);
  }
  return nullptr;
}

// The article lines from lines[i] up to the next item marker, in UTF-8, appended to `item`;
// the index of that marker (or the end).
size_t AppendArticle(const std::vector<std::string_view>& lines, size_t i, std::string& item) {
  for (; i < lines.size() && lines[i] != shell::ItemMarker; ++i) item += Cp437ToUtf8(lines[i]) + "\n";
  return i;
}

// The file name of the item titled `title`, one that no item before it in its section has;
// added to `names`.
std::string ItemName(std::string_view title, std::vector<std::string>& names) {
  const std::string slug = Slug(title);
  std::string name = slug.empty() ? "item" : slug;
  for (int n = 2; std::find(names.begin(), names.end(), name) != names.end(); ++n)
    name = slug + (slug.empty() ? "item-" : "-") + std::to_string(n);
  names.push_back(name);
  return name;
}

}  // namespace

PackedIssue PackSources(const std::filesystem::path& directory) { return Packer(directory).Run(); }

UnpackedIssue UnpackMagazine(std::string_view magazine) {
  UnpackedIssue unpacked;
  const auto fail = [&](size_t index, const std::string& message) {
    unpacked.files.clear();
    unpacked.fault = UnpackFault{static_cast<int>(index) + 1, message};
    return unpacked;
  };
  std::vector<std::string_view> lines;
  if (const char* fault = SplitLines(magazine, lines)) return fail(lines.size(), fault);
  if (lines.empty()) return fail(0, "the file is empty");

  std::string contents(kContentsHeading);
  std::vector<std::string_view> seen;
  size_t i = 0;
  while (i < lines.size()) {
    const shell::SectionEntry* section = SectionNamed(lines[i]);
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
      std::string item = "Title: " + Cp437ToUtf8(lines[i]) + "\nAuthor: " + Cp437ToUtf8(lines[i + 1]) +
                         "\nDescription: " + Cp437ToUtf8(lines[i + 2]) + "\n\n";
      const std::string name = ItemName(lines[i], names);
      i += 3;
      i = AppendArticle(lines, i, item);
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
  for (const SourceFile& file : files)
    if (std::filesystem::exists(directory / file.path, error) || error)
      return (directory / file.path).string() + " exists; only new files are written";
  for (const SourceFile& file : files) {
    const std::filesystem::path path = directory / file.path;
    std::filesystem::create_directories(path.parent_path(), error);
    if (std::optional<std::string> problem = WriteWholeFile(path, file.bytes)) return problem;
  }
  return std::nullopt;
}

}  // namespace tools
