// A reader's run: the host hears each time the card has opened the host's audio device (the
// terminal then draws its screen anew), whether or not the host can play sound.
#include "app/reader_host.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace app
