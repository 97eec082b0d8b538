// The card's sound output: the play position in virtual time, the lead the card mixes ahead,
// silence when the card falls behind, the WAV file, and a device that pulls from the ring.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontends/audio/capture_sink.h"
#include "frontends/audio/wav_sink.h"
#include "platform/pc/sound_output.h"

namespace platform::pc {
namespace {

constexpr SoundFormat kMono8{8000, 1, 8};
constexpr SoundFormat kStereo16{44100, 2, 16};

frontends::audio::CaptureSink* Capture(SoundOutput& out) {
  auto sink = std::make_unique<frontends::audio::CaptureSink>();
  auto* raw = sink.get();
  out.SetSink(std::move(sink));
  return raw;
}

std::vector<uint8_t> Ramp(size_t bytes, uint8_t from = 0) {
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>(from + i);
  return v;
}

TEST(SoundOutput, PlayPositionFollowsVirtualTime) {
  SoundOutput out;
  auto* capture = Capture(out);
  ASSERT_TRUE(out.Open(kMono8, kNsPerSecond));
  // 30 ms of lead at 8000 Hz.
  EXPECT_EQ(out.FramesWanted(kNsPerSecond), 240u);
  const auto data = Ramp(240);
  out.Write(data.data(), 240);
  EXPECT_EQ(out.FramesWanted(kNsPerSecond + 10 * kNsPerMs), 80u) << "10 ms played, 80 frames to refill";
  EXPECT_EQ(capture->bytes, std::vector<uint8_t>(data.begin(), data.begin() + 80));
  out.Close(kNsPerSecond + 20 * kNsPerMs);
  EXPECT_EQ(capture->bytes, std::vector<uint8_t>(data.begin(), data.begin() + 160)) << "exactly what was played";
}

TEST(SoundOutput, FramesTheCardDidNotWriteAreSilence) {
  struct Case {
    const char* name;
    SoundFormat format;
    uint8_t silence;
  };
  for (const Case& c : {Case{"8-bit", kMono8, 0x80}, Case{"16-bit", kStereo16, 0x00}}) {
    SoundOutput out;
    auto* capture = Capture(out);
    ASSERT_TRUE(out.Open(c.format, 0));
    const auto data = Ramp(4 * c.format.FrameBytes(), 1);
    out.Write(data.data(), 4);
    const TimeNs later = 10 * kNsPerMs;
    out.FramesWanted(later);
    const size_t frames = c.format.rate_hz / 100;
    ASSERT_EQ(capture->bytes.size(), frames * c.format.FrameBytes()) << c.name;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), capture->bytes.begin())) << c.name;
    for (size_t i = data.size(); i < capture->bytes.size(); ++i) ASSERT_EQ(capture->bytes[i], c.silence) << c.name << " byte " << i;
    EXPECT_EQ(out.frames_written(), frames) << c.name << ": the card goes on from the present";
  }
}

TEST(SoundOutput, WavFileHoldsEverythingPlayed) {
  const std::string path = (std::filesystem::temp_directory_path() / "kit_output_test.wav").string();
  {
    SoundOutput out;
    out.SetSink(std::make_unique<frontends::audio::WavSink>(path));
    ASSERT_TRUE(out.Open(kStereo16, 0));
    const auto data = Ramp(out.FramesWanted(0) * 4);
    out.Write(data.data(), data.size() / 4);
    out.Close(25 * kNsPerMs);  // 1102 frames played
  }
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  ASSERT_EQ(bytes.size(), 44u + 1102 * 4);
  auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24; };
  auto u16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), 36u + 1102 * 4);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1) << "PCM";
  EXPECT_EQ(u16(22), 2) << "channels";
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(28), 44100u * 4);
  EXPECT_EQ(u16(32), 4);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(u32(40), 1102u * 4);
  EXPECT_EQ(bytes[44], 0);
  EXPECT_EQ(bytes[44 + 1101 * 4 + 3], static_cast<uint8_t>(1101 * 4 + 3));
}

// A device that reads the ring itself, as the host's audio callback does.
class PullingSink final : public SoundSink {
 public:
  bool Open(const SoundFormat&, SoundRing& ring) override {
    ring_ = &ring;
    return true;
  }
  void Close() override {}
  bool PullsFromRing() const override { return true; }
  size_t Pull(size_t bytes) {
    std::vector<uint8_t> buffer(bytes);
    return ring_->Read(buffer.data(), bytes);
  }

 private:
  SoundRing* ring_ = nullptr;
};

TEST(SoundOutput, PullingDeviceSetsThePlayPosition) {
  SoundOutput out;
  auto sink = std::make_unique<PullingSink>();
  auto* device = sink.get();
  out.SetSink(std::move(sink));
  ASSERT_TRUE(out.Open(kMono8, 0));
  const auto data = Ramp(240);
  ASSERT_EQ(out.FramesWanted(0), 240u);
  out.Write(data.data(), 240);
  EXPECT_EQ(out.FramesWanted(5 * kNsPerSecond), 0u) << "the clock does not move a device's position";
  EXPECT_EQ(device->Pull(100), 100u);
  EXPECT_EQ(out.FramesWanted(5 * kNsPerSecond), 100u);
  EXPECT_EQ(device->Pull(1000), 140u) << "an underrun takes only what is there";
  EXPECT_EQ(out.FramesWanted(0), 240u);
}

TEST(SoundRing, WrapsAround) {
  SoundRing ring(8);
  const auto a = Ramp(6, 10);
  EXPECT_EQ(ring.Write(a.data(), 6), 6u);
  uint8_t got[8];
  EXPECT_EQ(ring.Read(got, 4), 4u);
  const auto b = Ramp(8, 50);
  EXPECT_EQ(ring.Write(b.data(), 8), 6u) << "only the free space";
  EXPECT_EQ(ring.Read(got, 8), 8u);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 8), (std::vector<uint8_t>{14, 15, 50, 51, 52, 53, 54, 55}));
  EXPECT_EQ(ring.Available(), 0u);
}

}  // namespace
}  // namespace platform::pc
