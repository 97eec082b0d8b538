// An issue written as plain files: a list of contents (each section's name, then the files
// of its items in the order its menu lists them) and one file per item (a header of title,
// author and description, an empty line, then the article), in UTF-8 (.txt) or in code page
// 437 as an ANSI editor saves it (.ans). Packed into the magazine file with the source line
// of every line it writes, and unpacked from a magazine file into the same layout.
#pragma once

#include <filesystem>
#include <optional>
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

struct PackedIssue {
  std::string bytes;                // the magazine file, every line ending in CR LF
  std::vector<SourceLine> origins;  // the source of each of its lines
  std::vector<std::string> faults;  // "FILE:LINE[:COLUMN]: what is wrong"
  size_t untold_faults = 0;         // past the 500 told
  // The reading stopped at a source it cannot take at all (the list of contents unread, or a
  // source past a limit of the format, refused as it was read): nothing is packed then.
  bool stopped = false;
  int sections = 0, items = 0;
};
PackedIssue PackSources(const std::filesystem::path& directory);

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
  std::optional<UnpackFault> fault;  // no files then
};
// The sources of a magazine file laid out as a writer of this layout lays it out: the
// sections one after the other, each its header, its items and a closing marker and "EOS",
// every line ending in CR LF. PackSources gives these bytes back.
UnpackedIssue UnpackMagazine(std::string_view magazine);

// Writes the files under `directory`, making their folders, but none at all when one of them
// exists already: nothing an author wrote is written over. The reason when it cannot.
std::optional<std::string> WriteNewFiles(const std::filesystem::path& directory, const std::vector<SourceFile>& files);

}  // namespace tools
