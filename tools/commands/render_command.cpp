/*
 * Plays a module through the music kit on a served machine and catches the sound output in a WAV
 * file. The options are parsed and checked against the chosen card first, so a bad request ends
 * before a sink or machine exists. The machine then gets the sink, the kit starts on it, and the
 * clock is stepped from poll to poll until the requested length is reached. Failures after the
 * machine is set up share one exit that shuts the kit down and removes the unfinished WAV file.
 */
#include "tools/commands/render_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/audio/wav_sink.h"
#include "music/card.h"
#include "music/kit.h"
#include "music/module_format/loader.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "platform/served_machine.h"
#include "soundsetup/sound_card_config.h"
#include "tools/commands/commands.h"
#include "tools/music/module_errors.h"

namespace tools {

namespace {

// 12.5 ms between polls, so the default 30 seconds take 2400 steps.
constexpr platform::TimeNs kPollIntervalNs = platform::kNsPerSecond / 80;  // the magazine's 80 Hz

struct RenderOptions {
  std::string module_path;
  std::string wav_path;
  // Card and rate are plain ints so that a value such as 300 or 70000 is parsed whole and refused,
  // not wrapped into the config's narrower fields.
  int card = soundsetup::CardSoundBlaster16;
  int rate_hz = 44100;
  double seconds = 30.0;
};

// Indexed by card number minus one, so the order must follow the card constants and a new card
// needs its name here.
constexpr const char* kCardNames[] = {"Sound Blaster", "Sound Blaster 2.01", "Sound Blaster Pro", "Sound Blaster 16",
                                      "Gravis UltraSound"};

// The whole text must be the number: "44100Hz" fails because parsing stops at the H. The value may
// already be overwritten when this returns false.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// What is wrong with the command line, or none.
std::optional<std::string> ParseOptions(int argc, char** argv, RenderOptions& options) {
  if (argc < 3) return "takes a module file and the WAV file to write";
  options.module_path = argv[1];
  options.wav_path = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name != "--card" && name != "--rate" && name != "--seconds") return "unknown option " + std::string(name);
    if (i + 1 >= argc) return std::string(name) + " needs a value";
    // Steps past the value, so the loop's own increment lands on the next option; a repeated
    // option overrides the earlier one.
    const std::string_view value = argv[++i];
    bool ok = false;
    // The range is tested only after a successful parse. For seconds, "nan" parses but fails the
    // comparison with 0.
    if (name == "--card") ok = ParseNumber(value, options.card) && options.card >= 0 && options.card <= 255;
    else if (name == "--rate")
      ok = ParseNumber(value, options.rate_hz) && options.rate_hz > 0 && options.rate_hz <= 65535;
    else ok = ParseNumber(value, options.seconds) && options.seconds >= 0;
    const char* takes = name == "--card" ? "0..255" : name == "--rate" ? "1..65535 Hz" : "seconds, 0 or more";
    if (!ok) return std::string(name) + " takes " + takes + ", not " + std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::string RenderCards() {
  std::string text = "cards (--card N):\n";
  for (uint8_t card = soundsetup::CardSoundBlaster; card <= soundsetup::CardGravisUltraSound; ++card) {
    // Dereferenced unchecked, so every card in the loop's range must have an entry.
    const soundsetup::CardRange& range = *soundsetup::CardRangeOf(card);
    text += "  " + std::to_string(card) + "  " + kCardNames[card - 1] +
            (card == soundsetup::CardSoundBlaster16 ? " (the default)" : "") + ": " +
            std::to_string(range.min_rate_hz) + "-" + std::to_string(range.max_rate_hz) + " Hz, " +
            (range.channels == 1 ? "mono" : "stereo") + ", " + std::to_string(range.bits) + "-bit\n";
  }
  return text + "  0 and 6..255 are the silent device, which plays nothing\n";
}

int RunRenderCommand(int argc, char** argv) {
  RenderOptions options;
  if (const auto wrong = ParseOptions(argc, argv, options)) return CommandLineError("render", *wrong);
  const std::string prefix = CommandPrefix("render");

  soundsetup::SoundCardConfig config;
  // Both casts keep the value, since ParseOptions has limited the card to 255 and the rate to
  // 65535.
  config.CardType = static_cast<uint8_t>(options.card);
  config.SampleRate = static_cast<uint16_t>(options.rate_hz);
  const music::CardInfo card = music::DescribeCard(config);
  if (card.silent) {
    std::fprintf(stderr, "%scard %d is the silent device, which plays nothing; the cards are 1..5\n", prefix.c_str(),
                 options.card);
    return 1;
  }
  if (const auto problem = frontends::audio::WavLengthProblem(card.format, options.seconds)) {
    std::fprintf(stderr, "%s%s\n", prefix.c_str(), problem->c_str());
    return 2;
  }

  // The loader finds the module by its DOS name in the current directory.
  const std::filesystem::path wav = std::filesystem::absolute(options.wav_path);
  // Both paths are made absolute before the directory changes; a relative WAV path would otherwise
  // land beside the module.
  const std::filesystem::path module_path = std::filesystem::absolute(options.module_path);
  std::error_code error;
  std::filesystem::current_path(module_path.parent_path(), error);
  if (error) {
    std::fprintf(stderr, "%scannot enter %s\n", prefix.c_str(), module_path.parent_path().c_str());
    return 1;
  }

  platform::ServedMachine machine;
  auto sink = std::make_unique<frontends::audio::WavSink>(wav.string());
  // Taken before the move: the sink object stays where it is while the machine's sound output owns
  // it, so its state can still be asked for.
  const frontends::audio::WavSink& written = *sink;
  machine.pc.sound_output.SetSink(std::move(sink));
  // On failure nothing is left behind: a WAV file made for the run goes again.
  const auto fail = [&] {
    music::KitDone();
    std::error_code ignored;
    // Only a file the sink opened is removed, and only a regular one, so an output such as
    // /dev/null stays.
    if (written.opened() && std::filesystem::is_regular_file(wav, ignored)) std::filesystem::remove(wav, ignored);
    return 1;
  };
  // True means the kit failed to start. The sink's own error is reported first, and the rate is
  // blamed only when there is none.
  if (music::KitInit(config)) {
    const soundsetup::CardRange& range = *soundsetup::CardRangeOf(config.CardType);
    if (!written.error().empty()) std::fprintf(stderr, "%s%s\n", prefix.c_str(), written.error().c_str());
    else
      std::fprintf(stderr, "%sthe %s cannot start at %d Hz; it plays %u-%u Hz\n", prefix.c_str(),
                   kCardNames[config.CardType - 1], options.rate_hz, range.min_rate_hz, range.max_rate_hz);
    return fail();
  }
  music::MusicModule* module = music::LoadModule(module_path.filename().string(), 0);
  if (module == nullptr) {
    std::fprintf(stderr, "%scannot load %s: %s (module error %u)\n", prefix.c_str(), module_path.c_str(),
                 ModuleErrorMeaning(music::loader.ModuleError), static_cast<unsigned>(music::loader.ModuleError));
    return fail();
  }
  // The kit gets at least 6 voices, so a 4-channel module plays with 6, and channels beyond
  // kKitVoices are not counted.
  const int channels = std::min<int>(module->Song.ChannelCount, music::kKitVoices);
  music::KitSetVoices(static_cast<uint16_t>(std::max(6, channels)), module->Song.Amplification);
  music::KitPlayMusic(module);
  const auto end = static_cast<platform::TimeNs>(options.seconds * platform::kNsPerSecond);
  // The last step is cut to the end: 0.03 s polls at 0, 12.5 and 25 ms, then leaves the loop at 30
  // ms.
  for (platform::TimeNs t = 0; t < end; t = std::min(end, t + kPollIntervalNs)) {
    machine.clock.WaitUntil(t);
    music::KitPoll();
  }
  // The loop never polls at the end itself, so this does; with 0 seconds it is the only poll.
  machine.clock.WaitUntil(end);
  music::KitPoll();
  // Music stops before its module is freed, so the kit is no longer playing from it.
  music::KitStopMusic();
  music::FreeModule(module);
  music::KitDone();
  if (!written.error().empty()) {
    std::fprintf(stderr, "%s%s\n", prefix.c_str(), written.error().c_str());
    return fail();
  }
  return 0;
}

}  // namespace tools
