// A reader's run: the host hears each time the card has opened the host's audio device (the
// terminal then draws its screen anew), whether or not the host can play sound; a recording
// starts with the run.
#include "app/reader_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace app {
namespace {

TEST(ReaderHost, HearsEachTimeTheCardHasOpenedTheAudioDevice) {
  const struct {
    const char* name;
    const char* driver;  // SDL_AUDIODRIVER
  } cases[] = {
      {"a host without sound", "molvane-no-such-driver"},
      {"SDL's dummy device", "dummy"},
  };
  for (const auto& c : cases) {
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    platform::ScratchDirectory dir;
    platform::TestMachine t;
    ReaderOptions options;
    options.directories.issue = dir.path().string();
    options.directories.user = dir.path().string();
    options.sound = SoundChoice::kNone;
    ReaderHost host(t.pc, options);
    int opened = 0;
    host.OnSoundOpened([&] { ++opened; });
    const platform::SoundFormat format{22050, 1, 8};
    for (int time = 1; time <= 2; ++time) {
      EXPECT_TRUE(t.pc.sound_output.Open(format, t.pc.clock.Now())) << c.name;
      EXPECT_EQ(opened, time) << c.name;
      t.pc.sound_output.Close(t.pc.clock.Now());
    }
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST(ReaderHost, ARecordingWithoutACardHoldsTheRunFromItsStart) {
  setenv("SDL_AUDIODRIVER", "molvane-no-such-driver", 1);  // the sound goes to the file as played
  platform::ScratchDirectory dir;
  const std::filesystem::path wav = dir.path() / "heard.wav";
  platform::TestMachine t;
  ReaderOptions options;
  options.directories.issue = dir.path().string();
  options.directories.user = dir.path().string();
  options.sound = SoundChoice::kNone;
  options.wav = wav.string();
  ReaderHost host(t.pc, options);
  const platform::SoundFormat format = platform::pc::SoundOutput::kSpeakerFormat;
  const std::string at_start = platform::ReadWholeFile(wav);
  ASSERT_EQ(at_start.size(), frontends::audio::kWavHeaderBytes) << "the file is there before anything sounds";
  EXPECT_EQ(at_start.substr(22, 2), std::string("\x01\x00", 2)) << "mono";
  EXPECT_EQ(at_start.substr(24, 4), std::string("\x44\xac\x00\x00", 4)) << "44100 Hz";

  // Silence for 250 ms, the speaker for 50 ms, silence to the end at 500 ms.
  t.clock.Spend(250 * platform::kNsPerMs);
  t.pc.SetSpeaker({true, 1000});
  t.clock.Spend(50 * platform::kNsPerMs);
  t.pc.SetSpeaker({false, 1000});
  t.clock.Spend(200 * platform::kNsPerMs);
  t.pc.sound_output.Close(t.clock.Now());
  unsetenv("SDL_AUDIODRIVER");

  const std::string file = platform::ReadWholeFile(wav);
  const size_t frames = format.rate_hz / 2;
  ASSERT_EQ(file.size(), frontends::audio::kWavHeaderBytes + frames * 2);
  const auto header = frontends::audio::WavHeader(format, static_cast<uint32_t>(frames * 2));
  EXPECT_EQ(file.substr(0, 44), std::string(header.begin(), header.end())) << "the sizes count the whole run";
  size_t first = frames, last = 0;
  for (size_t f = 0; f < frames; ++f) {
    if (file[44 + 2 * f] == 0 && file[45 + 2 * f] == 0) continue;
    first = std::min(first, f);
    last = f;
  }
  EXPECT_EQ(first, format.rate_hz / 4) << "the speaker at its moment, after the silence from the start";
  EXPECT_EQ(last + 1, format.rate_hz * 300 / 1000);
}

}  // namespace
}  // namespace app
