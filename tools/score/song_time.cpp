/*
 * Adds up a module's playing time from its pattern data alone. The walk starts at order position 0
 * and applies speed, tempo, jump and break commands row by row. It ends at the first order
 * position it meets again.
 */
#include "tools/score/song_time.h"

#include <algorithm>
#include <vector>

#include "music/module_format/module_writer.h"

namespace music::score {

SongTime PlayingTime(const MusicModule& module) {
  SongTime time;
  const SongHeader& song = module.Song;
  const int channels = std::min<int>(song.ChannelCount, kModuleChannels);
  const int orders = std::min<int>(song.OrderCount & 0xFF, kModuleOrders);
  // Zero in the header selects 6 and 125, which make a row last 6 * 5 / 250 = 0.12 seconds.
  int speed = song.Speed == 0 ? 6 : song.Speed;
  int tempo = song.Tempo == 0 ? 125 : song.Tempo;
  std::vector<bool> played(kModuleOrders, false);
  int position = 0;
  int row = 0;
  while (position < orders && !played[position]) {
    played[position] = true;
    const uint8_t entry = song.Orders[position];
    const ModulePattern* pattern = entry < kModulePatterns ? module.Patterns[entry] : nullptr;
    int next = position + 1;
    int next_row = 0;
    if (pattern != nullptr && pattern->Length >= 2) {
      const PatternRows rows = UnpackPatternRows(*pattern, channels);
      bool leave = false;
      for (; row < kPatternRows && !leave; ++row) {
        for (int n = 0; n < channels; ++n) {
          const PatternCell& c = rows[row][n];
          const int p = c.parameter;
          if (c.command == 0xF && p >= 1 && p <= 31) speed = p;
          if (c.command == 0xF && p >= 32) tempo = p;
          // The remaining channels are still read, so a later channel's jump wins, and this row's
          // time still counts.
          if (c.command == 0xB && p < kModuleOrders) {
            next = p;
            leave = true;
          }
          if (c.command == 0xD) {
            // The parameter's hex digits are read as decimal: 0x12 starts at row 12, not 18.
            next_row = (p >> 4) * 10 + (p & 0x0F);
            if (next_row >= kPatternRows) next_row = 0;
            leave = true;
          }
        }
        // A tick lasts 5 / (tempo * 2) seconds.
        time.seconds += speed * 5.0 / (tempo * 2.0);
        ++time.rows;
      }
    }
    // Wrapping to 0 ends the walk, since position 0 is played first.
    position = next >= orders ? 0 : next;
    row = next_row;
  }
  return time;
}

}  // namespace music::score
