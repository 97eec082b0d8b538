// The sound cards the kit drives: what each card type plays (rate, channels, bits), where
// its samples live, and the Gravis UltraSound's 1 MiB of sample memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/common/sound_format.h"
#include "soundsetup/sound_card_config.h"

namespace music {

struct CardInfo {
  bool silent = true;            // the silent device: no output at all
  platform::SoundFormat format;  // what the card plays (the silent device keeps time at its rate)
  uint8_t storage = 2;           // KitSampleStorage's answer
  size_t memory_bytes = 0;       // on-card sample memory, 0 = none
};

constexpr size_t kGravisMemoryBytes = size_t{1} << 20;
// The silent device keeps its own copies too, with room for every sample a module can hold.
constexpr size_t kSilentMemoryBytes = size_t{100} << 16;

// The card a configuration names; CardType 0 and above 5 are the silent device. A card's
// rate is the configuration's SampleRate; the silent device keeps time at 44100 Hz when the
// configured rate is outside what every card together could play.
CardInfo DescribeCard(const soundsetup::SoundCardConfig& config);
// Whether the card the configuration names can start at its rate (soundsetup::kCardRanges);
// the silent device always can.
bool CardRateSupported(const soundsetup::SoundCardConfig& config);

// Sample memory owned by the kit: first fit over a fixed number of bytes. The bytes are
// left as they are until a copy is written into them, so that memory the songs loaded do
// not fill costs the host nothing (the silent device's room is 6.25 MiB).
class CardMemory {
 public:
  void Reset(size_t bytes);
  void Release();
  // None when no free run of `bytes` is left.
  uint8_t* Allocate(size_t bytes);
  // Gives back a block from Allocate; anything else is ignored.
  void Free(const uint8_t* block);
  bool Owns(const uint8_t* block) const;
  size_t free_bytes() const;

 private:
  struct Block {
    size_t at;
    size_t bytes;
  };
  std::unique_ptr<uint8_t[]> memory_;
  size_t size_ = 0;
  std::vector<Block> used_;  // sorted by position
};

}  // namespace music
