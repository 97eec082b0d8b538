/*
 * Carries the card's samples from its ring to the page as floats. A non-null `ring_` marks the
 * page's sound as open: Open sets it only once the page accepts, Close clears it, and Pull gives 0
 * frames while it is null.
 */
#include "frontends/web/page_sound.h"

#include <emscripten.h>

namespace frontends::web {

namespace {
// False where the page cannot play sound (no AudioWorklet, which browsers give only to
// https and localhost pages).
EM_JS(int, PageSoundOpen, (void* sink, int rate, int channels),
      { return Module.page.soundOpen(sink, rate, channels); });
EM_JS(void, PageSoundClose, (), { Module.page.soundClose(); });
}  // namespace

bool PageSoundSink::Open(const platform::SoundFormat& format, platform::pc::SoundRing& ring) {
  Close();
  if (!PageSoundOpen(this, static_cast<int>(format.rate_hz), format.channels)) return true;
  format_ = format;
  ring_ = &ring;
  return true;
}

void PageSoundSink::Close() {
  if (!ring_) return;
  PageSoundClose();
  ring_ = nullptr;
}

size_t PageSoundSink::Pull(size_t frames) {
  if (!ring_) return 0;
  bytes_.resize(frames * format_.FrameBytes());
  const size_t got = ring_->Read(bytes_.data(), bytes_.size()) / format_.FrameBytes();
  const size_t count = got * format_.channels;
  samples_.resize(count);
  // 8-bit samples are unsigned around 128, so 0 gives -1 and 192 gives 0.5; the others are signed,
  // low byte first.
  if (format_.bits == 8) {
    for (size_t i = 0; i < count; ++i) samples_[i] = (bytes_[i] - 128) / 128.0f;
  } else {
    for (size_t i = 0; i < count; ++i)
      samples_[i] = static_cast<int16_t>(bytes_[2 * i] | bytes_[2 * i + 1] << 8) / 32768.0f;
  }
  return got;
}

}  // namespace frontends::web
