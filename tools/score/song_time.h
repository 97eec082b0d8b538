// How long a module plays before its order list starts again, walked row by row through
// its packed patterns with the speed and tempo commands and the pattern breaks and jumps.
#pragma once

#include "music/module_format/module.h"

namespace music::score {

struct SongTime {
  double seconds = 0;  // until the player is back at an order position it has played
  int rows = 0;        // rows played in that time
};

SongTime PlayingTime(const MusicModule& module);

}  // namespace music::score
