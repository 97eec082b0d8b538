#include "platform/pc/sound_output.h"

#include <algorithm>
#include <cstring>

namespace platform::pc {

namespace {
constexpr size_t kRingBytes = 1 << 16;
constexpr size_t kScratchBytes = 4096;
}  // namespace

SoundRing::SoundRing(size_t capacity_bytes) : buffer_(capacity_bytes) {}

void SoundRing::Reset() {
  read_.store(0, std::memory_order_release);
  write_.store(0, std::memory_order_release);
}

size_t SoundRing::Free() const { return buffer_.size() - Available(); }

size_t SoundRing::Available() const {
  return static_cast<size_t>(write_.load(std::memory_order_acquire) -
                             read_.load(std::memory_order_acquire));
}

size_t SoundRing::Write(const uint8_t* data, size_t bytes) {
  const uint64_t w = write_.load(std::memory_order_relaxed);
  const uint64_t r = read_.load(std::memory_order_acquire);
  bytes = std::min<size_t>(bytes, buffer_.size() - static_cast<size_t>(w - r));
  const size_t at = static_cast<size_t>(w % buffer_.size());
  const size_t first = std::min(bytes, buffer_.size() - at);
  std::memcpy(buffer_.data() + at, data, first);
  std::memcpy(buffer_.data(), data + first, bytes - first);
  write_.store(w + bytes, std::memory_order_release);
  return bytes;
}

size_t SoundRing::Read(uint8_t* data, size_t bytes) {
  const uint64_t r = read_.load(std::memory_order_relaxed);
  const uint64_t w = write_.load(std::memory_order_acquire);
  bytes = std::min<size_t>(bytes, static_cast<size_t>(w - r));
  const size_t at = static_cast<size_t>(r % buffer_.size());
  const size_t first = std::min(bytes, buffer_.size() - at);
  std::memcpy(data, buffer_.data() + at, first);
  std::memcpy(data + first, buffer_.data(), bytes - first);
  read_.store(r + bytes, std::memory_order_release);
  return bytes;
}

SoundOutput::SoundOutput() : ring_(kRingBytes), scratch_(kScratchBytes) {}

bool SoundOutput::Open(const SoundFormat& format, TimeNs now) {
  Close(now);
  ring_.Reset();
  format_ = format;
  if (sink_ && !sink_->Open(format_, ring_)) return false;
  open_ = true;
  pulling_ = sink_ && sink_->PullsFromRing();
  start_ns_ = now;
  frames_written_ = 0;
  frames_played_ = 0;
  return true;
}

void SoundOutput::Close(TimeNs now) {
  if (!open_) return;
  if (!pulling_) Advance(now);
  if (sink_) sink_->Close();
  open_ = false;
}

uint64_t SoundOutput::FramesAt(TimeNs now) const {
  if (now <= start_ns_) return 0;
  return static_cast<uint64_t>(static_cast<__int128>(now - start_ns_) * format_.rate_hz / kNsPerSecond);
}

void SoundOutput::Deliver(const uint8_t* data, size_t bytes) {
  if (sink_) sink_->Played(data, bytes);
}

void SoundOutput::Advance(TimeNs now) {
  const size_t frame = format_.FrameBytes();
  const uint64_t target = FramesAt(now);
  while (frames_played_ < std::min(target, frames_written_)) {
    const uint64_t frames = std::min<uint64_t>(std::min(target, frames_written_) - frames_played_,
                                               scratch_.size() / frame);
    const size_t bytes = ring_.Read(scratch_.data(), static_cast<size_t>(frames) * frame);
    Deliver(scratch_.data(), bytes);
    frames_played_ += frames;
  }
  if (target > frames_written_) {
    std::fill(scratch_.begin(), scratch_.end(), format_.SilenceByte());
    while (frames_played_ < target) {
      const uint64_t frames = std::min<uint64_t>(target - frames_played_, scratch_.size() / frame);
      Deliver(scratch_.data(), static_cast<size_t>(frames) * frame);
      frames_played_ += frames;
    }
    frames_written_ = target;
  }
}

size_t SoundOutput::FramesWanted(TimeNs now) {
  if (!open_) return 0;
  const size_t frame = format_.FrameBytes();
  if (pulling_) {
    // The device's reads are the play position; an underrun there plays silence without
    // consuming anything, so the card never falls behind it.
    frames_played_ = frames_written_ - ring_.Available() / frame;
  } else {
    Advance(now);
  }
  const uint64_t lead = static_cast<uint64_t>(kLeadNs) * format_.rate_hz / kNsPerSecond;
  const uint64_t goal = (pulling_ ? frames_played_ : FramesAt(now)) + lead;
  if (goal <= frames_written_) return 0;
  return static_cast<size_t>(std::min<uint64_t>(goal - frames_written_, ring_.Free() / frame));
}

void SoundOutput::Write(const uint8_t* data, size_t frames) {
  if (!open_) return;
  const size_t bytes = ring_.Write(data, frames * format_.FrameBytes());
  frames_written_ += bytes / format_.FrameBytes();
}

}  // namespace platform::pc
