// Arbitrary bytes as a magazine file for unpack: whatever it takes, the sources it writes must
// pack back into the same bytes with no fault and with every finding of the check kept. The
// bytes also go through the UTF-8 reading of a source line, and each of their lines through
// the .ans reading of an item file, whose rows must fit a magazine line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/text_file.h"
#include "platform/testing/fuzz_directory.h"
#include "tools/issue/ans_rows.h"
#include "tools/issue/cp437_text.h"
#include "tools/issue/issue_sources.h"
#include "tools/issue/magazine_check.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "issue sources fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::EnterFuzzDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const tools::Cp437Line line = tools::Utf8ToCp437(bytes);
  Require(line.bytes.find_first_of("\r\x1a") == std::string::npos, "a line end or Ctrl-Z let through");
  tools::WithoutSauce(bytes);
  tools::ReadSauce(bytes);
  tools::AnsRows rows;
  for (std::string_view rest = bytes; !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const tools::AnsRows::Taken taken = rows.Take(rest.substr(0, end));
    if (taken.lines.size() > 1 || taken.lines[0] != rest.substr(0, end))
      for (const std::string& row : taken.lines)
        Require(row.size() <= platform::kMaxLineLength, "an .ans row past a magazine line's 255 bytes");
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }

  const tools::UnpackedIssue unpacked = tools::UnpackMagazine(bytes);
  if (unpacked.fault) return 0;
  const std::filesystem::path issue = "issue";
  std::filesystem::remove_all(issue);
  Require(!tools::WriteNewFiles(issue, unpacked.files),
          "a source file could not be written (is the fuzz directory full?)");
  const tools::PackedIssue packed = tools::PackSources(issue);
  Require(packed.faults.empty(), "pack refused what unpack wrote");
  Require(packed.bytes == bytes, "pack did not give the unpacked bytes back");
  const std::vector<std::string_view> lines = tools::SplitMagazine(bytes).lines;
  Require(packed.origins.size() == lines.size(), "a packed line without its source line");
  // Every finding of the check is kept, so that the pack command takes the file.
  for (const tools::MagazineProblem& problem : tools::CheckMagazineLines(lines)) {
    const tools::SourceLine& origin = packed.origins[static_cast<size_t>(problem.line) - 1];
    Require(problem.note ||
                tools::KeptAsItWas(packed, origin.file + ":" + std::to_string(origin.line) + ": " + problem.message),
            "the check refuses what unpack wrote");
  }
  return 0;
}
