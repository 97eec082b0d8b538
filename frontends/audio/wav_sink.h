// A passive sink that writes everything the card played into a PCM WAV file. The header's
// sizes are brought up to date at least once a second of sound, at the close, and, through
// FinishRecordingNow, on the way out of a program that a signal ends, so a recording cut
// short plays to where it was cut. Every failure (the file cannot be made, a write fails,
// the sound would not fit a WAV file's 32-bit sizes) is kept, with the path, for the caller
// to report; the file is then left as far as it was written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/common/model_time.h"
#include "platform/pc/sound_output.h"

namespace frontends::audio {

// The most sound bytes a WAV file's sizes can count (the RIFF size counts 36 more).
constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFu - 36;
constexpr size_t kWavHeaderBytes = 44;

// Why `seconds` of sound in `format` do not fit a WAV file; none when they do. Also for an
// infinite or not-a-number length.
std::optional<std::string> WavLengthProblem(const platform::SoundFormat& format, double seconds);

// The 44 bytes of a PCM WAV header for `data_bytes` of sound in `format`.
std::array<uint8_t, kWavHeaderBytes> WavHeader(const platform::SoundFormat& format, uint32_t data_bytes);

// Brings the header of the WAV file being written up to date with the whole frames in the
// file, and stops every later write into it, for a program on its way out (a signal that
// ends it, exit). Async-signal-safe: it uses only atomics, fstat, ftruncate and pwrite, and
// waits (a little at most) for a write another thread is making.
void FinishRecordingNow();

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

  // A whole file of silence `length` long, for a card that never played; nothing when the
  // card has opened the sink or the sink has failed.
  void WriteSilence(const platform::SoundFormat& format, platform::TimeNs length);

  // The card has opened the sink at least once.
  bool opened() const { return opened_; }
  // The first failure, naming the path; empty when there was none.
  const std::string& error() const { return error_; }

 private:
  void WriteHeader();
  // Writes all of `bytes` at `offset`, or at the end when it is negative; false (and the
  // failure kept) when that fails. Nothing is written once FinishRecordingNow has run.
  bool WriteOut(const uint8_t* data, size_t bytes, int64_t offset);
  void Fail(const std::string& what);

  std::string path_;
  std::optional<double> longest_seconds_;
  int fd_ = -1;
  bool finished_on_exit_ = false;  // the file is FinishRecordingNow's: nothing more goes into it
  platform::SoundFormat format_;
  uint64_t data_bytes_ = 0;
  uint64_t header_due_bytes_ = 0;  // the header is brought up to date when the sound reaches this
  bool opened_ = false;
  std::string error_;
};

}  // namespace frontends::audio
