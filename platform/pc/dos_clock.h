// The DOS date. DOS keeps the time of day in the BIOS tick count (0040:006Ch).
#pragma once

namespace platform::pc {

struct DosClock {
  int year = 1994, month = 6, day = 1;
};

}  // namespace platform::pc
