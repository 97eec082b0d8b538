// The card's sound output: the play position in virtual time, the lead the card mixes ahead,
// silence when the card falls behind, the WAV file, a device that pulls from the ring, and
// the PC speaker mixed in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frontends/audio/capture_sink.h"
#include "frontends/audio/wav_sink.h"
#include "platform/pc/sound_output.h"

namespace platform::pc {
namespace {

// One byte is one frame and 1 ms is 8 frames, so byte counts and frame counts agree in the tests
// that use this format.
constexpr SoundFormat kMono8{8000, 1, 8};
constexpr SoundFormat kStereo16{44100, 2, 16};

// The output owns the sink. The returned pointer is only for looking at it and is valid until the
// output drops the sink, so it must not be deleted.
frontends::audio::CaptureSink* Capture(SoundOutput& out) {
  auto sink = std::make_unique<frontends::audio::CaptureSink>();
  auto* raw = sink.get();
  out.SetSink(std::move(sink));
  return raw;
}

// Consecutive bytes differ, so a lost, repeated or shifted byte shows up in a comparison. The
// values wrap after 256 bytes.
std::vector<uint8_t> Ramp(size_t bytes, uint8_t from = 0) {
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>(from + i);
  return v;
}

TEST(SoundOutput, PlayPositionFollowsVirtualTime) {
  SoundOutput out;
  auto* capture = Capture(out);
  // Opening at 1 s instead of 0 shows that the play position counts from the moment of opening.
  ASSERT_TRUE(out.Open(kMono8, kNsPerSecond));
  // 30 ms of lead at 8000 Hz.
  EXPECT_EQ(out.FramesWanted(kNsPerSecond), 240u);
  const auto data = Ramp(240);
  out.Write(data.data(), 240);
  // FramesWanted also moves the play position: the 10 ms since opening pass 80 frames to the sink,
  // and the same 80 are then missing from the 240-frame lead.
  EXPECT_EQ(out.FramesWanted(kNsPerSecond + 10 * kNsPerMs), 80u) << "10 ms played, 80 frames to refill";
  EXPECT_EQ(capture->bytes, std::vector<uint8_t>(data.begin(), data.begin() + 80));
  // At 20 ms, 160 of the 240 frames have been played. Close passes on the second 80 and drops the
  // 80 that were still ahead.
  out.Close(kNsPerSecond + 20 * kNsPerMs);
  EXPECT_EQ(capture->bytes, std::vector<uint8_t>(data.begin(), data.begin() + 160)) << "exactly what was played";
}

TEST(SoundOutput, FramesTheCardDidNotWriteAreSilence) {
  struct Case {
    const char* name;
    SoundFormat format;
    uint8_t silence;
  };
  // Silence is the middle of the sample range: 0x80 for unsigned 8-bit samples, 0 for signed
  // 16-bit ones.
  for (const Case& c : {Case{"8-bit", kMono8, 0x80}, Case{"16-bit", kStereo16, 0x00}}) {
    SoundOutput out;
    auto* capture = Capture(out);
    ASSERT_TRUE(out.Open(c.format, 0));
    // The ramp starts at 1 so that none of the written bytes equals the silence value of its
    // format.
    const auto data = Ramp(4 * c.format.FrameBytes(), 1);
    out.Write(data.data(), 4);
    const TimeNs later = 10 * kNsPerMs;
    // Called only to move the play position. Ten ms are 80 frames at 8000 Hz and 441 at 44100 Hz,
    // of which just 4 were written.
    out.FramesWanted(later);
    const size_t frames = c.format.rate_hz / 100;
    ASSERT_EQ(capture->bytes.size(), frames * c.format.FrameBytes()) << c.name;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), capture->bytes.begin())) << c.name;
    for (size_t i = data.size(); i < capture->bytes.size(); ++i)
      ASSERT_EQ(capture->bytes[i], c.silence) << c.name << " byte " << i;
    // The silent frames count as written, so the card's next write lands at the present and not 10
    // ms late.
    EXPECT_EQ(out.frames_written(), frames) << c.name << ": the card goes on from the present";
  }
}

