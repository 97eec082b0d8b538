// A passive sink that writes everything the card played into a PCM WAV file. Every failure
// (the file cannot be made, a write fails, the sound would not fit a WAV file's 32-bit
// sizes) is kept, with the path, for the caller to report; the file is then left as far as
// it was written.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/common/model_time.h"
#include "platform/pc/sound_output.h"

namespace frontends::audio {

// The most sound bytes a WAV file's sizes can count (the RIFF size counts 36 more).
constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFu - 36;

// Why `seconds` of sound in `format` do not fit a WAV file; none when they do. Also for an
// infinite or not-a-number length.
std::optional<std::string> WavLengthProblem(const platform::SoundFormat& format, double seconds);

class WavSink final : public platform::pc::SoundSink {
 public:
  // `longest_seconds`, when known, is the longest the card can play: Open refuses a format
  // in which that much sound would not fit, before it writes anything.
  explicit WavSink(std::string path, std::optional<double> longest_seconds = {})
      : path_(std::move(path)), longest_seconds_(longest_seconds) {}
  ~WavSink() override { Close(); }

  bool Open(const platform::SoundFormat& format, platform::pc::SoundRing& ring) override;
  // Writes the header's sizes and closes the file.
  void Close() override;
  void Played(const uint8_t* data, size_t bytes) override;

  // A whole file of silence `length` long, for a card that plays nothing.
  void WriteSilence(const platform::SoundFormat& format, platform::TimeNs length);

  // The card has opened the sink at least once.
  bool opened() const { return opened_; }
  // The first failure, naming the path; empty when there was none.
  const std::string& error() const { return error_; }

 private:
  void WriteHeader();
  void Fail(const std::string& what);

  std::string path_;
  std::optional<double> longest_seconds_;
  std::FILE* file_ = nullptr;
  platform::SoundFormat format_;
  uint64_t data_bytes_ = 0;
  bool opened_ = false;
  std::string error_;
};

}  // namespace frontends::audio
