#include "music/card.h"

#include <algorithm>

namespace music {

bool CardRateSupported(uint32_t rate_hz) { return rate_hz >= kMinCardRate && rate_hz <= kMaxCardRate; }

namespace {
// What card types 1 to 5 play and where their samples live.
struct CardShape {
  uint8_t channels, bits, storage;
  size_t memory_bytes;
};
constexpr CardShape kCards[] = {
    {1, 8, 1, 0},                    // Sound Blaster
    {1, 8, 1, 0},                    // Sound Blaster 2.01
    {2, 8, 1, 0},                    // Sound Blaster Pro
    {2, 16, 1, 0},                   // Sound Blaster 16
    {2, 16, 2, kGravisMemoryBytes},  // Gravis UltraSound: samples uploaded to its memory
};
}  // namespace

CardInfo DescribeCard(const soundsetup::SoundCardConfig& config) {
  CardInfo card;
  card.format.rate_hz = config.SampleRate;
  if (config.CardType >= soundsetup::CardSoundBlaster && config.CardType <= soundsetup::CardGravisUltraSound) {
    const CardShape& shape = kCards[config.CardType - 1];
    card.silent = false;
    card.format.channels = shape.channels;
    card.format.bits = shape.bits;
    card.storage = shape.storage;
    card.memory_bytes = shape.memory_bytes;
    return card;
  }
  // The silent device keeps its own sample copies and plays nothing.
  card.format.channels = 2;
  card.format.bits = 16;
  if (!CardRateSupported(card.format.rate_hz)) card.format.rate_hz = 44100;
  card.memory_bytes = kSilentMemoryBytes;
  return card;
}

void CardMemory::Reset(size_t bytes) {
  memory_.assign(bytes, 0);
  used_.clear();
}

void CardMemory::Release() {
  memory_.clear();
  memory_.shrink_to_fit();
  used_.clear();
}

uint8_t* CardMemory::Allocate(size_t bytes) {
  if (bytes == 0) return nullptr;
  size_t at = 0;
  auto it = used_.begin();
  for (; it != used_.end(); ++it) {
    if (it->at - at >= bytes) break;
    at = it->at + it->bytes;
  }
  if (it == used_.end() && memory_.size() - at < bytes) return nullptr;
  used_.insert(it, Block{at, bytes});
  return memory_.data() + at;
}

bool CardMemory::Owns(const uint8_t* block) const {
  return !memory_.empty() && block >= memory_.data() && block < memory_.data() + memory_.size();
}

void CardMemory::Free(const uint8_t* block) {
  if (!Owns(block)) return;
  const size_t at = static_cast<size_t>(block - memory_.data());
  auto it = std::find_if(used_.begin(), used_.end(), [at](const Block& b) { return b.at == at; });
  if (it != used_.end()) used_.erase(it);
}

size_t CardMemory::free_bytes() const {
  size_t used = 0;
  for (const Block& b : used_) used += b.bytes;
  return memory_.size() - used;
}

}  // namespace music
