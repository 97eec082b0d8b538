// The PC speaker as the console drives it: on at a frequency, or off. The sound output makes
// it heard.
#pragma once

#include <cstdint>

namespace platform::pc {

struct Speaker {
  bool on = false;
  uint16_t frequency_hz = 0;
};

}  // namespace platform::pc
