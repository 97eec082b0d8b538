// The host's audio device through SDL2: opened at the card's rate and format (SDL converts to
// what the device wants); its callback takes the card's frames from the ring and plays
// silence when the ring runs dry.
#pragma once

#include <cstdint>

#include "platform/pc/sound_output.h"

namespace frontends::audio {

// The frames SDL is asked to take at each call of the callback at `rate_hz`: 6 to 12 ms,
// a power of two as SDL prefers. A sound the card mixes reaches the ear at most this much
// after it leaves the ring.
uint16_t SdlDevicePeriodFrames(uint32_t rate_hz);

class SdlSink final : public platform::pc::SoundSink {
 public:
  ~SdlSink() override { Close(); }
  bool Open(const platform::SoundFormat& format, platform::pc::SoundRing& ring) override;
  void Close() override;
  bool PullsFromRing() const override { return true; }

 private:
  static void Callback(void* self, uint8_t* stream, int len);

  uint32_t device_ = 0;
  bool subsystem_ = false;
  platform::pc::SoundRing* ring_ = nullptr;
  uint8_t silence_ = 0;
};

}  // namespace frontends::audio
