// What a person's run of the magazine shares whatever it shows in: the machine bound, its
// CMOS clock at the host's local time, the sound going to the host's audio device, and a
// fresh program image.
#pragma once

#include "platform/pc/machine.h"

namespace app {

void PrepareHostMachine(platform::Machine& pc);

}  // namespace app
