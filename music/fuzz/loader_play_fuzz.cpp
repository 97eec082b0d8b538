// Loads arbitrary bytes as a module with the sound kit itself, on the silent device or on
// the Gravis card (bit 5 of the control byte), plays it for a few seconds through KitPoll
// on the 80 Hz timer with the meters on, then stops and frees it. Every failure must leave
// nothing allocated and the file closed; after FreeModule the kit's sample memory must be
// whole again.
#include "music/fuzz/fuzz_input.h"
#include "music/kit.h"
#include "music/module_format/loader.h"
#include "music/processor_check.h"
#include "music/timer.h"
#include "music/vu_meters.h"

namespace {

constexpr platform::TimeNs kPlayNs = 3 * platform::kNsPerSecond;

soundsetup::SoundCardConfig Card(bool gravis) {
  soundsetup::SoundCardConfig c;
  c.CardType = gravis ? soundsetup::CardGravisUltraSound : soundsetup::CardNone;
  c.Port = 0x240;
  c.Irq = 11;
  c.Dma = 5;
  c.SampleRate = 22050;
  return c;
}

void Play(music::MusicModule* module) {
  using namespace music;
  KitSetVoices(6, module->Song.Amplification);
  for (uint16_t v = 0; v < 4; ++v) KitSetVoicePan(v, 164);
  if (KitPlayMusic(module)) return;
  TimerStart();
  TimerSetRate(80);
  TimerSetCallback(&KitPoll);
  VuHookInstall();
  VuMetersOn();
  platform::machine().IdleFor(kPlayNs);
  VuMetersOff();
  VuHookRemove();
  KitStopMusic();
  TimerStop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace music;
  const fuzz::Run run(data, size);
  kit = {};
  timer = {};
  vu = {};
  fuzz::Require(!KitInit(Card(run.input.control & 0x20)), "the kit does not start");
  const size_t card_free = kit.memory.free_bytes();

  if (MusicModule* module = run.Load()) {
    Play(module);
    FreeModule(module);
  }
  fuzz::Require(heap.blocks_in_use() == 0, "blocks left allocated");
  fuzz::Require(kit.memory.free_bytes() == card_free, "kit sample memory left in use");
  KitDone();
  return 0;
}
