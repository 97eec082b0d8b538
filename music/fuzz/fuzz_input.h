// How the fuzz targets read their input: one control byte, then the bytes of the module
// file; and the start of a run, with the load that both targets check the same way. The
// targets run in a scratch directory that is the model's current DOS directory, made in
// fuzz_input.cpp's LLVMFuzzerInitialize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "music/module_format/loader.h"
#include "music/processor_check.h"
#include "platform/testing/fuzz_directory.h"
#include "platform/testing/test_machine.h"

namespace music::fuzz {

constexpr const char* kFileName = "FUZZ.DSM";

struct FuzzInput {
  uint8_t control = 0;
  const uint8_t* file = nullptr;
  size_t file_bytes = 0;

  // Bit 7: one allocation fails, the one numbered by bits 0..5.
  long fail_after() const { return (control & 0x80) ? (control & 0x3F) : -1; }
  // Bit 6: the module starts 3 bytes into the file.
  int32_t start_offset() const { return (control & 0x40) ? 3 : 0; }
};

inline FuzzInput Split(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  return FuzzInput{data[0], data + 1, size - 1};
}

inline void WriteModuleFile(const FuzzInput& input) {
  std::FILE* f = std::fopen(kFileName, "wb");
  if (f == nullptr) std::abort();
  if (input.file_bytes != 0) std::fwrite(input.file, 1, input.file_bytes, f);
  std::fclose(f);
}

// The start of every run: the input's module file written, the loader and the heap fresh,
// the heap hook on, with the allocation failure the control byte asks for.
inline FuzzInput Begin(const uint8_t* data, size_t size) {
  const FuzzInput input = Split(data, size);
  WriteModuleFile(input);
  loader = {};
  heap = {};
  heap.HeapErrorHandler = true;
  heap.fail_after = input.fail_after();
  return input;
}

// A broken promise of the loader: report it the way a sanitizer would, with a stack.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "loader fuzz: %s\n", what);
  std::abort();
}

// One input's run: a fresh machine, then Begin.
struct Run {
  platform::TestMachine machine;
  FuzzInput input;
  Run(const uint8_t* data, size_t size) : input(Begin(data, size)) {}

  // Loads the module file as the control byte asks, holding the loader to what every load
  // promises: the file closed again, and a failure (none returned) with its code.
  MusicModule* Load() const;
};

}  // namespace music::fuzz
