#include "tools/music/song_time.h"

#include <vector>

namespace tools::score {

using namespace music;

namespace {

// Pattern loops that never end (ProTracker's loops can) stop the walk here.
constexpr int kMaxRows = 1 << 18;

}  // namespace

SongTime PlayingTime(const MusicModule& module, const std::function<void(const PlayedTick&)>& each_tick) {
  SongTime time;
  Voices voices;
  Player player;
  player.Start(module, voices);
  if (!player.HasPattern()) return time;
  std::vector<bool> played(size_t{kModuleOrders} * kPatternRows, false);
  // Rows that a pattern loop plays again are not the song coming round.
  bool in_loop = false;
  while (time.rows < kMaxRows) {
    if (player.ReadsRow()) {
      if (player.arrival() == Player::Arrival::kPatternLoop) in_loop = true;
      if (player.arrival() == Player::Arrival::kOrderChange) in_loop = false;
      const size_t at = size_t{static_cast<unsigned>(player.Order())} * kPatternRows + player.Row();
      if (played[at] && !in_loop) break;
      played[at] = true;
      ++time.rows;
    }
    const int order = player.Order();
    const int row = player.Row();
    const bool read_row = player.ReadsRow();
    player.Tick(voices);
    if (each_tick) each_tick({order, row, read_row, player, voices});
    // A tick lasts 5 / (tempo * 2) seconds.
    time.seconds += 5.0 / (player.Tempo() * 2.0);
  }
  return time;
}

}  // namespace tools::score
