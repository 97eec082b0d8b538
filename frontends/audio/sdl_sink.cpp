#include "frontends/audio/sdl_sink.h"

#include <SDL.h>

#include <cstring>

namespace frontends::audio {

uint16_t SdlDevicePeriodFrames(uint32_t rate_hz) {
  uint16_t frames = 64;
  while (frames * 2u * 1000 <= rate_hz * 12u) frames *= 2;
  return frames;
}

bool SdlSink::Open(const platform::SoundFormat& format, platform::pc::SoundRing& ring) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  ring_ = &ring;
  silence_ = format.SilenceByte();
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.rate_hz);
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = format.channels;
  want.samples = SdlDevicePeriodFrames(format.rate_hz);
  want.callback = &SdlSink::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSink::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  ring_ = nullptr;
}

void SdlSink::Callback(void* self, uint8_t* stream, int len) {
  auto* sink = static_cast<SdlSink*>(self);
  const size_t got = sink->ring_->Read(stream, static_cast<size_t>(len));
  std::memset(stream + got, sink->silence_, static_cast<size_t>(len) - got);
}

}  // namespace frontends::audio
