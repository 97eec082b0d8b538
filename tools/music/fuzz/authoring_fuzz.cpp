// Arbitrary bytes as a ProTracker module for mod2dsm (first byte even) or as a text score
// for compose (first byte odd). What converts or composes must be written as a module file
// that the magazine's loader reads back as it was made, and its playing time must be found.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "music/module_format/loader.h"
#include "music/module_format/module_writer.h"
#include "music/processor_check.h"
#include "music/tests/loader_fake_kit.h"
#include "platform/testing/fuzz_directory.h"
#include "platform/testing/test_machine.h"
#include "tools/music/mod_convert.h"
#include "tools/music/score.h"
#include "tools/music/song_time.h"

namespace {

constexpr const char* kFileName = "FUZZ.DSM";

// Aborts so that the fuzzer records the input as a crash. Unlike assert, it also works in builds
// with NDEBUG.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "authoring fuzz: %s\n", what);
  std::abort();
}

// An empty slot must stay empty: two nulls match, one null does not. Only the record's
// kInstrumentRecordBytes are compared.
bool SameInstrument(const music::ModuleInstrument* made, const music::ModuleInstrument* read) {
  if ((made == nullptr) != (read == nullptr)) return false;
  return made == nullptr || std::memcmp(made, read, music::kInstrumentRecordBytes) == 0;
}

// Lengths are compared first because the byte count comes from made alone; with unequal patterns
// memcmp could read past the end of the other.
bool SamePattern(const music::ModulePattern* made, const music::ModulePattern* read) {
  if ((made == nullptr) != (read == nullptr)) return false;
  return made == nullptr ||
         (made->Length == read->Length && std::memcmp(made->Rows(), read->Rows(), made->RowBytes()) == 0);
}

// Writes the module, loads the file back and compares; then walks its playing time.
void RoundTrip(const music::MusicModule& made) {
  const std::vector<uint8_t> bytes = music::WriteModule(made);
  std::FILE* f = std::fopen(kFileName, "wb");
  Require(f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), "cannot write the file");
  // Must come before LoadModule, since bytes still in the stream's buffer would be missing from
  // the file.
  std::fclose(f);
  // The heap and the fake kit are globals that outlive an input, so both are set again here to
  // keep runs independent.
  music::heap.HeapErrorHandler = true;
  music::fake_kit = {};
  music::MusicModule* read = music::LoadModule(kFileName, 0);
  Require(read != nullptr, "the loader refuses the written module");
  Require(std::memcmp(&made.Song, &read->Song, sizeof made.Song) == 0, "the song header differs");
  for (int i = 0; i < music::kModuleInstruments; ++i)
    Require(SameInstrument(made.Instruments[i], read->Instruments[i]), "an instrument differs");
  for (int i = 0; i < music::kModulePatterns; ++i)
    Require(SamePattern(made.Patterns[i], read->Patterns[i]), "a pattern differs");
  music::FreeModule(read);
  // Counted after FreeModule while made still lives, so whatever remains was left behind by
  // loading.
  Require(music::heap.blocks_in_use() == 0, "blocks left allocated");
  const tools::score::SongTime time = tools::score::PlayingTime(made);
  Require(time.seconds >= 0 && time.rows >= 0, "a negative playing time");
}

}  // namespace

// Runs once before the first input, so kFileName is written in the fuzz directory.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::EnterFuzzDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  platform::TestMachine t;
  // The first byte only picks the branch and is not part of the module or score. Size 0 has
  // returned already, so size - 1 cannot wrap.
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    const tools::ModConversion converted = tools::ConvertMod(rest);
    // Exactly one of the two must be there. A module with an empty error gives true != false and
    // passes; both together give true != true, and neither gives false != false.
    Require(converted.module.has_value() != !converted.error.empty(), "a module and an error, or neither");
    if (converted.module) RoundTrip(converted.module->Module());
  } else {
    const tools::score::ParsedScore parsed =
        tools::score::ParseScore({reinterpret_cast<const char*>(rest.data()), rest.size()});
    if (parsed.error) {
      // A refused score is a normal outcome, but its line and column count from 1, so a 0 means
      // the place was not filled in.
      Require(parsed.error->line >= 1 && parsed.error->column >= 1, "an error without its place");
      return 0;
    }
    // The composed temporary lives until the end of this statement, and so through the whole of
    // RoundTrip.
    RoundTrip(tools::score::ComposeModule(parsed.score).Module());
  }
  return 0;
}
