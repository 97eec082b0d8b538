// molvane2-tool mod2dsm IN.mod OUT.DSM: converts a 4-channel ProTracker module into a
// music module file that the kit plays like the original.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "music/module_format/module_writer.h"
#include "tools/commands/commands.h"
#include "tools/issue/output_file.h"
#include "tools/music/mod_convert.h"
#include "tools/music/song_time.h"

namespace tools {

// Everything is read and converted in memory and the output is written last, so a module that
// cannot be read or converted leaves argv[2] untouched. Warnings go to stderr but do not stop the
// conversion or change the exit status.
int RunMod2DsmCommand(int argc, char** argv) {
  if (argc != 3) return CommandLineError("mod2dsm", "takes a ProTracker module and the module file to write");
  const std::string prefix = CommandPrefix("mod2dsm");
  // Binary mode keeps the module's bytes as they are, with no line-end translation.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << prefix << "cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::vector<uint8_t> mod{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const tools::ModConversion converted = tools::ConvertMod(mod);
  if (!converted.module) {
    std::cerr << prefix << argv[1] << ": " << converted.error << "\n";
    return 1;
  }
  for (const std::string& warning : converted.warnings) {
    std::cerr << prefix << argv[1] << ": warning: " << warning << "\n";
  }
  // The file's bytes and the playing time below both come from this one converted module, so the
  // report describes what was written.
  const music::MusicModule& module = converted.module->Module();
  const std::vector<uint8_t> bytes = music::WriteModule(module);
  // A value here is the reason the write failed; an empty result means success.
  if (const auto problem =
          tools::WriteWholeFile(argv[2], {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
    std::cerr << prefix << *problem << "\n";
    return 1;
  }
  const tools::score::SongTime time = tools::score::PlayingTime(module);
  std::printf("molvane2-tool mod2dsm: %s: %zu bytes, %d orders, amplification %d, %d rows in %.1f s before it loops\n",
              argv[2], bytes.size(), module.Song.OrderCount, module.Song.Amplification, time.rows, time.seconds);
  return 0;
}

}  // namespace tools
