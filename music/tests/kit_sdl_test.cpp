// The host's audio device in real time, through SDL's disk driver: what it writes is the
// offline render of the same song, apart from silence where the ring ran dry.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "frontends/audio/capture_sink.h"
#include "frontends/audio/sdl_sink.h"
#include "music/tests/kit_test_support.h"
#include "platform/platform.h"
#include "platform/testing/test_machine.h"

namespace music::test {
namespace {

constexpr uint16_t kRate = 22050;

// A tone that never crosses zero, so silence can be told from music.
InstrumentSpec Tone() {
  InstrumentSpec s;
  s.data = SineCycle(64, 50);
  for (auto& b : s.data) b = static_cast<uint8_t>(static_cast<int8_t>(b) + 60);
  s.flags = kSampleSigned | kSampleLoop;
  s.loop_end = 64;
  return s;
}

std::unique_ptr<TestModule> Song() {
  auto m = std::make_unique<TestModule>(SongSpec{.speed = 3, .channels = 2});
  m->AddInstrument(Tone());
  std::vector<Cell> cells;
  for (int row = 0; row < 64; row += 2) {
    cells.push_back(
        {.row = row, .channel = 0, .note = 40 + row % 24, .instrument = 1, .command = 4, .parameter = 0x44});
    cells.push_back(
        {.row = row, .channel = 1, .note = 52 + row % 12, .instrument = 1, .command = 8, .parameter = row * 4});
  }
  m->AddPattern(cells);
  return m;
}

std::vector<int16_t> Decode(const std::vector<uint8_t>& bytes, size_t from) {
  std::vector<int16_t> out;
  for (size_t at = from; at + 1 < bytes.size(); at += 2)
    out.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
  return out;
}

// The song's first `seconds` on the virtual clock, as the card's bytes.
std::vector<uint8_t> OfflineRender(double seconds) {
  KitRun run(soundsetup::CardSoundBlaster16, kRate);
  auto m = Song();
  KitPlayMusic(m->get());
  run.RunTo(seconds);
  run.Finish();
  return run.bytes();
}

// What a real-time run of the song for `span` played into SDL's disk driver, and, when
// `record` is set, what the device's recorder heard meanwhile.
struct RealTimeRun {
  std::vector<uint8_t> played, recorded;
};
void PlayInRealTime(std::chrono::milliseconds span, bool record, RealTimeRun& out) {
  const auto path = std::filesystem::temp_directory_path() / ("kit_sdl_" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  {
    platform::RealClock clock;
    platform::Machine pc{clock};
    platform::Bind(pc);
    platform::LoadFreshProgramImage();
    auto recorder = record ? std::make_unique<frontends::audio::CaptureSink>() : nullptr;
    frontends::audio::CaptureSink* heard = recorder.get();
    pc.sound_output.SetSink(std::make_unique<frontends::audio::SdlSink>(std::move(recorder)));
    soundsetup::SoundCardConfig config;
    config.CardType = soundsetup::CardSoundBlaster16;
    config.SampleRate = kRate;
    ASSERT_FALSE(KitInit(config)) << "SDL's disk audio driver did not open";
    auto m = Song();
    KitPlayMusic(m->get());
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      KitPoll();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    KitStopMusic();
    KitDone();
    if (heard) out.recorded = heard->bytes;
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream file(path, std::ios::binary);
  out.played.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
}

TEST(KitSdl, RealTimeDeviceWritesTheOfflineRender) {
  const std::vector<int16_t> offline = Decode(OfflineRender(1.5), 0);
  // In real time, into SDL's disk driver.
  RealTimeRun real;
  ASSERT_NO_FATAL_FAILURE(PlayInRealTime(std::chrono::milliseconds(1200), false, real));
  // Silence is the time before the first poll and any underrun a busy host caused; the
  // music itself never has a silent frame.
  const auto played = Decode(real.played, 0);
  std::vector<int16_t> device;
  size_t silent_frames = 0;
  for (size_t i = 0; i + 1 < played.size(); i += 2) {
    if (played[i] == 0 && played[i + 1] == 0) {
      ++silent_frames;
      continue;
    }
    device.push_back(played[i]);
    device.push_back(played[i + 1]);
  }
  const size_t compare = 2 * kRate * 3 / 4;  // 0.75 s of frames, both channels
  ASSERT_GE(device.size(), compare) << "too little sound reached the device";
  size_t first_difference = compare;
  for (size_t i = 0; i < compare; ++i) {
    if (device[i] != offline[i]) {
      first_difference = i;
      break;
    }
  }
  EXPECT_EQ(first_difference, compare) << "at sample " << first_difference << " the device has "
                                       << (first_difference < compare ? device[first_difference] : 0) << " for "
                                       << (first_difference < compare ? offline[first_difference] : 0) << " ("
                                       << silent_frames << " silent frames)";
}

// A host without sound (an audio driver that does not exist) is not a card that fails: the
// kit starts, the sink says why there is no sound, and what the card plays still reaches the
// recorder, the same bytes as the offline render.
TEST(KitSdl, AHostWithoutSoundPlaysIntoSilenceAndSaysWhy) {
  const std::vector<uint8_t> offline = OfflineRender(1.0);
  setenv("SDL_AUDIODRIVER", "molvane-no-such-driver", 1);
  platform::TestMachine t;
  auto recorder = std::make_unique<frontends::audio::CaptureSink>();
  frontends::audio::CaptureSink* heard = recorder.get();
  auto sink = std::make_unique<frontends::audio::SdlSink>(std::move(recorder));
  frontends::audio::SdlSink* device = sink.get();
  t.pc.sound_output.SetSink(std::move(sink));
  soundsetup::SoundCardConfig config;
  config.CardType = soundsetup::CardSoundBlaster16;
  config.SampleRate = kRate;
  EXPECT_FALSE(KitInit(config)) << "the card failed for want of a host device";
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(device->PullsFromRing());
  EXPECT_NE(device->failure(), "");
  auto m = Song();
  KitPlayMusic(m->get());
  const platform::TimeNs end = kit.start_ns + platform::kNsPerSecond;
  KitPoll();
  while (t.clock.Now() < end) {
    t.clock.WaitUntil(std::min(end, t.clock.Now() + 5 * platform::kNsPerMs));
    KitPoll();
  }
  KitStopMusic();
  KitDone();
  EXPECT_TRUE(heard->bytes == offline) << heard->bytes.size() << " bytes recorded, " << offline.size() << " offline";
}

// With a device, the recorder gets what the device played, silence of underruns included:
// the same bytes SDL's disk driver wrote.
TEST(KitSdl, TheRecorderHearsWhatTheDevicePlays) {
  RealTimeRun real;
  ASSERT_NO_FATAL_FAILURE(PlayInRealTime(std::chrono::milliseconds(600), true, real));
  const std::vector<uint8_t>& played = real.played;
  const std::vector<uint8_t>& recorded = real.recorded;
  ASSERT_GT(played.size(), size_t{kRate} * 4 / 4) << "under a quarter second reached the device";
  // Before the device is started SDL plays silence of its own, no callback's: the file may
  // begin with a few periods of it. And the device may be stopped between a callback and its
  // write to the file.
  const size_t period = size_t{frontends::audio::SdlDevicePeriodFrames(kRate)} * 4;
  bool same = false;
  for (size_t lead = 0; !same && lead <= 4 * period && lead < played.size(); lead += period) {
    if (lead > 0 && played[lead - 1] != 0) break;
    const size_t common = std::min(played.size() - lead, recorded.size());
    same = std::max(played.size() - lead, recorded.size()) - common <= period &&
           std::equal(recorded.begin(), recorded.begin() + static_cast<long>(common),
                      played.begin() + static_cast<long>(lead));
  }
  EXPECT_TRUE(same) << played.size() << " bytes played, " << recorded.size() << " recorded";
}

}  // namespace
}  // namespace music::test
