// One PCM stream as a sound card plays it: 8-bit samples are unsigned, 16-bit ones signed
// little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct SoundFormat {
  uint32_t rate_hz = 0;
  uint8_t channels = 0;  // 1 mono, 2 stereo (left first)
  uint8_t bits = 0;      // 8 or 16

  size_t FrameBytes() const { return size_t{channels} * (bits / 8u); }
  uint8_t SilenceByte() const { return bits == 8 ? 0x80 : 0x00; }
};

}  // namespace platform
