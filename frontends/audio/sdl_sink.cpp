/*
 * Moves sound along one of two paths, chosen by whether a device opened. With one, SDL's callback
 * empties the card's ring and copies what it played into a second ring, which a thread drains into
 * the recorder, so file writing stays out of the callback. Without one, played bytes go straight
 * to the recorder.
 */
#include "frontends/audio/sdl_sink.h"

#include <SDL.h>

#include <chrono>
#include <cstring>

#include "frontends/audio/library_quiet.h"

namespace frontends::audio {

namespace {
// What the recording thread holds between two of its turns: a second of the widest format.
constexpr size_t kHeardBytes = 1 << 18;
constexpr auto kRecordingTurn = std::chrono::milliseconds(20);
}  // namespace

uint16_t SdlDevicePeriodFrames(uint32_t rate_hz) {
  // Doubles while twice the frames still last at most 12 ms: at 22050 Hz, 64 grows to 128 and then
  // 256 (11.6 ms), and 512 would be too long.
  uint16_t frames = 64;
  while (frames * 2u * 1000 <= rate_hz * 12u) frames *= 2;
  return frames;
}

SdlSink::SdlSink(std::unique_ptr<platform::pc::SoundSink> recorder, bool library_messages)
    : recorder_(std::move(recorder)), library_messages_(library_messages) {}

bool SdlSink::OpenDevice(const platform::SoundFormat& format) {
  const LibraryQuiet quiet(!library_messages_);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.rate_hz);
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = format.channels;
  want.samples = SdlDevicePeriodFrames(format.rate_hz);
  want.callback = &SdlSink::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return device_ != 0;
}

bool SdlSink::Open(const platform::SoundFormat& format, platform::pc::SoundRing& ring) {
  Close();
  ring_ = &ring;
  silence_ = format.SilenceByte();
  recorder_open_ = recorder_ && recorder_->Open(format, ring);
  if (!OpenDevice(format)) {
    // Read before the subsystem quits, which could replace SDL's error text; a later failure
    // leaves the first reason standing.
    if (failure_.empty()) failure_ = SDL_GetError();
    QuitSubsystem();
    return true;
  }
  // SDL opens a device paused, so the second ring is in place before the callback first looks for
  // it.
  if (recorder_open_) {
    heard_ = std::make_unique<platform::pc::SoundRing>(kHeardBytes);
    recording_thread_ = std::jthread([this](const std::stop_token& stop) {
      while (!stop.stop_requested()) {
        std::this_thread::sleep_for(kRecordingTurn);
        DrainHeard();
      }
    });
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSink::DrainHeard() {
  uint8_t chunk[4096];
  while (const size_t n = heard_->Read(chunk, sizeof chunk)) recorder_->Played(chunk, n);
}

void SdlSink::Played(const uint8_t* data, size_t bytes) {
  if (recorder_open_) recorder_->Played(data, bytes);
}

void SdlSink::QuitSubsystem() {
  const LibraryQuiet quiet(!library_messages_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

void SdlSink::Close() {
  if (device_ != 0) {
    const LibraryQuiet quiet(!library_messages_);
    SDL_CloseAudioDevice(device_);  // no callback runs after this
  }
  device_ = 0;
  // With the callback stopped and the thread joined, this last drain is the ring's sole user and
  // saves what arrived since the thread's final turn.
  if (recording_thread_.joinable()) {
    recording_thread_.request_stop();
    recording_thread_.join();
    DrainHeard();
  }
  heard_.reset();
  if (recorder_open_) recorder_->Close();
  recorder_open_ = false;
  QuitSubsystem();
  ring_ = nullptr;
}

void SdlSink::Callback(void* self, uint8_t* stream, int len) {
  auto* sink = static_cast<SdlSink*>(self);
  const size_t got = sink->ring_->Read(stream, static_cast<size_t>(len));
  std::memset(stream + got, sink->silence_, static_cast<size_t>(len) - got);
  // Copied after the padding, so gaps keep their length in the recording.
  if (sink->heard_) sink->heard_->Write(stream, static_cast<size_t>(len));
}

}  // namespace frontends::audio
