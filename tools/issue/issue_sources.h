// An issue written as plain files: a list of contents (each section's name, then the files
// of its items in the order its menu lists them) and one file per item (a header of title,
// author and description, an empty line, then the article), in UTF-8 (.txt) or in code page
// 437 as an ANSI editor saves it (.ans). Packed into the magazine file with the source line
// of every line it writes, and unpacked from a magazine file into the same layout, with what
// the items do not hold (line ends, lines outside the items, bytes after a Ctrl-Z, the check's
// findings kept as they were) in the list of contents.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The list of contents, in the issue's directory, and the comment at its top.
constexpr std::string_view kContentsFile = "contents.txt";
constexpr std::string_view kContentsHeading =
    "# The issue's items, section by section: a section's name, then the files of its items in\n"
    "# the order its menu lists them. Each item file starts with its Title:, Author: and\n"
    "# Description: lines and an empty line; the article follows. Lines starting with # are\n"
    "# comments.\n";

// Text with its ASCII letters in lower case, for names that are matched whatever their case.
std::string Lowered(std::string_view text);
// The folder of a section's item files: its name in lower case.
inline std::string SectionFolder(std::string_view section) { return Lowered(section); }

// A line of a source file, named as the author gave the issue's directory.
struct SourceLine {
  std::string file;
  int line = 0;  // 1-based
};

// What the readers take of a magazine file: its lines (each ends at a CR, with an LF right
// after it belonging to the line end), how they end, and what a Ctrl-Z leaves after the end.
struct MagazineLines {
  std::vector<std::string_view> lines;
  bool cr_alone = false;                         // line 1 ends in CR alone, not CR LF
  int other_line_end = 0;                        // 1-based: the first line that ends otherwise, 0 for none
  bool last_unended = false;                     // the last line ends with the data or a Ctrl-Z
  std::optional<std::string_view> after_ctrl_z;  // the bytes after the Ctrl-Z that ends the file
};
MagazineLines SplitMagazine(std::string_view magazine);

struct PackedIssue {
  std::string bytes;                // the magazine file, every line ending in CR LF
  std::vector<SourceLine> origins;  // the source of each of its lines
  std::vector<std::string> faults;  // "FILE:LINE[:COLUMN]: what is wrong"
  size_t untold_faults = 0;         // past the 500 told
  // "FILE:LINE: message" of the check's findings that the list of contents keeps as they were
  // (unpack lists those of the file it unpacked): told as notes, not refusals.
  std::set<std::string, std::less<>> kept;
  // The reading stopped at a source it cannot take at all (the list of contents unread, or a
  // source past a limit of the format, refused as it was read): nothing is packed then.
  bool stopped = false;
  int sections = 0, items = 0;
};
PackedIssue PackSources(const std::filesystem::path& directory);
// Whether a finding of the check, told "FILE:LINE: message" at its source line, is kept.
bool KeptAsItWas(const PackedIssue& packed, std::string_view told);

// A file of the source layout, its path relative to the issue's directory.
struct SourceFile {
  std::string path;
  std::string bytes;
};
// A line of the magazine file that the layout cannot hold, and why.
struct UnpackFault {
  int line = 0;  // 1-based
  std::string message;
};
struct UnpackedIssue {
  std::vector<SourceFile> files;     // the list of contents first
  int items = 0;                     // of the files, those of items
  std::optional<UnpackFault> fault;  // no files then
};
// The sources of a magazine file, which PackSources gives back byte for byte. Its sections
// become the list of contents and one file per item; what lies outside the items (lines
// before the first section, between a header and its first marker, after an "EOS"), the
// line ends, a last line without one and the bytes after a Ctrl-Z are listed so that pack
// writes them again, and every finding of the check is listed as kept as it was.
UnpackedIssue UnpackMagazine(std::string_view magazine);

// Writes the files under `directory`, making their folders, but none at all when one of them
// exists already: nothing an author wrote is written over. The reason when it cannot.
std::optional<std::string> WriteNewFiles(const std::filesystem::path& directory, const std::vector<SourceFile>& files);

}  // namespace tools
