#include "music/card.h"

#include <algorithm>

namespace music {

namespace {
// The rates some card plays: the silent device keeps time at any of them.
constexpr soundsetup::CardRange kAnyCard = [] {
  soundsetup::CardRange widest = soundsetup::kCardRanges[0];
  for (const soundsetup::CardRange& r : soundsetup::kCardRanges) {
    // Only the rates are widened; channels and bits remain those of the first entry.
    widest.min_rate_hz = std::min(widest.min_rate_hz, r.min_rate_hz);
    widest.max_rate_hz = std::max(widest.max_rate_hz, r.max_rate_hz);
  }
  return widest;
}();
}  // namespace

bool CardRateSupported(const soundsetup::SoundCardConfig& config) {
  const soundsetup::CardRange* range = soundsetup::CardRangeOf(config.CardType);
  return !range || (config.SampleRate >= range->min_rate_hz && config.SampleRate <= range->max_rate_hz);
}

CardInfo DescribeCard(const soundsetup::SoundCardConfig& config) {
  CardInfo card;
  card.format.rate_hz = config.SampleRate;
  if (const soundsetup::CardRange* range = soundsetup::CardRangeOf(config.CardType)) {
    // The UltraSound's samples are uploaded to its memory; the Sound Blasters play them from
    // where the loader put them.
    const bool gravis = config.CardType == soundsetup::CardGravisUltraSound;
    card.silent = false;
    card.format.channels = range->channels;
    card.format.bits = range->bits;
    card.storage = gravis ? 2 : 1;
    card.memory_bytes = gravis ? kGravisMemoryBytes : 0;
    return card;
  }
  // The silent device keeps its own sample copies and plays nothing.
  card.format.channels = 2;
  card.format.bits = 16;
  // Both limits are inclusive, so a rate equal to either one is kept.
  if (card.format.rate_hz < kAnyCard.min_rate_hz || card.format.rate_hz > kAnyCard.max_rate_hz)
    card.format.rate_hz = 44100;
  card.memory_bytes = kSilentMemoryBytes;
  return card;
}

void CardMemory::Reset(size_t bytes) {
  // Not value-initialised: every byte handed out is written by the copy it holds.
  memory_.reset(bytes == 0 ? nullptr : new uint8_t[bytes]);
  size_ = bytes;
  used_.clear();
}

void CardMemory::Release() {
  memory_.reset();
  size_ = 0;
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
  if (it == used_.end() && size_ - at < bytes) return nullptr;
  used_.insert(it, Block{at, bytes});
  return memory_.get() + at;
}

bool CardMemory::Owns(const uint8_t* block) const {
  return memory_ != nullptr && block >= memory_.get() && block < memory_.get() + size_;
}

void CardMemory::Free(const uint8_t* block) {
  if (!Owns(block)) return;
  const size_t at = static_cast<size_t>(block - memory_.get());
  auto it = std::find_if(used_.begin(), used_.end(), [at](const Block& b) { return b.at == at; });
  if (it != used_.end()) used_.erase(it);
}

size_t CardMemory::free_bytes() const {
  size_t used = 0;
  for (const Block& b : used_) used += b.bytes;
  return size_ - used;
}

}  // namespace music
