// molvane2-tool compose SCORE OUT.DSM: compiles a text score into a music module file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "music/module_format/module_writer.h"
#include "tools/commands/commands.h"
#include "tools/issue/output_file.h"
#include "tools/music/score.h"
#include "tools/music/song_time.h"

namespace tools {

// BuildIssue also calls this with an argv of its own making, which holds just the three entries
// and no null after them, so only argv[1] and argv[2] may be read.
int RunComposeCommand(int argc, char** argv) {
  if (argc != 3) return CommandLineError("compose", "takes a score and the module file to write");
  const std::string prefix = CommandPrefix("compose");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << prefix << "cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const tools::score::ParsedScore parsed = tools::score::ParseScore(text);
  if (parsed.error) {
    // The place is given as FILE:LINE:COLUMN. The output has not been touched yet, so a faulty
    // score leaves an existing module file as it was.
    std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], parsed.error->line, parsed.error->column,
                 parsed.error->message.c_str());
    return 1;
  }
  const music::ModuleBuilder module = tools::score::ComposeModule(parsed.score);
  const std::vector<uint8_t> bytes = music::WriteModule(module.Module());
  if (const auto problem =
          tools::WriteWholeFile(argv[2], {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
    std::cerr << prefix << *problem << "\n";
    return 1;
  }
  // The time is worked out from the composed module, while the counts printed below come from the
  // parsed score and the size from the bytes written.
  const tools::score::SongTime time = tools::score::PlayingTime(module.Module());
  std::printf(
      "molvane2-tool compose: %s: %zu bytes, %zu instruments, %zu patterns, %zu orders, %.1f s before it loops\n",
      argv[2], bytes.size(), parsed.score.instruments.size(), parsed.score.patterns.size(), parsed.score.order.size(),
      time.seconds);
  return 0;
}

}  // namespace tools
