// Arbitrary bytes as a magazine file for unpack: whatever it takes, the sources it writes must
// pack back into the same bytes with no fault. The bytes also go through the UTF-8 reading of
// a source line, and each of their lines through the .ans reading of an item file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/testing/fuzz_directory.h"
#include "tools/issue/cp437_text.h"
#include "tools/issue/issue_sources.h"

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
  Require(line.fault || line.bytes.find_first_of("\r\x1a") == std::string::npos, "a line end or Ctrl-Z let through");
  tools::WithoutSauce(bytes);

  const tools::UnpackedIssue unpacked = tools::UnpackMagazine(bytes);
  if (unpacked.fault) return 0;
  const std::filesystem::path issue = "issue";
  std::filesystem::remove_all(issue);
  for (const tools::SourceFile& file : unpacked.files) {
    std::filesystem::create_directories((issue / file.path).parent_path());
    std::ofstream(issue / file.path, std::ios::binary) << file.bytes;
  }
  const tools::PackedIssue packed = tools::PackSources(issue);
  Require(packed.faults.empty(), "pack refused what unpack wrote");
  Require(packed.bytes == bytes, "pack did not give the unpacked bytes back");
  Require(packed.origins.size() == static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')),
          "a packed line without its source line");
  return 0;
}
