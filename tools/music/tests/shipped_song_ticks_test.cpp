// The magazine's own song tick by tick: Molvane2.DSM as the build makes it, loaded by the
// loader and walked by the player, against the stored trace beside this test. Every tick's
// state (each channel's period, volume, instrument, pitch step and whether its voice sounds)
// is one check in the line of its row; a change of the player or of the file that changes
// the shipped song fails with the first tick that differs, and the new trace is written to
// the build directory to be diffed against the stored one (and copied over it when the
// change is meant).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "music/kit.h"
#include "music/module_format/loader.h"
#include "music/processor_check.h"
#include "music/tests/kit_test_support.h"
#include "platform/testing/scratch_directory.h"
#include "tools/music/song_time.h"

namespace tools::score {

using namespace music;
namespace {

// FNV-1a, 64 bits.
struct Fnv {
  uint64_t hash = 0xCBF29CE484222325;
  void Add(std::string_view bytes) {
    for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001B3;
  }
};

std::string Hex(uint64_t value, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

// What the voices are told after one tick, readable.
std::string TickState(const PlayedTick& t, int channels) {
  std::string state;
  for (int n = 0; n < channels; ++n) {
    const Channel& c = t.player.channel(n);
    state += "ch" + std::to_string(n) + " period " + std::to_string(c.out_period) + "/16 volume " +
             std::to_string(c.out_volume) + " instrument " + std::to_string(c.instrument_number) + " step " +
             std::to_string(t.voices.voice[n].step) + (t.voices.Sounding(n) ? " sounding" : " silent") + "; ";
  }
  return state;
}

// The trace: a line for the file, one per row read (its order position and row, and a
// 4-digit check per tick, the repeats of a pattern delay included), one for the whole song;
// and per tick, its place and state for the failure message.
struct Trace {
  std::vector<std::string> lines;
  std::vector<std::string> where;
};

Trace MakeTrace(const std::string& file, const MusicModule& module) {
  Trace trace;
  Fnv file_hash;
  file_hash.Add(file);
  trace.lines.push_back("module " + std::to_string(file.size()) + " bytes " + Hex(file_hash.hash, 16));
  Fnv song;
  int ticks = 0;
  int tick_of_row = 0;
  PlayingTime(module, [&](const PlayedTick& t) {
    const std::string state = TickState(t, module.Song.ChannelCount);
    Fnv tick;
    tick.Add(state);
    song.Add(state);
    if (t.read_row) {
      trace.lines.push_back(Hex(t.order, 2) + " " + Hex(t.row, 2));
      tick_of_row = 0;
    }
    trace.lines.back() += " " + Hex(tick.hash >> 48, 4);
    trace.where.push_back("tick " + std::to_string(ticks) + " (order " + std::to_string(t.order) + ", row " +
                          std::to_string(t.row) + ", its tick " + std::to_string(tick_of_row) + "): " + state);
    ++tick_of_row;
    ++ticks;
  });
  trace.lines.push_back("song " + std::to_string(ticks) + " ticks " + Hex(song.hash, 16));
  return trace;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

constexpr const char* kHeader =
    "# The magazine's song as the player plays it, made by shipped_song_ticks_test.\n"
    "# module: the size and FNV-1a hash of Molvane2.DSM. Then one line per row read: its\n"
    "# order position and row (hex), and for each of its ticks the first 4 hex digits of the\n"
    "# FNV-1a hash of every channel's period, volume, instrument, pitch step and sounding.\n"
    "# song: the number of ticks and the hash of all of them.\n";

TEST(ShippedSongTicks, EveryTickIsTheStoredOne) {
  loader = {};
  heap = {};
  heap.HeapErrorHandler = true;
  test::KitRun run(soundsetup::CardSoundBlaster16, 22050);
  ASSERT_FALSE(run.init_failed());
  const std::string file = platform::ReadWholeFile(MOLVANE_SHIPPED_MODULE);
  ASSERT_FALSE(file.empty()) << MOLVANE_SHIPPED_MODULE;
  platform::ScratchDirectory dir;
  dir.Write("MOLVANE2.DSM", file);
  MusicModule* module = LoadModule("Molvane2.DSM", 0);
  ASSERT_NE(module, nullptr) << "module error " << loader.ModuleError;
  const Trace now = MakeTrace(file, *module);
  FreeModule(module);

  const std::vector<std::string> stored = Lines(platform::ReadWholeFile(MOLVANE_SONG_TICKS));
  if (stored == now.lines) return;
  std::ofstream out(MOLVANE_SONG_TICKS_NOW);
  out << kHeader;
  for (const std::string& line : now.lines) out << line << '\n';
  const std::string see = "\nthe trace now is in " MOLVANE_SONG_TICKS_NOW ", the stored one is " MOLVANE_SONG_TICKS;
  ASSERT_FALSE(stored.empty()) << "no stored trace" << see;
  EXPECT_EQ(stored.front(), now.lines.front()) << "Molvane2.DSM is not the file the trace was made from" << see;
  // The first tick whose check differs, counting the ticks of the rows before it.
  size_t tick = 0;
  for (size_t l = 1; l + 1 < stored.size() && l + 1 < now.lines.size(); ++l) {
    const std::vector<std::string> a = Words(stored[l]), b = Words(now.lines[l]);
    ASSERT_GE(a.size(), 2u) << "stored line \"" << stored[l] << "\" is not a row's" << see;
    if (a[0] != b[0] || a[1] != b[1]) {
      FAIL() << "tick " << tick << " plays order " << std::stoi(b[0], nullptr, 16) << " row "
             << std::stoi(b[1], nullptr, 16) << ", the stored trace has order " << std::stoi(a[0], nullptr, 16)
             << " row " << std::stoi(a[1], nullptr, 16) << see;
    }
    for (size_t w = 2; w < a.size() || w < b.size(); ++w, ++tick) {
      if (w >= a.size() || w >= b.size() || a[w] != b[w]) {
        FAIL() << "first differing " << (tick < now.where.size() ? now.where[tick] : "tick " + std::to_string(tick))
               << "\nstored check " << (w < a.size() ? a[w] : "none") << ", now " << (w < b.size() ? b[w] : "none")
               << see;
      }
    }
  }
  FAIL() << "the song's length or a tick's state differs: stored \"" << stored.back() << "\", now \""
         << now.lines.back() << "\"" << see;
}

}  // namespace
}  // namespace tools::score
