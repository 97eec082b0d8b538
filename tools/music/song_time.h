// How long a module plays before it comes back to a row it has played (not counting the
// repeats of pattern loops): the player itself walks the song, tick by tick, without sound.
#pragma once

#include <functional>

#include "music/mixer_voices.h"
#include "music/module_format/module.h"
#include "music/player.h"

namespace tools::score {

struct SongTime {
  double seconds = 0;  // until the player is back at a row it has played
  int rows = 0;        // rows played in that time
};

// One tick of the walk: the order position and row it played, whether it read that row
// anew, and the player and voices after it.
struct PlayedTick {
  int order;
  int row;
  bool read_row;
  const music::Player& player;
  const music::Voices& voices;
};

// The walk; `each_tick` (when given) sees every tick of it.
SongTime PlayingTime(const music::MusicModule& module, const std::function<void(const PlayedTick&)>& each_tick = {});

}  // namespace tools::score
