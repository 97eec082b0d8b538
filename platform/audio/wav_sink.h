// A passive sink that writes everything the card played into a PCM WAV file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/pc/sound_output.h"

namespace platform::audio {

class WavSink final : public pc::SoundSink {
 public:
  explicit WavSink(std::string path) : path_(std::move(path)) {}
  ~WavSink() override { Close(); }

  bool Open(const pc::SoundFormat& format, pc::SoundRing& ring) override;
  // Writes the header's sizes and closes the file.
  void Close() override;
  void Played(const uint8_t* data, size_t bytes) override;

 private:
  void WriteHeader();

  std::string path_;
  std::FILE* file_ = nullptr;
  pc::SoundFormat format_;
  uint32_t data_bytes_ = 0;
};

}  // namespace platform::audio
