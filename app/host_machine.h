// What a person's run of the magazine shares whatever it shows in: the machine bound, its
// CMOS clock at the host's local time, the sound going to the host's audio device, and a
// fresh program image.
#pragma once

#include <memory>
#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/sound_output.h"

namespace app {

// `audio` is the host's audio device.
// The issue's title ("Molvane #2", or its issue file's name and number) as the bound
// machine's DOS finds it in the issue's directory; `fault` says why its issue file cannot be
// used, when it cannot.
std::string IssueTitleOfBoundMachine(std::string& fault);

void PrepareHostMachine(platform::Machine& pc, std::unique_ptr<platform::pc::SoundSink> audio);

}  // namespace app
