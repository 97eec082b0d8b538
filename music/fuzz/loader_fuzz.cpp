// Loads arbitrary bytes as a module against the recording kit stand-in, whose storage mode
// the control byte picks, and frees it. Every failure must leave nothing allocated, the
// file closed and no kit sample held; every success must free to nothing.
#include "music/fuzz/fuzz_input.h"
#include "music/module_format/loader.h"
#include "music/processor_check.h"
#include "music/tests/loader_fake_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace music;
  const fuzz::Run run(data, size);
  fake_kit = {};
  fake_kit.storage = (run.input.control & 0x20) ? kStorageKitOwned : kStorageSystemMemory;
  fake_kit.card_room = run.input.control & 0x0F;

  if (MusicModule* module = run.Load()) {
    for (const ModuleInstrument* i : module->Instruments)
      if (i != nullptr)
        fuzz::Require((i->Sample == nullptr) == (i->Length == 0), "sample reference and length disagree");
    for (const ModulePattern* p : module->Patterns)
      if (p != nullptr) fuzz::Require(p->Length >= 2, "pattern shorter than its length word");
    FreeModule(module);
  }
  fuzz::Require(heap.blocks_in_use() == 0, "blocks left allocated");
  fuzz::Require(fake_kit.samples.empty(), "kit samples left");
  return 0;
}
