#include "frontends/audio/wav_sink.h"

#include <array>

namespace frontends::audio {

namespace {
void Put16(uint8_t* at, uint16_t v) {
  at[0] = v & 0xFF;
  at[1] = v >> 8;
}
void Put32(uint8_t* at, uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at + 2, v >> 16);
}
}  // namespace

bool WavSink::Open(const platform::SoundFormat& format, platform::pc::SoundRing&) {
  Close();
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) return false;
  format_ = format;
  data_bytes_ = 0;
  WriteHeader();
  return true;
}

void WavSink::WriteHeader() {
  std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(&h[4], 36 + data_bytes_);
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], format_.channels);
  Put32(&h[24], format_.rate_hz);
  Put32(&h[28], format_.rate_hz * static_cast<uint32_t>(format_.FrameBytes()));
  Put16(&h[32], static_cast<uint16_t>(format_.FrameBytes()));
  Put16(&h[34], format_.bits);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  Put32(&h[40], data_bytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h.data(), 1, h.size(), file_);
  std::fseek(file_, 0, SEEK_END);
}

void WavSink::Played(const uint8_t* data, size_t bytes) {
  if (!file_) return;
  std::fwrite(data, 1, bytes, file_);
  data_bytes_ += static_cast<uint32_t>(bytes);
}

void WavSink::Close() {
  if (!file_) return;
  WriteHeader();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace frontends::audio
