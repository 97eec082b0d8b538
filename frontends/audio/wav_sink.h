// A passive sink that writes everything the card played into a PCM WAV file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/pc/sound_output.h"

namespace frontends::audio {

class WavSink final : public platform::pc::SoundSink {
 public:
  explicit WavSink(std::string path) : path_(std::move(path)) {}
  ~WavSink() override { Close(); }

  bool Open(const platform::SoundFormat& format, platform::pc::SoundRing& ring) override;
  // Writes the header's sizes and closes the file.
  void Close() override;
  void Played(const uint8_t* data, size_t bytes) override;

 private:
  void WriteHeader();

  std::string path_;
  std::FILE* file_ = nullptr;
  platform::SoundFormat format_;
  uint32_t data_bytes_ = 0;
};

}  // namespace frontends::audio
