// How long a module plays before it comes back to a row it has played (not counting the
// repeats of pattern loops): the player itself walks the song, tick by tick, without sound.
#pragma once

#include "music/module_format/module.h"

namespace music::score {

struct SongTime {
  double seconds = 0;  // until the player is back at a row it has played
  int rows = 0;        // rows played in that time
};

SongTime PlayingTime(const MusicModule& module);

}  // namespace music::score
