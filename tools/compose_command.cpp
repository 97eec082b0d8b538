// molvane2-tool compose SCORE OUT.DSM: compiles a text score into a music module file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/module_format/module_writer.h"
#include "tools/score/score.h"
#include "tools/score/song_time.h"
#include "tools/commands.h"

// Returns 2 for a wrong argument count and 1 when reading, parsing or writing fails. argv[0] is
// the subcommand's own name, so argc is 3 for the two file names.
int RunComposeCommand(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: molvane2-tool compose SCORE OUT.DSM\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "compose: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const music::score::ParsedScore parsed = music::score::ParseScore(text);
  // The score is composed only once it has parsed without error; a failed parse leaves before the
  // output file is opened, so an existing OUT.DSM stays as it was.
  if (parsed.error) {
    std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], parsed.error->line, parsed.error->column,
                 parsed.error->message.c_str());
    return 1;
  }
  const music::ModuleBuilder module = music::score::ComposeModule(parsed.score);
  const std::vector<uint8_t> bytes = music::WriteModule(module.Module());
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the test after it also catches a write that fails late,
  // as well as a failed open.
  out.close();
  if (!out) {
    std::fprintf(stderr, "compose: cannot write %s\n", argv[2]);
    return 1;
  }
  const music::score::SongTime time = music::score::PlayingTime(module.Module());
  std::printf("compose: %s: %zu bytes, %zu instruments, %zu patterns, %zu orders, %.1f s before it loops\n", argv[2],
              bytes.size(), parsed.score.instruments.size(), parsed.score.patterns.size(), parsed.score.order.size(),
              time.seconds);
  return 0;
}
