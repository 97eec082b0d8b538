// The page's sound: the card's output played by an AudioWorklet at the card's rate. The
// worklet asks for frames as its queue runs low and the page hands it what the card has
// written, so that what the worklet has taken is the play position, as with the window's
// audio device. A page that cannot play sound does not fail the card: the sink then plays
// into silence, passively, and the page says so.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/pc/sound_output.h"

namespace frontends::web {

class PageSoundSink final : public platform::pc::SoundSink {
 public:
  ~PageSoundSink() override { Close(); }
  // Never refuses the card: without the page's sound it is a silent passive sink.
  bool Open(const platform::SoundFormat& format, platform::pc::SoundRing& ring) override;
  void Close() override;
  bool PullsFromRing() const override { return ring_ != nullptr; }

  // Takes up to `frames` frames from the ring as interleaved floats in -1..1; the page
  // copies `samples()` on to the worklet.
  size_t Pull(size_t frames);
  const float* samples() const { return samples_.data(); }

 private:
  platform::SoundFormat format_;
  platform::pc::SoundRing* ring_ = nullptr;
  std::vector<uint8_t> bytes_;
  std::vector<float> samples_;
};

}  // namespace frontends::web