TEST(SoundOutput, WavFileHoldsEverythingPlayed) {
  const std::string path = (std::filesystem::temp_directory_path() / "kit_output_test.wav").string();
  {
    SoundOutput out;
    out.SetSink(std::make_unique<frontends::audio::WavSink>(path));
    ASSERT_TRUE(out.Open(kStereo16, 0));
    // The lead is 30 ms, or 1323 frames, which is more than the 25 ms played. The file must
    // therefore leave out the frames that were never reached.
    const auto data = Ramp(out.FramesWanted(0) * 4);
    out.Write(data.data(), data.size() / 4);
    out.Close(25 * kNsPerMs);  // 1102 frames played
  }
  // The output and its sink are gone by now, so the file is complete and closed before it is read.
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  ASSERT_EQ(bytes.size(), 44u + 1102 * 4);
  // WAV numbers are little-endian. The top byte is widened to uint32_t because shifting it by 24
  // as an int could overflow.
  auto u32 = [&](size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
  };
  auto u16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // The RIFF size leaves out its own 8 bytes of tag and size: 44 + 4408 - 8 = 4444.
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
  // The last byte played is number 4407 of the ramp, which wraps to 55.
  EXPECT_EQ(bytes[44 + 1101 * 4 + 3], static_cast<uint8_t>(1101 * 4 + 3));
}

TEST(SoundOutput, WavFileFailuresAreKeptWithThePath) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string under_a_file = (dir / "kit_output_test.plain").string();
  // The temporary stream closes at the end of the statement, leaving a plain file whose name the
  // second case uses as if it were a directory.
  std::ofstream(under_a_file) << "x";
  struct Case {
    std::string path;
    // The length announced in advance, which lets the sink refuse at Open. 30000 s x 176400 bytes
    // is 5292000000, beyond the 4294967295 that a 32-bit size can hold.
    std::optional<double> longest_seconds;
    bool opens;
    const char* problem;
  };
  const Case cases[] = {
      {dir.string(), {}, false, "Is a directory"},
      {under_a_file + "/x.wav", {}, false, "Not a directory"},
      {"/dev/full", {}, true, "No space left on device"},
      {(dir / "kit_output_test_long.wav").string(), 30000.0, false, "do not fit a WAV file"},
  };
  for (const Case& c : cases) {
    frontends::audio::WavSink sink(c.path, c.longest_seconds);
    SoundRing ring(16);
    EXPECT_EQ(sink.Open(kStereo16, ring), c.opens) << c.path;
    const std::vector<uint8_t> second(44100 * 4);
    // /dev/full opens normally and fails only when data reach it, so this case needs bytes played
    // before there is an error to report.
    if (c.opens) sink.Played(second.data(), second.size());
    sink.Close();
    // The error stays readable after Close and names both the path and the cause.
    EXPECT_NE(sink.error().find(c.path), std::string::npos) << sink.error();
    EXPECT_NE(sink.error().find(c.problem), std::string::npos) << sink.error();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "kit_output_test_long.wav")) << "refused before writing";
  std::filesystem::remove(under_a_file);
}

TEST(SoundOutput, WavFileStopsBeforeItsSizesWouldWrap) {
  frontends::audio::WavSink sink("/dev/null");
  SoundRing ring(16);
  ASSERT_TRUE(sink.Open(kStereo16, ring));
  // 64 MiB a block. 63 blocks are 4032 MiB, and the 64th would bring the data to 2^32 bytes, one
  // more than a 32-bit size can state. /dev/null takes them without using disk space.
  const std::vector<uint8_t> block(std::size_t{1} << 26);
  for (int i = 0; i < 63; ++i) sink.Played(block.data(), block.size());
  EXPECT_EQ(sink.error(), "") << "63 x 64 MiB fit";
  sink.Played(block.data(), block.size());
  EXPECT_NE(sink.error().find("4 GiB"), std::string::npos) << sink.error();
}

