/*
 * Writes the card's bytes behind a 44-byte header whose sizes are known only at the end. Open
 * writes the header with a data size of zero, Played appends and counts, and Close writes the
 * header again with the final count. After a failure Played writes nothing more and Close leaves
 * the header as it is.
 */
#include "frontends/audio/wav_sink.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace frontends::audio {

namespace {
void Put16(uint8_t* at, uint16_t v) {
  at[0] = v & 0xFF;
  at[1] = v >> 8;
}
// Low half first, as RIFF is little-endian: 0x00010002 becomes 02 00 01 00.
void Put32(uint8_t* at, uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at + 2, v >> 16);
}
}  // namespace

std::optional<std::string> WavLengthProblem(const platform::SoundFormat& format, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return "the length of the sound must be a finite number of seconds";
  // With 4-byte frames at 44100 Hz this is 176400 bytes a second, so up to 24347 whole seconds
  // fit.
  const double bytes_per_second = static_cast<double>(format.rate_hz) * static_cast<double>(format.FrameBytes());
  if (seconds * bytes_per_second <= static_cast<double>(kMaxWavDataBytes)) return std::nullopt;
  char text[160];
  std::snprintf(text, sizeof text, "%.0f s of sound at %u Hz, %u-bit %s do not fit a WAV file (at most %.0f s, 4 GiB)",
                seconds, format.rate_hz, unsigned{format.bits}, format.channels == 1 ? "mono" : "stereo",
                std::floor(static_cast<double>(kMaxWavDataBytes) / bytes_per_second));
  return text;
}

void WavSink::Fail(const std::string& what) {
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + what;
}

bool WavSink::Open(const platform::SoundFormat& format, platform::pc::SoundRing&) {
  Close();
  if (longest_seconds_) {
    if (const auto problem = WavLengthProblem(format, *longest_seconds_)) {
      Fail(*problem);
      return false;
    }
  }
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) {
    Fail(std::strerror(errno));
    return false;
  }
  opened_ = true;
  format_ = format;
  data_bytes_ = 0;
  WriteHeader();
  return true;
}

void WavSink::WriteHeader() {
  std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the data.
  Put32(&h[4], static_cast<uint32_t>(36 + data_bytes_));
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], format_.channels);
  Put32(&h[24], format_.rate_hz);
  Put32(&h[28], format_.rate_hz * static_cast<uint32_t>(format_.FrameBytes()));
  Put16(&h[32], static_cast<uint16_t>(format_.FrameBytes()));
  Put16(&h[34], format_.bits);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  Put32(&h[40], static_cast<uint32_t>(data_bytes_));
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size() ||
      std::fseek(file_, 0, SEEK_END) != 0)
    Fail(std::strerror(errno));
}

void WavSink::Played(const uint8_t* data, size_t bytes) {
  if (!file_ || !error_.empty()) return;
  // Checked before writing, so that data_bytes_ + 36 fits the header's 32-bit fields.
  if (data_bytes_ + bytes > kMaxWavDataBytes) {
    Fail("the sound has grown past the 4 GiB a WAV file holds");
    return;
  }
  if (std::fwrite(data, 1, bytes, file_) != bytes) Fail(std::strerror(errno));
  data_bytes_ += bytes;
}

void WavSink::WriteSilence(const platform::SoundFormat& format, platform::TimeNs length) {
  platform::pc::SoundRing unused(0);
  if (!Open(format, unused)) return;
  const std::vector<uint8_t> silence(4096 * format.FrameBytes(), format.SilenceByte());
  // The product is taken in 128 bits because nanoseconds times the rate can pass 64 bits. A part
  // frame is dropped: 1 ms at 22050 Hz gives 22 frames.
  uint64_t frames = static_cast<uint64_t>(static_cast<__int128>(length) * format.rate_hz / platform::kNsPerSecond);
  while (frames > 0 && error_.empty()) {
    const uint64_t now = std::min<uint64_t>(frames, 4096);
    Played(silence.data(), static_cast<size_t>(now) * format.FrameBytes());
    frames -= now;
  }
  Close();
}

void WavSink::Close() {
  if (!file_) return;
  if (error_.empty()) WriteHeader();
  // Buffered bytes may be written only here, so a full disk can first show up at the close.
  if (std::fclose(file_) != 0) Fail(std::strerror(errno));
  file_ = nullptr;
}

}  // namespace frontends::audio
