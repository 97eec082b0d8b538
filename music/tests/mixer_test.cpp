// The mixer and the voices on their own: a Voices/Mixer pair and the samples it renders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "music/mixer.h"
#include "music/mixer_voices.h"

namespace music {
namespace {

constexpr uint64_t kUnitStep = uint64_t{1} << 32;

uint64_t StepOf(double frames) { return static_cast<uint64_t>(std::llround(frames * kUnitStep)); }

// A mixer and its voices at unity gain (music volume 128 x amplification 64 = 256 x 32):
// a sample value v at volume 64 comes out as v * 256.
class Rig {
 public:
  Rig(uint32_t rate_hz, int channels, int bits) : channels_(channels), bits_(bits) {
    voices.rate_hz = rate_hz;
    mixer.Configure(rate_hz, channels, bits);
    mixer.SetMusicVolume(128);
    mixer.SetAmplification(64);
  }

  // Starts voice `v` on `data` at `step` sample frames per output frame.
  void Play(int v, const std::vector<int8_t>& data, double step, uint32_t offset = 0, uint32_t loop_start = 0,
            uint32_t loop_end = 0) {
    VoiceSample sample;
    sample.data = data.data();
    sample.length = static_cast<uint32_t>(data.size());
    sample.loop_start = loop_start;
    sample.loop_end = loop_end;
    sample.loops = loop_end > loop_start;
    voices.Start(v, sample, offset);
    voices.voice[v].step = StepOf(step);
    voices.SetVolume(v, 64);
  }

  // The next `frames` frames, one vector per output channel, each sample as stored (16-bit
  // signed, 8-bit unsigned).
  std::vector<std::vector<int>> Render(size_t frames) {
    std::vector<uint8_t> out(frames * mixer.frame_bytes());
    mixer.Render(voices, frames, out.data());
    std::vector<std::vector<int>> sides(channels_);
    for (size_t i = 0; i < frames * channels_; ++i) {
      const int v = bits_ == 8 ? out[i] : static_cast<int16_t>(out[2 * i] | out[2 * i + 1] << 8);
      sides[i % channels_].push_back(v);
    }
    return sides;
  }

  Voices voices;
  Mixer mixer;