// A device that reads the ring itself, as the host's audio callback does.
class PullingSink final : public SoundSink {
 public:
  bool Open(const SoundFormat&, SoundRing& ring) override {
    // The ring is borrowed from the output, so Pull works only after Open and while that output
    // still exists.
    ring_ = &ring;
    return true;
  }
  void Close() override {}
  // Tells the output that the device's reads, and not the clock, decide what has been played.
  bool PullsFromRing() const override { return true; }
  std::vector<uint8_t> Pull(size_t bytes) {
    std::vector<uint8_t> buffer(bytes);
    // Read returns how many bytes it had, and the buffer shrinks to that, so the size of the
    // result shows an underrun.
    buffer.resize(ring_->Read(buffer.data(), bytes));
    return buffer;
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
  // Five seconds pass without a read, so the 240 frames are still ahead and none are wanted.
  EXPECT_EQ(out.FramesWanted(5 * kNsPerSecond), 0u) << "the clock does not move a device's position";
  EXPECT_EQ(device->Pull(100).size(), 100u);
  EXPECT_EQ(out.FramesWanted(5 * kNsPerSecond), 100u);
  EXPECT_EQ(device->Pull(1000).size(), 140u) << "an underrun takes only what is there";
  // All 240 frames have now been read, so the whole lead is wanted. Time 0 lies before the earlier
  // calls, which does not matter when the device sets the position.
  EXPECT_EQ(out.FramesWanted(0), 240u);
}

// The signed value of channel `channel` of every frame: 16-bit as stored, 8-bit centred on 0.
std::vector<int> Channel(const std::vector<uint8_t>& bytes, const SoundFormat& format, int channel) {
  std::vector<int> values;
  // An incomplete frame at the end is ignored.
  for (size_t at = 0; at + format.FrameBytes() <= bytes.size(); at += format.FrameBytes()) {
    const uint8_t* sample = bytes.data() + at + channel * (format.bits / 8);
    // The 16-bit value is put together from low and high byte and then cast, which gives back the
    // sign: 0xD4, 0xFE becomes -300.
    values.push_back(format.bits == 8 ? sample[0] - 128 : static_cast<int16_t>(sample[0] | sample[1] << 8));
  }
  return values;
}

// Where a sound differs from `base`: its first and last frame, and how often it changes sign
// around `base` in between.
struct Tone {
  // Both stay 0 when nothing differs from `base`, so sign_changes or the neighbouring checks have
  // to show that there was a tone.
  size_t first = 0, last = 0;
  int sign_changes = 0;
};
Tone ToneIn(const std::vector<int>& values, int base) {
  Tone tone;
  bool found = false, high = false;
  for (size_t f = 0; f < values.size(); ++f) {
    // Values equal to `base` are skipped and leave `high` as it was, so a change of side across
    // such a gap is counted once.
    if (values[f] == base) continue;
    if (found && (values[f] > base) != high) ++tone.sign_changes;
    if (!found) tone.first = f;
    found = true;
    high = values[f] > base;
    tone.last = f;
  }
  return tone;
}

TEST(SoundOutput, SpeakerIsMixedIntoTheCardFromTheFrameOfItsMoment) {
  struct Case {
    const char* name;
    SoundFormat format;
    int card_level;  // what the card writes, as a signed sample
  };
  for (const Case& c : {Case{"8-bit mono", {22050, 1, 8}, 10}, Case{"16-bit stereo", kStereo16, -300}}) {
    SoundOutput out;
    auto* capture = Capture(out);
    const TimeNs open = kNsPerSecond;
    ASSERT_TRUE(out.Open(c.format, open)) << c.name;
    // The card's level is constant, so one buffer can be written again and again from its start.
    // It is larger than the first and biggest request, the full lead.
    std::vector<uint8_t> card(out.FramesWanted(open) * 4 * c.format.FrameBytes());
    for (size_t i = 0; i < card.size(); i += c.format.bits / 8) {
      if (c.format.bits == 8) {
        card[i] = static_cast<uint8_t>(128 + c.card_level);
      } else {
        card[i] = static_cast<uint8_t>(c.card_level);
        card[i + 1] = static_cast<uint8_t>(c.card_level >> 8);
      }
    }
    // The card keeps its lead every millisecond; the speaker sounds from 100 ms to 175 ms.
    for (TimeNs t = open; t < open + 300 * kNsPerMs; t += kNsPerMs) {
      // By now the card has written about 30 ms beyond this moment. The tone must still begin at
      // the frame for 100 ms, so the speaker has to reach frames that were written but not yet
      // played.
      if (t == open + 100 * kNsPerMs) out.SetSpeaker({true, 2000}, t);
      if (t == open + 175 * kNsPerMs) out.SetSpeaker({false, 2000}, t);
      out.Write(card.data(), out.FramesWanted(t));
    }
    out.Close(open + 300 * kNsPerMs);
    for (int channel = 0; channel < c.format.channels; ++channel) {
      const std::vector<int> values = Channel(capture->bytes, c.format, channel);
      ASSERT_EQ(values.size(), c.format.rate_hz * 3 / 10) << c.name;
      const Tone tone = ToneIn(values, c.card_level);
      // At 44100 Hz the tone covers frame 4410 up to 7716, as 44100 x 175 / 1000 is 7717 in whole
      // frames.
      EXPECT_EQ(tone.first, c.format.rate_hz / 10) << c.name;
      EXPECT_EQ(tone.last + 1, c.format.rate_hz * 175 / 1000) << c.name;
      // A cycle changes sides twice, so 2000 Hz for 0.075 s gives 300 changes. One more or less
      // depends on where the tone is cut.
      EXPECT_NEAR(tone.sign_changes, 2 * 2000 * 0.075, 1) << c.name << ": 2000 Hz for 75 ms";
      const int level = c.format.bits == 8 ? SoundOutput::kSpeakerLevel / 256 : SoundOutput::kSpeakerLevel;
      // The tone starts on its high half and swings equally far to both sides of the card's level,
      // not of zero.
      EXPECT_EQ(values[tone.first], c.card_level + level) << c.name;
      EXPECT_EQ(*std::min_element(values.begin(), values.end()), c.card_level - level) << c.name;
    }
  }
}

TEST(SoundOutput, SpeakerWithoutACardPlaysOnItsOwnStreamFromTime0) {
  SoundOutput out;
  auto* capture = Capture(out);
  out.SetSpeaker({false, 0}, kNsPerSecond / 2);
  // The capture's format is still empty, so the sink has not been opened.
  EXPECT_EQ(capture->format.rate_hz, 0u) << "switched off, the speaker opens nothing";
  out.SetSpeaker({true, 2000}, kNsPerSecond);
  out.SetSpeaker({false, 2000}, kNsPerSecond + 75 * kNsPerMs);
  out.Close(2 * kNsPerSecond);
  const SoundFormat format = SoundOutput::kSpeakerFormat;
  EXPECT_EQ(capture->format.rate_hz, format.rate_hz);
  EXPECT_EQ(capture->format.channels, format.channels);
  EXPECT_EQ(capture->format.bits, format.bits);
  const std::vector<int> values = Channel(capture->bytes, format, 0);
  // The speaker first sounds at 1 s, yet the stream holds the full 2 s. The time before is filled
  // with silence, which keeps positions in the recording equal to virtual time.
  ASSERT_EQ(values.size(), 2 * format.rate_hz);
  const Tone tone = ToneIn(values, 0);
  EXPECT_EQ(tone.first, format.rate_hz);
  EXPECT_EQ(tone.last + 1, format.rate_hz * 1075 / 1000);
  EXPECT_NEAR(tone.sign_changes, 300, 1);
}

TEST(SoundOutput, SpeakerStreamOpenedAtTheStartHoldsTheRunUntilACardReplacesIt) {
  SoundOutput out;
  auto* capture = Capture(out);
  out.OpenSpeakerStream();
  const SoundFormat format = SoundOutput::kSpeakerFormat;
  EXPECT_EQ(capture->format.rate_hz, format.rate_hz) << "opened before anything sounds";
  out.SetSpeaker({true, 2000}, kNsPerSecond);
  out.OpenSpeakerStream();  // already open: the stream and its speaker go on
  out.SetSpeaker({false, 2000}, kNsPerSecond + 75 * kNsPerMs);
  // Pump brings the stream up to 2 s without closing it, so that the card can take over an open
  // stream below.
  out.Pump(2 * kNsPerSecond);
  const std::vector<int> values = Channel(capture->bytes, format, 0);
  ASSERT_EQ(values.size(), 2 * format.rate_hz) << "silence from time 0, as long as the run";
  const Tone tone = ToneIn(values, 0);
  EXPECT_EQ(tone.first, format.rate_hz);
  EXPECT_EQ(tone.last + 1, format.rate_hz * 1075 / 1000);
  EXPECT_NEAR(tone.sign_changes, 300, 1);

  ASSERT_TRUE(out.Open(kStereo16, 2 * kNsPerSecond));
  EXPECT_EQ(capture->format.channels, kStereo16.channels) << "the card's stream replaces the speaker's";
  // The sink was opened again for the card, so the capture starts empty and the speaker's
  // recording is not carried over.
  EXPECT_TRUE(capture->bytes.empty());
  out.OpenSpeakerStream();
  EXPECT_EQ(capture->format.channels, kStereo16.channels) << "the card's stream stays open";
}

TEST(SoundOutput, SpeakerReachesADeviceThatPullsWithTheNextFramesWritten) {
  SoundOutput out;
  auto sink = std::make_unique<PullingSink>();
  auto* device = sink.get();
  out.SetSink(std::move(sink));
  ASSERT_TRUE(out.Open(kStereo16, 0));
  const std::vector<uint8_t> silence(out.FramesWanted(0) * 4);
  out.Write(silence.data(), silence.size() / 4);
  // The speaker comes on after a full lead of silence has entered the ring. Frames in the ring are
  // out of the output's reach when the device pulls, so the tone can start only with the next
  // write.
  out.SetSpeaker({true, 1000}, 0);
  // Takes out the 1323 silent frames, which makes room for the next write and lets the check start
  // at its first frame.
  device->Pull(silence.size());
  out.Write(silence.data(), silence.size() / 4);
  const std::vector<uint8_t> pulled = device->Pull(silence.size());
  const Tone tone = ToneIn(Channel(pulled, kStereo16, 1), 0);
  EXPECT_EQ(tone.first, 0u);
  EXPECT_EQ(tone.last + 1, silence.size() / 4);
  EXPECT_NEAR(tone.sign_changes, 2 * 1000 * 0.030, 1) << "30 ms of the lead at 1000 Hz";
}

TEST(SoundOutput, SpeakerWithoutACardFeedsADeviceThatPulls) {
  SoundOutput out;
  auto sink = std::make_unique<PullingSink>();
  auto* device = sink.get();
  out.SetSink(std::move(sink));
  out.SetSpeaker({true, 1000}, kNsPerSecond);
  out.Pump(kNsPerSecond);
  const SoundFormat format = SoundOutput::kSpeakerFormat;
  // Asks for far more than the lead, so the size of the result shows everything that was waiting.
  const std::vector<uint8_t> pulled = device->Pull(1 << 16);
  ASSERT_EQ(pulled.size(), format.rate_hz * 30 / 1000 * format.FrameBytes()) << "the lead, written at once";
  const Tone tone = ToneIn(Channel(pulled, format, 0), 0);
  EXPECT_EQ(tone.first, 0u);
  EXPECT_NEAR(tone.sign_changes, 60, 1);
  // The device has emptied the ring, so what Pump writes next is made after the switch-off and
  // must be silent throughout.
  out.SetSpeaker({false, 1000}, kNsPerSecond + kNsPerMs);
  out.Pump(kNsPerSecond + 10 * kNsPerMs);
  const std::vector<uint8_t> after = device->Pull(1 << 16);
  ASSERT_FALSE(after.empty()) << "the stream goes on while the speaker is off";
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](uint8_t b) { return b == 0; }));
}

TEST(SoundRing, WrapsAround) {
  SoundRing ring(8);
  const auto a = Ramp(6, 10);
  EXPECT_EQ(ring.Write(a.data(), 6), 6u);
  uint8_t got[8];
  EXPECT_EQ(ring.Read(got, 4), 4u);
  const auto b = Ramp(8, 50);
  // Two bytes, 14 and 15, are still unread, so 6 of the 8 places are free. The 6 new bytes run
  // over the end of the storage, and no place is lost to tell full from empty.
  EXPECT_EQ(ring.Write(b.data(), 8), 6u) << "only the free space";
  EXPECT_EQ(ring.Read(got, 8), 8u);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 8), (std::vector<uint8_t>{14, 15, 50, 51, 52, 53, 54, 55}));
  EXPECT_EQ(ring.Available(), 0u);
}

}  // namespace
}  // namespace platform::pc
