// The host's audio device through SDL2: opened at the card's rate and format (SDL converts to
// what the device wants); its callback takes the card's frames from the ring and plays
// silence when the ring runs dry. A host that cannot play sound does not fail the card: the
// sink then plays into silence, passively, and keeps the reason. What is heard can also go
// to a recorder, a passive sink such as a WAV file, written on a thread of its own. What the
// sound libraries print on standard error while the device opens and closes is dropped
// unless asked for: the reason a device failed is kept from SDL's own error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/pc/sound_output.h"

namespace frontends::audio {

// The frames SDL is asked to take at each call of the callback at `rate_hz`: 6 to 12 ms,
// a power of two as SDL prefers. A sound the card mixes reaches the ear at most this much
// after it leaves the ring.
uint16_t SdlDevicePeriodFrames(uint32_t rate_hz);

class SdlSink final : public platform::pc::SoundSink {
 public:
  // `library_messages`: the sound libraries' own lines reach standard error.
  explicit SdlSink(std::unique_ptr<platform::pc::SoundSink> recorder = nullptr, bool library_messages = false);
  ~SdlSink() override { Close(); }
  // Never refuses the card: without a device it is a silent passive sink.
  bool Open(const platform::SoundFormat& format, platform::pc::SoundRing& ring) override;
  void Close() override;
  bool PullsFromRing() const override { return device_ != 0; }
  // Without a device: the played bytes go to the recorder.
  void Played(const uint8_t* data, size_t bytes) override;

  // Why the device could not be opened the first time it could not; empty until then.
  const std::string& failure() const { return failure_; }

 private:
  static void Callback(void* self, uint8_t* stream, int len);
  bool OpenDevice(const platform::SoundFormat& format);
  void QuitSubsystem();
  // Hands what the callback heard to the recorder.
  void DrainHeard();

  uint32_t device_ = 0;
  bool subsystem_ = false;
  platform::pc::SoundRing* ring_ = nullptr;
  uint8_t silence_ = 0;
  std::string failure_;
  std::unique_ptr<platform::pc::SoundSink> recorder_;
  bool recorder_open_ = false;
  bool library_messages_;
  std::unique_ptr<platform::pc::SoundRing> heard_;  // callback to recording thread
  std::jthread recording_thread_;
};

}  // namespace frontends::audio
