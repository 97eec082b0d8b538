// What a person's run of the magazine shares whatever it shows in: the machine bound, its
// CMOS clock at the host's local time, the sound going to the host's audio device, and a
// fresh program image.
#pragma once

#include <memory>

#include "platform/pc/machine.h"
#include "platform/pc/sound_output.h"

namespace app {

// `audio` is the host's audio device.
void PrepareHostMachine(platform::Machine& pc, std::unique_ptr<platform::pc::SoundSink> audio);

}  // namespace app
