// The WAV file of a recording: its header counts the sound in the file at least once a
// second of sound, and at once on the way out, whatever the file has been cut to.
#include "frontends/audio/wav_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"

namespace frontends::audio {
namespace {

constexpr platform::SoundFormat kStereo16{44100, 2, 16};
constexpr size_t kSecondBytes = 44100 * 4;

struct Sizes {
  uint64_t file, riff, data;
};

Sizes SizesOf(const std::string& path) {
  const std::string bytes = platform::ReadWholeFile(path);
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return v;
  };
  return {bytes.size(), u32(4), u32(40)};
}

TEST(WavSink, TheHeaderCountsTheSoundAtLeastOnceASecond) {
  platform::ScratchDirectory dir;
  // Chunks of the sizes a passive card and the recording thread hand over.
  for (const size_t chunk : {size_t{4096}, size_t{3528}, kSecondBytes / 2, kSecondBytes + 4}) {
    WavSink sink("heard.wav");
    platform::pc::SoundRing ring(16);
    ASSERT_TRUE(sink.Open(kStereo16, ring));
    const std::vector<uint8_t> sound(chunk, 0x11);
    uint64_t played = 0;
    while (played < 3 * kSecondBytes) {
      sink.Played(sound.data(), sound.size());
      played += chunk;
      const Sizes s = SizesOf("heard.wav");
      ASSERT_EQ(s.file, 44 + played) << chunk;
      EXPECT_EQ(s.riff, s.data + 36) << chunk;
      EXPECT_LE(s.data, played) << chunk;
      EXPECT_LT(played - s.data, kSecondBytes) << chunk << ": more than a second not counted";
    }
    sink.Close();
    EXPECT_EQ(SizesOf("heard.wav").data, played) << chunk;
    EXPECT_EQ(sink.error(), "");
  }
}

TEST(WavSink, OnTheWayOutTheHeaderCountsTheWholeFramesInTheFile) {
  platform::ScratchDirectory dir;
  struct Case {
    const char* name;
    size_t played;   // bytes handed to the sink
    size_t stray;    // bytes of a frame cut short, added behind its back
    size_t counted;  // the sound the header counts afterwards
  };
  const Case cases[] = {
      {"half a second", kSecondBytes / 2, 0, kSecondBytes / 2},
      {"1.5 s and part of a frame", kSecondBytes * 3 / 2, 3, kSecondBytes * 3 / 2},
      {"nothing yet", 0, 0, 0},
  };
  for (const Case& c : cases) {
    WavSink sink("cut.wav");
    platform::pc::SoundRing ring(16);
    ASSERT_TRUE(sink.Open(kStereo16, ring));
    const std::vector<uint8_t> sound(c.played, 0x22);
    if (c.played > 0) sink.Played(sound.data(), sound.size());
    if (c.stray > 0) std::ofstream("cut.wav", std::ios::binary | std::ios::app) << std::string(c.stray, 'x');
    FinishRecordingNow();
    const Sizes s = SizesOf("cut.wav");
    EXPECT_EQ(s.file, 44 + c.counted) << c.name;
    EXPECT_EQ(s.data, c.counted) << c.name;
    EXPECT_EQ(s.riff, c.counted + 36) << c.name;
    // What comes after the way out is not written: the process is ending.
    sink.Played(sound.data(), sound.size());
    sink.Close();
    EXPECT_EQ(SizesOf("cut.wav").file, 44 + c.counted) << c.name;
    EXPECT_EQ(sink.error(), "") << c.name;
  }
  // The next recording is its own again.
  WavSink next("next.wav");
  platform::pc::SoundRing ring(16);
  ASSERT_TRUE(next.Open(kStereo16, ring));
  const std::vector<uint8_t> sound(400, 0x33);
  next.Played(sound.data(), sound.size());
  next.Close();
  EXPECT_EQ(SizesOf("next.wav").data, 400u);
}

}  // namespace
}  // namespace frontends::audio
