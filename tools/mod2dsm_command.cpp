// molvane2-tool mod2dsm IN.mod OUT.DSM: converts a 4-channel ProTracker module into a
// music module file that the kit plays like the original.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/mod_convert.h"
#include "music/module_format/module_writer.h"
#include "tools/score/song_time.h"
#include "tools/commands.h"

// The dispatcher drops the program name, so argv[0] is the subcommand and three arguments mean two
// paths. Wrong usage returns 2, a failed conversion or file access 1.
int RunMod2DsmCommand(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: molvane2-tool mod2dsm IN.mod OUT.DSM\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mod2dsm: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> mod{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const music::ModConversion converted = music::ConvertMod(mod);
  // A refused input ends here, before the output is opened, so an existing output file is left
  // alone. Warnings do not stop the conversion.
  if (!converted.module) {
    std::fprintf(stderr, "mod2dsm: %s: %s\n", argv[1], converted.error.c_str());
    return 1;
  }
  for (const std::string& warning : converted.warnings) {
    std::fprintf(stderr, "mod2dsm: %s: warning: %s\n", argv[1], warning.c_str());
  }
  const music::MusicModule& module = converted.module->Module();
  const std::vector<uint8_t> bytes = music::WriteModule(module);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes; testing the stream only afterwards also catches a write
  // that fails at that point.
  out.close();
  if (!out) {
    std::fprintf(stderr, "mod2dsm: cannot write %s\n", argv[2]);
    return 1;
  }
  // The time is computed from the module in memory, not by reading the written file back.
  const music::score::SongTime time = music::score::PlayingTime(module);
  std::printf("mod2dsm: %s: %zu bytes, %d orders, amplification %d, %d rows in %.1f s before it loops\n", argv[2],
              bytes.size(), module.Song.OrderCount, module.Song.Amplification, time.rows, time.seconds);
  return 0;
}
