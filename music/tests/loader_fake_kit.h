// A sound kit stand-in for the loader and meter tests: it records the calls the loader and
// the VU hook make, keeps its own copies of samples when asked to, and serves a voice table
// the test fills in.
#pragma once

#include <map>
#include <vector>

#include "music/kit.h"

namespace music {

struct FakeKit {
  bool initialised = true;
  uint8_t storage = kStorageSystemMemory;  // KitSampleStorage's answer while initialised
  int card_room = 1000;                    // samples that still fit; then short card memory
  int load_calls = 0, free_calls = 0, poll_calls = 0;
  // Samples taken over and not released: the record, and the kit's own copy if it keeps one.
  std::map<ModuleInstrument*, std::vector<uint8_t>> samples;
  VoiceTable table{};
};
extern FakeKit fake_kit;

}  // namespace music
