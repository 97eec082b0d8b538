/*
 * Enters the fuzz directory once, before the runs write and load their module file by relative
 * name.
 */
#include "music/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::EnterFuzzDirectory();
  return 0;
}

namespace music::fuzz {

MusicModule* Run::Load() const {
  MusicModule* module = LoadModule(kFileName, input.start_offset());
  // Checked before the null test, so failed loads must close the file too.
  Require(machine.pc.dos_files.open_count() == 0, "file left open");
  if (module == nullptr) Require(loader.ModuleError >= 1 && loader.ModuleError <= 5, "failure without a code");
  return module;
}

}  // namespace music::fuzz