 private:
  int channels_;
  int bits_;
};

// Frames a gain change takes: 2 ms, at least 16.
constexpr size_t kRamp8000 = 16;

TEST(Mixer, SteadySampleComesOutAtTheVoicesGain) {
  struct Case {
    const char* name;
    int8_t value;
    uint8_t volume;
    uint8_t music_volume;
    uint8_t amplification;
    int expected;  // value * 256 * volume/64 * music volume/256 * amplification/32
  };
  const Case cases[] = {
      {"unity", 64, 64, 128, 64, 16384},
      {"negative value", -64, 64, 128, 64, -16384},
      {"volume 32 halves", 64, 32, 128, 64, 8192},
      {"amplification 128 doubles", 32, 64, 128, 128, 16384},
      {"music volume 255 at amplification 32", 64, 64, 255, 32, 16320},
      {"volume 48, music volume 200, amplification 40", 64, 48, 200, 40, 12000},
      {"amplification 0 is taken as 32", 64, 64, 128, 0, 8192},
      {"volume 0 is silent", 64, 0, 128, 64, 0},
  };
  for (const Case& c : cases) {
    Rig rig(8000, 1, 16);
    const std::vector<int8_t> data(64, c.value);
    rig.mixer.SetMusicVolume(c.music_volume);
    rig.mixer.SetAmplification(c.amplification);
    rig.Play(0, data, 0.5);
    rig.voices.SetVolume(0, c.volume);
    const auto out = rig.Render(100)[0];
    for (size_t i = kRamp8000; i < out.size(); ++i) ASSERT_EQ(out[i], c.expected) << c.name << " frame " << i;
  }
}

TEST(Mixer, StereoPositionSharesTheVoiceBetweenTheSides) {
  struct Case {
    const char* name;
    uint8_t pan;
    int left;  // 16384 x (256 - right share) / 256, the right share being pan x 256 / 255 rounded
    int right;
  };
  const Case cases[] = {
      {"left", 0, 16384, 0},
      {"right", 255, 0, 16384},
      {"centre", 128, 8128, 8256},
      {"quarter", 64, 12288, 4096},
      {"three quarters", 192, 4032, 12352},
  };
  for (const Case& c : cases) {
    Rig rig(8000, 2, 16);
    const std::vector<int8_t> data(64, 64);
    rig.Play(0, data, 0.5);
    rig.voices.SetPan(0, c.pan);
    const auto out = rig.Render(100);
    for (size_t i = kRamp8000; i < 100; ++i) {
      ASSERT_EQ(out[0][i], c.left) << c.name << " frame " << i;
      ASSERT_EQ(out[1][i], c.right) << c.name << " frame " << i;
    }
  }
}

TEST(Mixer, MonoIgnoresTheStereoPosition) {
  for (const uint8_t pan : {0, 128, 255}) {
    Rig rig(8000, 1, 16);
    const std::vector<int8_t> data(64, 64);
    rig.Play(0, data, 0.5);
    rig.voices.SetPan(0, pan);
    EXPECT_EQ(rig.Render(100)[0][50], 16384) << "pan " << int{pan};
  }
}

// The 16-bit mix's high byte, offset by 128: the low byte is dropped (rounding down).
TEST(Mixer, EightBitOutputIsTheUnsignedHighByte) {
  struct Case {
    const char* name;
    int8_t value;
    uint8_t volume;
    int expected;
  };
  const Case cases[] = {
      {"silence", 0, 64, 128},           {"positive", 64, 64, 192},      {"negative", -64, 64, 64},
      {"one step up", 1, 64, 129},       {"one step down", -1, 64, 127}, {"half a step up drops", 1, 32, 128},
      {"half a step down", -1, 32, 127},
  };
  for (const Case& c : cases) {
    Rig rig(8000, 1, 8);
    const std::vector<int8_t> data(64, c.value);
    rig.Play(0, data, 0.5);
    rig.voices.SetVolume(0, c.volume);
    EXPECT_EQ(rig.Render(100)[0][50], c.expected) << c.name;
  }
}

TEST(Mixer, LoudSumsClipToTheOutputRange) {
  struct Case {
    const char* name;
    int bits;
    int8_t value;
    int voices;
    int expected;
  };
  const Case cases[] = {
      {"one full voice fits", 16, 127, 1, 32512},   {"two voices clip high", 16, 127, 2, 32767},
      {"two voices clip low", 16, -128, 2, -32768}, {"8-bit clips high", 8, 127, 2, 255},
      {"8-bit clips low", 8, -128, 2, 0},
  };
  for (const Case& c : cases) {
    Rig rig(8000, 1, c.bits);
    const std::vector<int8_t> data(64, c.value);
    for (int v = 0; v < c.voices; ++v) rig.Play(v, data, 0.5);
    EXPECT_EQ(rig.Render(100)[0][50], c.expected) << c.name;
  }
}

// A straight line of samples: four-point interpolation gives the line itself between them.
TEST(Mixer, StepResamplesAlongTheSample) {
  std::vector<int8_t> line(200);
  for (int i = 0; i < 200; ++i) line[i] = static_cast<int8_t>(i - 100);
  for (const double step : {0.25, 0.5, 1.0, 1.5, 2.75}) {
    Rig rig(8000, 1, 16);
    rig.Play(0, line, step, 1);
    const auto out = rig.Render(60)[0];
    for (size_t i = kRamp8000; i < out.size(); ++i) {
      const double position = 1 + i * step;
      ASSERT_EQ(out[i], std::lround(256 * (position - 100))) << "step " << step << " frame " << i;
    }
  }
}

// Distinct values, so that the sample an output frame came from can be told.
std::vector<int8_t> Numbered(int length) {
  std::vector<int8_t> data(length);
  for (int i = 0; i < length; ++i) data[i] = static_cast<int8_t>(i * 5 - 100);
  return data;
}

// At whole steps every output frame is one sample exactly; which one shows the wrap.
TEST(Mixer, LoopsWrapBackToTheirStart) {
  struct Case {
    const char* name;
    double step;
    uint32_t offset;
    uint32_t loop_start;
    uint32_t loop_end;
    std::vector<int> indices;  // the samples heard at frames 16 .. 31
  };
  const Case cases[] = {
      {"loop 4..12", 1, 0, 4, 12, {8, 9, 10, 11, 4, 5, 6, 7, 8, 9, 10, 11, 4, 5, 6, 7}},
      {"loop of the whole sample from 10", 1, 10, 0, 20, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 1}},
      {"an offset past the end starts the loop",
       1,
       25,
       8,
       16,
       {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"step 3 over the loop end", 3, 0, 4, 12, {8, 11, 6, 9, 4, 7, 10, 5, 8, 11, 6, 9, 4, 7, 10, 5}},
  };
  const std::vector<int8_t> data = Numbered(20);
  for (const Case& c : cases) {
    Rig rig(8000, 1, 16);
    rig.Play(0, data, c.step, c.offset, c.loop_start, c.loop_end);
    const auto out = rig.Render(32)[0];
    std::vector<int> heard;
    for (size_t i = kRamp8000; i < out.size(); ++i) heard.push_back(out[i]);
    std::vector<int> expected;
    for (int index : c.indices) expected.push_back(data[index] * 256);
    EXPECT_EQ(heard, expected) << c.name;
    EXPECT_TRUE(rig.voices.Sounding(0)) << c.name;
  }
}

// A queued sample takes over where the one playing ends its loop (or, one-shot, its end)
// and goes on from its own loop's start; a queued one-shot ends the sound there.
TEST(Mixer, QueuedSampleTakesOverAtTheEnd) {
  struct Case {
    const char* name;
    uint32_t loop_start, loop_end;            // the sample playing, 20 frames
    uint32_t next_loop_start, next_loop_end;  // the queued one, 8 frames
    std::vector<int> values;                  // the samples heard at frames 16 .. 27
    bool sounding;
  };
  const Case cases[] = {
      {"after a one-shot's end", 0, 0, 2, 6, {-20, -15, -10, -5, 62, 63, 64, 65, 62, 63, 64, 65}, true},
      {"at the loop's end", 4, 18, 2, 6, {-20, -15, 62, 63, 64, 65, 62, 63, 64, 65, 62, 63}, true},
      {"a one-shot queued", 4, 18, 0, 0, {-20, -15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  const std::vector<int8_t> data = Numbered(20);
  const std::vector<int8_t> next = {60, 61, 62, 63, 64, 65, 66, 67};
  for (const Case& c : cases) {
    Rig rig(8000, 1, 16);
    rig.Play(0, data, 1, 0, c.loop_start, c.loop_end);
    const VoiceSample queued{next.data(), 8, c.next_loop_start, c.next_loop_end, c.next_loop_end > c.next_loop_start};
    rig.voices.Queue(0, queued);
    const auto out = rig.Render(28)[0];
    std::vector<int> heard;
    for (size_t i = kRamp8000; i < out.size(); ++i) heard.push_back(out[i] / 256);
    EXPECT_EQ(heard, c.values) << c.name;
    EXPECT_EQ(rig.voices.Sounding(0), c.sounding) << c.name;
  }
}

TEST(Mixer, OneShotEndsAfterItsLastSample) {
  struct Case {
    const char* name;
    double step;
    uint32_t offset;
    size_t frames_heard;
  };
  const Case cases[] = {{"from the start", 1, 0, 40},
                        {"from an offset", 1, 5, 35},
                        {"step 2", 2, 0, 20},
                        {"step 1.5", 1.5, 0, 27}};
  const std::vector<int8_t> data = Numbered(40);
  for (const Case& c : cases) {
    Rig rig(8000, 1, 16);
    rig.Play(0, data, c.step, c.offset);
    const auto out = rig.Render(60)[0];
    EXPECT_FALSE(rig.voices.Sounding(0)) << c.name;
    EXPECT_NE(out[c.frames_heard - 1], 0) << c.name;
    for (size_t i = c.frames_heard; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << c.name << " frame " << i;
  }
}

// Every gain change is spread over 2 ms (at least 16 frames) in equal steps (within a few
// units of the 16-bit output, far below one step).
TEST(Mixer, GainChangesRampInEqualSteps) {
  struct Case {
    const char* name;
    uint32_t rate_hz;
    size_t ramp_frames;
    void (*change)(Rig&);
    int from;
    int to;
  };
  const Case cases[] = {
      {"a start at 44100 Hz", 44100, 88, [](Rig&) {}, 0, 16384},
      {"a start at 22050 Hz", 22050, 44, [](Rig&) {}, 0, 16384},
      {"a start at 8000 Hz", 8000, 16, [](Rig&) {}, 0, 16384},
      {"volume 64 to 16", 44100, 88, [](Rig& r) { r.voices.SetVolume(0, 16); }, 16384, 4096},
      {"music volume 128 to 0", 22050, 44, [](Rig& r) { r.mixer.SetMusicVolume(0); }, 16384, 0},
      {"a stop fades out", 22050, 44, [](Rig& r) { r.voices.Stop(0); }, 16384, 0},
      {"a restart fades the old sound out and the new one in", 22050, 44,
       [](Rig& r) {
         r.voices.Start(0, r.voices.voice[0].sample, 0);
         r.voices.SetVolume(0, 64);
       },
       16384, 16384},
  };
  const std::vector<int8_t> data(256, 64);
  for (const Case& c : cases) {
    Rig rig(c.rate_hz, 1, 16);
    rig.Play(0, data, 0.25, 0, 0, 256);
    if (c.from != 0) rig.Render(c.ramp_frames);
    c.change(rig);
    const auto out = rig.Render(2 * c.ramp_frames)[0];
    for (size_t i = 0; i < c.ramp_frames; ++i) {
      const double expected = c.from + (c.to - c.from) * (i + 1.0) / c.ramp_frames;
      ASSERT_NEAR(out[i], expected, 6) << c.name << " frame " << i;
    }
    for (size_t i = c.ramp_frames; i < out.size(); ++i) ASSERT_EQ(out[i], c.to) << c.name << " frame " << i;
    EXPECT_FALSE(rig.voices.release[0].active) << c.name << ": the fading tail is gone";
  }
}

TEST(Mixer, VoicesBeyondTheCountAreNotHeardButMoveOn) {
  Rig rig(8000, 1, 16);
  const std::vector<int8_t> low(64, 32), high(64, 64);
  rig.Play(0, low, 0.5, 0, 0, 64);
  rig.Play(1, high, 0.5, 0, 0, 64);
  rig.mixer.SetVoiceCount(1);
  EXPECT_EQ(rig.Render(100)[0][50], 8192);
  EXPECT_EQ(rig.voices.voice[1].position, 50 * kUnitStep) << "100 frames at half a sample";
  rig.mixer.SetVoiceCount(2);
  EXPECT_EQ(rig.Render(100)[0][50], 8192 + 16384);
}

// Frames inside the sample go through the vector kernel in whole blocks, the rest one by one:
// either way a frame sounds the same, so the mix does not depend on how the frames are asked
// for.
TEST(Mixer, ChunksOfAnySizeGiveTheSameMix) {
  std::vector<int8_t> tone(300);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int8_t>(std::lround(100 * std::sin(i * 0.37)));
  auto render = [&](const std::vector<size_t>& chunks) {
    Rig rig(44100, 2, 16);
    rig.Play(0, tone, 0.7371, 3, 40, 300);
    rig.Play(1, tone, 1.3, 0);
    rig.voices.SetPan(1, 200);
    std::vector<std::vector<int>> mix(2);
    size_t k = 0;
    auto go_on = [&](size_t frames) {
      for (size_t done = 0; done < frames;) {
        const auto part = rig.Render(std::min(chunks[k++ % chunks.size()], frames - done));
        for (int side = 0; side < 2; ++side) mix[side].insert(mix[side].end(), part[side].begin(), part[side].end());
        done += part[0].size();
      }
    };
    go_on(1000);
    rig.voices.SetVolume(0, 20);
    go_on(1000);
    return mix;
  };
  const auto whole = render({1000});
  for (const auto& chunks : std::vector<std::vector<size_t>>{{1}, {3, 7, 2}, {13, 64, 5, 333}, {9}}) {
    EXPECT_EQ(render(chunks), whole) << "chunks starting " << chunks[0];
  }
}

// The mix against the same four-point (Catmull-Rom) interpolation worked out in double
// precision at the exact 32.32 position: off by the output's own rounding to whole numbers,
// and a little for the float arithmetic. (The integer mixer before this one, which rounded
// down at every step, was off by 0.80 rms, -92.3 dBFS, and by 2.3 at most.)
TEST(Mixer, InterpolationMatchesADoublePrecisionReference) {
  constexpr uint32_t kLength = 1000, kLoopStart = 100;
  std::vector<int8_t> noise(kLength);
  uint32_t seed = 12345;
  for (int8_t& v : noise) {
    seed = seed * 1103515245 + 12345;
    v = static_cast<int8_t>(static_cast<int>(seed >> 16) % 201 - 100);
  }
  auto at = [&](uint32_t index) -> double {
    return index < kLength ? noise[index] : noise[kLoopStart + (index - kLength) % (kLength - kLoopStart)];
  };
  double squared = 0, largest = 0;
  size_t count = 0;
  for (const double step : {0.3, 0.7371, 1.0001, 1.4142, 2.9}) {
    Rig rig(44100, 1, 16);
    rig.Play(0, noise, step, 0, kLoopStart, kLength);
    uint64_t position = 0;
    const uint64_t frame_step = rig.voices.voice[0].step;
    for (int block = 0; block < 40; ++block) {
      const auto out = rig.Render(511)[0];
      for (int out_sample : out) {
        const auto index = static_cast<uint32_t>(position >> 32);
        const double x = static_cast<double>(position & 0xFFFFFFFF) / kUnitStep;
        const double s0 = at(index), before = index > 0 ? at(index - 1) : s0, s1 = at(index + 1), s2 = at(index + 2);
        const double a = 3 * (s0 - s1) + s2 - before, b = 2 * before - 5 * s0 + 4 * s1 - s2, c = s1 - before;
        const double reference = 256 * (s0 + 0.5 * x * (c + x * (b + x * a)));
        if (block > 0) {
          const double error = out_sample - reference;
          squared += error * error;
          largest = std::max(largest, std::abs(error));
          ++count;
        }
        position += frame_step;
        if (position >= uint64_t{kLength} << 32) position -= uint64_t{kLength - kLoopStart} << 32;
      }
    }
  }
  const double rms = std::sqrt(squared / count);
  const double dbfs = 20 * std::log10(rms / 32768);
  std::printf("interpolation error against double precision: %.2f dBFS rms, %.3f LSB rms, %.3f LSB largest\n", dbfs,
              rms, largest);
  EXPECT_LE(largest, 0.52);
}

}  // namespace
}  // namespace music
