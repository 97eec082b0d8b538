/*
 * Answers the kit's calls from the one global fake_kit, which a test sets up beforehand and
 * inspects afterwards.
 */
#include "music/tests/loader_fake_kit.h"

namespace music {

FakeKit fake_kit;

bool KitLoadSample(ModuleInstrument* instrument) {
  ++fake_kit.load_calls;
  // True means refusal, as in the real kit. Room is used up by each accepted sample and is not
  // returned by KitFreeSample.
  if (!fake_kit.initialised || fake_kit.card_room == 0) return true;
  --fake_kit.card_room;
  std::vector<uint8_t>& copy = fake_kit.samples[instrument];
  if (fake_kit.storage == kStorageKitOwned) {
    copy.assign(instrument->Sample, instrument->Sample + instrument->Length);
    instrument->Sample = copy.data();
  }
  return false;
}

uint8_t KitSampleStorage() { return fake_kit.initialised ? fake_kit.storage : kStorageNotInitialised; }

void KitFreeSample(ModuleInstrument* instrument) {
  ++fake_kit.free_calls;
  fake_kit.samples.erase(instrument);
}

void KitPoll() { ++fake_kit.poll_calls; }

const VoiceTable* KitVoiceTable() { return &fake_kit.table; }

}  // namespace music
