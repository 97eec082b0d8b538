// A host file read as the magazine reads it: through the model's DOS and text files, on a
// machine of its own that serves the file's directory.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/runtime/text_file.h"

namespace tools {

// Runs `read` as the model's program with `file` assigned to the file at `path` (not yet
// opened); false when that is no regular file or a read error ended the program.
bool ReadAsTheMagazine(const std::filesystem::path& path, const std::function<void(platform::TextFile& file)>& read);

// The same, once the issue file beside it (when there is one) has been read as the magazine
// reads it at start, so that its sections are the table the reading goes by; with an issue
// file that cannot be used, `fault` says why and nothing is read.
bool ReadIssueAsTheMagazine(const std::filesystem::path& path,
                            const std::function<void(platform::TextFile& file)>& read, std::string& fault);

}  // namespace tools
