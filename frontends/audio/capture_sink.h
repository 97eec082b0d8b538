// A passive sink that keeps every played byte in memory (tests, offline renders).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/sound_output.h"

namespace frontends::audio {

class CaptureSink final : public platform::pc::SoundSink {
 public:
  bool Open(const platform::SoundFormat& opened, platform::pc::SoundRing&) override {
    format = opened;
    bytes.clear();
    return true;
  }
  void Close() override {}
  void Played(const uint8_t* data, size_t count) override { bytes.insert(bytes.end(), data, data + count); }

  platform::SoundFormat format;
  std::vector<uint8_t> bytes;
};

}  // namespace frontends::audio
