// The whole magazine in the model, driven by key scripts: the tour a reader makes, and the
// roads out when something is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/tests/tour_fixture.h"
#include "frontends/audio/capture_sink.h"
#include "frontends/audio/sdl_sink.h"
#include "frontends/text_dump.h"
#include "music/kit.h"
#include "music/processor_check.h"
#include "music/tests/loader_fixture.h"
#include "music/timer.h"
#include "platform/bios/bios.h"
#include "platform/testing/scratch_directory.h"
#include "shell/program_flow.h"
#include "shell/shell_state.h"

namespace app {
namespace {

namespace fx = music::fixture;
using platform::kNsPerMs;
using platform::kNsPerSecond;
using platform::TimeNs;

// One timed pause of a script. Tour::Run puts these between keys, and the tests that need no Tour
// hand them straight to HeadlessRun.
ScriptStep Waiting(uint32_t ms) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::kWait;
  step.wait_ms = ms;
  return step;
}

// A run being planned: keys and probes at moments, built up with waits.
class Tour {
 public:
  // Moves only the plan's clock; nothing runs until Run. The milliseconds become TimeNs before the
  // multiplication, so the product is worked out in that type.
  void Wait(int ms) { at_ += TimeNs{ms} * kNsPerMs; }
  // Puts the key at the present moment and then moves on 150 ms, so a probe added right after it
  // sees the screen 150 ms after the press. The name must be one KeyForName knows, as its result
  // is dereferenced at once.
  void Key(const char* name) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::kKey;
    step.key = *platform::KeyForName(name);
    steps_.push_back({at_, step});
    Wait(150);
  }
  // Plans a probe at the present moment without moving the clock. Probes are called only inside
  // Run, so whatever they capture by reference has to live until Run returns.
  void At(std::function<void(platform::Machine&)> probe) { probes_.push_back({at_, std::move(probe)}); }

  // Turns the planned moments into a script of waits and keys, plays it on a machine of its own
  // and returns the run's exit code. That machine is gone on return, so a probe copies out what
  // the test wants to look at later.
  int Run(HeadlessRun** running = nullptr, const std::function<void(platform::Machine&)>& each_frame = {}) {
    std::vector<ScriptStep> script;
    TimeNs last = 0;
    for (auto& [when, step] : steps_) {
      // The script knows only pauses, so each moment becomes the distance from the key before it:
      // keys at 4000 and 4150 ms give a wait of 4000, a key, a wait of 150 and a key.
      script.push_back(Waiting(static_cast<uint32_t>((when - last) / kNsPerMs)));
      script.push_back(step);
      last = when;
    }
    // The rest of the plan after the last key. Without it the waits added at the end, and the
    // probes that lie in them, would fall outside the script.
    script.push_back(Waiting(static_cast<uint32_t>((at_ - last) / kNsPerMs)));
    HeadlessRun run(script);
    // Probes keep their absolute times, unlike the keys. The init capture copies the function out
    // of the structured binding, which a plain C++17 capture cannot name.
    for (auto& [when, probe] : probes_) run.machine().At(when, [&run, probe = probe] { probe(run.machine()); });
    // Hooked up only when given, since calling an empty std::function throws.
    if (each_frame) run.machine().OnRetrace([&run, each_frame] { each_frame(run.machine()); });
    std::string report;
    return run.Run(&report);
  }

 private:
  // Nanoseconds since the start of the run. It grows with each wait, so steps_ is in order of
  // time, and the subtractions in Run rely on that.
  TimeNs at_ = 0;
  std::vector<std::pair<TimeNs, ScriptStep>> steps_;
  std::vector<std::pair<TimeNs, std::function<void(platform::Machine&)>>> probes_;
};

std::string Screen(const platform::Machine& pc) { return frontends::VisiblePageText(pc); }
// Column and row count from 1. A row takes 160 bytes, 80 cells of a character and its attribute,
// and the final + 1 picks the attribute: column 7 of row 9 is byte 8 * 160 + 6 * 2 + 1 = 1293.
uint8_t AttrAt(const platform::Machine& pc, int column, int row) {
  return pc.vga.memory[(row - 1) * 160 + (column - 1) * 2 + 1];
}

// Each test gets a scratch directory with the issue's files and reaches them by bare name, so it
// counts on that directory being the current one. SOUND.CFG is left to the test: without it the
// run begins with the setup.
class MagazineTour : public ::testing::Test {
 protected:
  void WriteFiles(bool magazine = true, bool module = true) {
    if (magazine) dir_.Write("Molvane2.Dat", MagazineText());
    // Written in capitals, and StartupFailuresShowTheirMessageOnRow1 removes it under the same
    // spelling, which matters where file names are case-sensitive.
    if (module) dir_.Write("MOLVANE2.DSM", ModuleBytes());
  }
  // The five setup pages answered: Sound Blaster 16, port 220h, IRQ 5, DMA 1, 44100 Hz.
  void AnswerSetup(Tour& tour) {
    tour.Wait(4000);
    // Four steps down from the first entry, None, reach the card that SOUND.CFG stores as 4 in its
    // first byte.
    for (int i = 0; i < 4; ++i) tour.Key("Down");
    tour.Key("Enter");
    // The moves made on each later page before its Enter, counted from the entry highlighted when
    // the page opens. A change to a list's order or its preset entry changes what these keys
    // choose.
    const std::vector<std::vector<const char*>> pages = {{"Down"}, {"Down", "Down"}, {"Down"}, {"Up"}};
    for (const auto& keys : pages) {
      tour.Wait(2500);
      for (const char* k : keys) tour.Key(k);
      tour.Key("Enter");
    }
    // Everything here adds up to 18.6 s of plan: 4000 ms, then 14 keys of 150 ms, then five waits
    // of 2500 ms.
    tour.Wait(2500);
  }
  fx::ScratchDirectory dir_;
};

// One long run checks the tour from setup to exit. Probes note what is wrong while the model runs
// and the list is reported after it, so one wrong screen does not hide the later ones.
TEST_F(MagazineTour, WholeTour) {
  WriteFiles();
  Tour tour;
  AnswerSetup(tour);
  tour.Key("Enter");  // typed during the intro: discarded when the main menu opens, so entry 1 stays
  tour.Wait(15000);

  std::vector<std::string> failures;
  // Called from the probes during tour.Run, so it and the list it fills are locals of the test
  // that outlive the run.
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  tour.At([&](platform::Machine& pc) {
    // The PC timer counts at 1193182 Hz, and 1193182 / 80 = 14914.8, cut to 14914.
    expect(music::timer.TimerDivisor == 14914 && music::timer.TimerCallback == &music::KitPoll,
           "80 Hz KitPoll after the intro");
    expect(Screen(pc).find("intr0duction") != std::string::npos, "main menu shows");
    expect(AttrAt(pc, 7, 9) == 0x0F, "entry 1 highlighted");
    expect(shell::state.MusicPlaying, "music on in the menu");
  });
  // Volume down and up.
  tour.Key("[");
  tour.At([&](platform::Machine& pc) {
    expect(Screen(pc).find("%  98") != std::string::npos || Screen(pc).find("% 98") != std::string::npos, "volume 98%");
  });
  tour.Key("]");
  tour.At([&](platform::Machine& pc) { expect(Screen(pc).find("%100") != std::string::npos, "volume 100%"); });
  tour.Key("s");
  tour.At([&](platform::Machine&) { expect(!shell::state.MusicPlaying, "s stops the music"); });
  tour.Key("p");
  tour.At([&](platform::Machine&) { expect(shell::state.MusicPlaying, "p plays the music"); });

  // Help and pause screens, each left with a key.
  tour.Key("F1");
  tour.Wait(3000);
  tour.At([&](platform::Machine& pc) {
    // Byte 23 * 160 + 1 = 3681 is the attribute of column 1 on row 24, the cell AttrAt(pc, 1, 24)
    // would read.
    expect(pc.vga.memory[23 * 160 + 1] == 0x08, "help marquee in dark grey on row 24");
  });
  tour.Key("x");
  tour.Wait(3000);
  tour.Key("Ctrl+P");
  tour.Wait(3000);
  tour.At([&](platform::Machine& pc) {
    expect(pc.vga.memory[17 * 160 + 1] == 0x08, "pause marquee on row 18");
    // A third of the full volume: 255 / 3 = 85.
    expect(music::kit.mixer.music_volume() == 85, "a third of the volume during the pause");
  });
  tour.Key("x");
  tour.Wait(3000);
  tour.At(
      [&](platform::Machine&) { expect(music::kit.mixer.music_volume() == 255, "the volume back after the pause"); });

  // Each section, its first item, back with Enter, back to the menu with Esc.
  for (int section = 1; section <= 6; ++section) {
    // Counts from entry 1, so section 1 needs no key and section 6 needs five. This holds because
    // the menu highlights entry 1 again after each section, which the last probe of every pass
    // checks.
    for (int i = 1; i < section; ++i) tour.Key("Down");
    tour.Key("Enter");
    tour.Wait(4000);
    const std::string id = "S" + std::to_string(section) + " item 1";
    // The id is captured by copy: it belongs to this pass of the loop and is gone when the probe
    // runs. The same goes for the probes below.
    tour.At([&, id](platform::Machine& pc) {
      expect(pc.vga.rows == 28, id + ": section menu in 28 rows");
      expect(Screen(pc).find(id) != std::string::npos, id + ": title listed");
      expect(Screen(pc).find("about " + id) != std::string::npos, id + ": description shown");
    });
    tour.Key("Enter");
    tour.Wait(2000);
    tour.At([&, id](platform::Machine& pc) {
      expect(Screen(pc).find("line 2 of " + id) != std::string::npos, id + ": article shown");
      expect(Screen(pc).find("never shown") == std::string::npos, id + ": first line dropped");
      expect(Screen(pc).find("by " + id) != std::string::npos, id + ": author shown");
    });
    tour.Key("Enter");
    tour.Wait(5000);
    tour.At([&, id](platform::Machine& pc) {
      expect(Screen(pc).find(id) != std::string::npos, id + ": back in the section");
    });
    tour.Key("Esc");
    tour.Wait(4000);
    tour.At([&, id](platform::Machine& pc) {
      expect(pc.vga.rows == 25 && AttrAt(pc, 7, 9) == 0x0F, id + ": main menu again, entry 1 highlighted");
    });
  }
  // Esc in the main menu leaves the magazine and starts the fade.
  tour.Key("Esc");
  // The exit fade: 256 steps of 15 ms from 255 down to 0.
  std::vector<std::pair<TimeNs, int>> fade;
  // The fade takes 256 * 15 ms = 3.84 s, so 12 s leaves the program time to end by itself before
  // the script does.
  tour.Wait(12000);

  // Moments of the intro, seen at every retrace.
  TimeNs timer_started = -1, first_flash = -1, menu_rate = -1;
  // Called at every retrace. Each moment is -1 until its condition first holds and is then left
  // alone, so it can be late by up to one frame, which the tolerance of 0.03 s below has to cover.
  const int code = tour.Run(nullptr, [&](platform::Machine& pc) {
    const TimeNs now = pc.clock.Now();
    if (timer_started < 0 && music::timer.TimerInstalled) timer_started = now;
    // 63 is the brightest value of the VGA's six-bit colours; colour 0 is the background, so the
    // whole screen lights up.
    if (timer_started >= 0 && first_flash < 0 && pc.vga.frame_colours[0].r == 63) first_flash = now;
    if (menu_rate < 0 && music::timer.TimerDivisor == 14914) menu_rate = now;
    // 27 is Esc. An entry is added only when the volume differs from the last one noted, so a
    // steady volume gives a single entry, and the mixer is left out once the kit is no longer
    // initialised.
    if (shell::state.LastKey == 27 && shell::state.MenuChoice == 1 && music::kit.initialised &&
        (fade.empty() || fade.back().second != music::kit.mixer.music_volume()))
      fade.push_back({now, music::kit.mixer.music_volume()});
  });

  EXPECT_EQ(code, 0);
  for (const std::string& f : failures) ADD_FAILURE() << f;
  // The setup's answers as saved. The length 8 is needed because the second byte is zero and would
  // end a plain C string. The rate is stored low byte first: 44 AC is 0xAC44 = 44100.
  EXPECT_EQ(platform::ReadWholeFile("SOUND.CFG"), std::string("\x04\x00\x20\x02\x05\x01\x44\xAC", 8));
  // The differences below mean nothing if the timer was never seen running, so the test stops here
  // in that case.
  ASSERT_GE(timer_started, 0);
  // The first wait ends 3 s after the timer started, then 1200 ms pass before the flash.
  EXPECT_NEAR(static_cast<double>(first_flash - timer_started) / kNsPerSecond, 4.2, 0.03);
  // The second wait ends 11 s after the timer started, then 700 ms before the 80 Hz switch.
  EXPECT_NEAR(static_cast<double>(menu_rate - timer_started) / kNsPerSecond, 11.7, 0.03);
  EXPECT_EQ(music::timer.TimerInstalled, 0);
  ASSERT_GE(fade.size(), 2u);
  EXPECT_EQ(fade.back().second, 0);
  // Entries still at 255 belong to the time before the fade. It is measured from the first lower
  // volume, 254, down to 0: 254 steps of 15 ms, or 3.81 s.
  const auto start = std::find_if(fade.begin(), fade.end(), [](const auto& f) { return f.second < 255; });
  ASSERT_NE(start, fade.end());
  EXPECT_NEAR(static_cast<double>(fade.back().first - start->first) / kNsPerSecond, 254 * 0.015, 0.03);
}

TEST_F(MagazineTour, SecondRunSkipsTheSetup) {
  WriteFiles();
  dir_.Write("SOUND.CFG", std::string(8, '\0'));
  Tour tour;
  tour.Wait(15000);
  bool setup_seen = false;
  // No key is pressed before this moment, so a setup that had opened would still be waiting on its
  // first page.
  tour.At([&](platform::Machine& pc) { setup_seen = Screen(pc).find("page 1") != std::string::npos; });
  tour.Key("Esc");
  tour.Wait(10000);
  EXPECT_EQ(tour.Run(), 0);
  EXPECT_FALSE(setup_seen);
}

// The key "s" in the main menu: the music is heard to stop within 50 ms, counting the card's
// lead over the play position and one period of SDL's audio device on top of it.
TEST_F(MagazineTour, KeySSilencesTheMusicWithin50Ms) {
  WriteFiles();
  dir_.Write("SOUND.CFG", std::string("\x04\x00\x20\x02\x05\x01\x44\xAC", 8));  // 16-bit stereo, 44100 Hz
  Tour tour;
  frontends::audio::CaptureSink* capture = nullptr;
  // Planned before any wait, so it runs at time 0 and the capturing sink is in place before the
  // music starts. The machine owns the sink; the raw pointer is good only while the run lasts.
  tour.At([&](platform::Machine& pc) {
    auto sink = std::make_unique<frontends::audio::CaptureSink>();
    capture = sink.get();
    pc.sound_output.SetSink(std::move(sink));
  });
  // Has to match the wait below, as the frame numbers are worked out from it.
  constexpr TimeNs kPressed = 16 * kNsPerSecond;
  tour.Wait(16000);
  tour.Key("s");
  tour.Wait(1000);
  std::vector<uint8_t> played;
  TimeNs started = 0;
  // Runs at 17.15 s, 1150 ms after the press, and copies the bytes because the sink goes away with
  // the machine.
  tour.At([&](platform::Machine& pc) {
    played = capture->bytes;
    started = pc.sound_output.started_at();
  });
  tour.Key("Esc");
  tour.Wait(12000);
  ASSERT_EQ(tour.Run(), 0);

  constexpr int kRate = 44100;
  // The frame played at a moment of the model's clock, counted from the start of the output.
  // Multiplying before dividing keeps the fraction of a second: 50 ms after the start is frame
  // 2205.
  const auto frame_at = [&](TimeNs t) { return static_cast<size_t>((t - started) * kRate / kNsPerSecond); };
  // A frame is four bytes, two 16-bit samples, and silence is all zeros.
  const auto loud = [&](size_t frame) {
    return std::any_of(played.begin() + frame * 4, played.begin() + frame * 4 + 4, [](uint8_t b) { return b != 0; });
  };
  // The recording must reach at least 500 ms past the press, otherwise its mere end could pass for
  // silence.
  ASSERT_GT(played.size() / 4, frame_at(kPressed + 500 * kNsPerMs));
  size_t last_loud = 0;
  for (size_t f = 0; f < played.size() / 4; ++f)
    if (loud(f)) last_loud = f;
  const size_t pressed = frame_at(kPressed);
  // Also makes sure that last_loud is at least pressed - 1, so the unsigned subtraction below
  // cannot go under zero.
  ASSERT_TRUE(loud(pressed - 1)) << "the music was playing when s was pressed";
  // A last loud frame 1763 after the press gives 1764 * 1000 / 44100 = 40 ms.
  const double heard_ms = static_cast<double>(last_loud + 1 - pressed) * 1000 / kRate;
  const double device_ms = frontends::audio::SdlDevicePeriodFrames(kRate) * 1000.0 / kRate;
  EXPECT_LE(heard_ms + device_ms, 50.0) << heard_ms << " ms in the model, " << device_ms << " ms in the device";
}

// A module of `count` instruments of 65535 bytes each: more than the Gravis card's 1 MiB.
std::string ModuleOfBigSamples(int count) {
  std::string chunks = fx::Chunk("SONG", fx::SongData(fx::Song{}));
  // Sixteen samples come to 1048560 bytes, just under the 1048576 of 1 MiB, so the test's 17, at
  // 1114095, is the smallest count that passes it.
  for (int i = 0; i < count; ++i) chunks += fx::Chunk("INST", fx::Sampled(65535));
  return fx::Form(chunks);
}

struct FailureCase {
  const char* name;
  std::string module;  // "" = no module file
  std::string config;  // SOUND.CFG
  bool starve_heap;    // every allocation fails
  const char* message;
};

TEST_F(MagazineTour, StartupFailuresShowTheirMessageOnRow1) {
  const std::string silent(8, '\0');
  const std::string gravis("\x05\x00\x40\x02\x05\x01\x44\xAC", 8);
  const FailureCase cases[] = {
      {"out of memory", ModuleBytes(), silent, true, "Not enough system memory."},
      {"out of card memory", ModuleOfBigSamples(17), gravis, false, "Not enough card memory."},
      {"missing module", "", silent, false, "File not found."},
      {"not a DSMF form", fx::Form("", -1, "WAVE"), silent, false, "Invalid file format."},
      {"damaged", "RIFF", silent, false, "File damaged."},
  };
  for (const FailureCase& c : cases) {
    WriteFiles(true, false);
    // The directory is shared by all the cases, so the module of the case before must go, or the
    // case without one would find it.
    std::remove("MOLVANE2.DSM");
    if (!c.module.empty()) dir_.Write("MOLVANE2.DSM", c.module);
    dir_.Write("SOUND.CFG", c.config);
    HeadlessRun run({Waiting(10000)});
    if (c.starve_heap) run.machine().At(0, [] { music::heap.fail_after = 0; });
    std::string report;
    // A start that fails still ends with code 0; the message on the screen is what tells the cases
    // apart.
    EXPECT_EQ(run.Run(&report), 0) << c.name;
    const std::string screen = Screen(run.machine());
    const std::string first_row = screen.substr(0, screen.find('\n'));
    const size_t at = first_row.find(c.message);
    ASSERT_NE(at, std::string::npos) << c.name << ": " << first_row;
    // Counted from 0, with the halving rounded down: "File not found." has 15 characters and
    // starts at 40 - 7 - 1 = 32, leaving 32 blanks before it and 33 after.
    EXPECT_EQ(static_cast<int>(at), 40 - static_cast<int>(std::string(c.message).size()) / 2 - 1) << c.name;
    // The BIOS keeps the cursor as a column byte followed by a row byte, the row counted from 0.
    EXPECT_EQ(run.machine().bios_data[platform::bios::kBdaCursorPositions + 1], 7) << c.name;  // row 8
    EXPECT_FALSE(run.machine().vga.CursorEnabled()) << c.name;
    EXPECT_EQ(music::timer.TimerInstalled, 0) << c.name;
    EXPECT_FALSE(music::kit.initialised) << c.name;
  }
}

TEST_F(MagazineTour, AnIssueFileThatCannotBeUsedEndsTheStartOnRow1) {
  for (const char* bytes : {"MVIS?", "not one at all"}) {
    WriteFiles();
    dir_.Write("SOUND.CFG", std::string(8, '\0'));
    dir_.Write("molvane2.iss", bytes);
    HeadlessRun run({Waiting(10000)});
    std::string report;
    EXPECT_EQ(run.Run(&report), 0) << bytes;
    const std::string screen = Screen(run.machine());
    // The whole row is compared, 30 + 19 + 31 = 80 columns, so nothing else may stand beside the
    // message.
    EXPECT_EQ(screen.substr(0, screen.find('\n')), std::string(30, ' ') + "Issue file damaged." + std::string(31, ' '))
        << bytes;
    EXPECT_EQ(music::timer.TimerInstalled, 0) << bytes << ": nothing started";
  }
}

TEST_F(MagazineTour, KitInitFailure) {
  struct Refusing : platform::pc::SoundSink {
    bool Open(const platform::SoundFormat&, platform::pc::SoundRing&) override { return false; }
    void Close() override {}
  };
  const struct {
    const char* name;
    // The last two bytes are the rate, low byte first: 44 AC is 44100 and 80 BB is 48000.
    std::string config;
    bool refusing_sink;
  } cases[] = {
      // A Sound Blaster 16 the host cannot open: the sink refuses every format.
      {"device that cannot open", std::string("\x04\x00\x20\x02\x05\x01\x44\xAC", 8), true},
      // Hand-made files with rates the card could not play.
      {"Sound Blaster at 44100 Hz", std::string("\x01\x00\x20\x02\x05\x01\x44\xAC", 8), false},
      {"Sound Blaster 16 at 48000 Hz", std::string("\x04\x00\x20\x02\x05\x01\x80\xBB", 8), false},
  };
  for (const auto& c : cases) {
    WriteFiles();
    dir_.Write("SOUND.CFG", c.config);
    HeadlessRun run({Waiting(10000)});
    // Set before the run starts. The other two cases keep the run's own sink, so their failure has
    // to come from the rate in the file.
    if (c.refusing_sink) run.machine().sound_output.SetSink(std::make_unique<Refusing>());
    std::string report;
    EXPECT_EQ(run.Run(&report), 0) << c.name;
    EXPECT_NE(Screen(run.machine()).find("Error Initializing the Sound System."), std::string::npos) << c.name;
    EXPECT_EQ(music::timer.TimerInstalled, 0) << c.name;
  }
}

TEST_F(MagazineTour, MissingMagazineFileIsRuntimeError2) {
  WriteFiles(false, true);
  dir_.Write("SOUND.CFG", std::string(8, '\0'));
  // Enter in the main menu opens the introduction section, which reads the file.
  ScriptStep enter;
  enter.kind = ScriptStep::Kind::kKey;
  enter.key = *platform::KeyForName("Enter");
  HeadlessRun run({Waiting(16000), enter, Waiting(5000)});
  std::string report;
  EXPECT_EQ(run.Run(&report), 2);
  EXPECT_EQ(report.rfind("Runtime error 2", 0), 0u) << report;
  EXPECT_EQ(music::timer.TimerInstalled, 0);
  EXPECT_FALSE(music::kit.initialised);
  // The program took over the timer interrupt for the music, and even a runtime error has to give
  // the vector back to the BIOS handler.
  EXPECT_EQ(run.machine().vectors[platform::kTimerVector], &platform::bios::TimerInterrupt);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(HeadlessRecording, SameScriptSameFilesGiveTheSameBytes) {
  fx::ScratchDirectory dir;
  dir.Write("Molvane2.Dat", MagazineText());
  dir.Write("Molvane2.DSM", ModuleBytes());
  dir.Write("tour.txt",
            "wait 4000\nkey Down\nwait 100\nkey Down\nwait 100\nkey Down\nwait 100\nkey Down\nwait 100\n"
            "key Enter\nwait 2500\nkey Enter\nwait 2500\nkey Enter\nwait 2500\nkey Enter\nwait 2500\nkey Enter\n"
            "wait 16000\nshot menu.png\nkey Esc\nwait 12000\n");
  std::string shots[2], sounds[2];
  for (int i = 0; i < 2; ++i) {
    // The first run saves SOUND.CFG. Left there, it would make the second run skip the setup, and
    // the script's keys would land on other screens.
    std::remove("SOUND.CFG");
    HeadlessOptions options;
    options.script = "tour.txt";
    options.final_shot = "final.png";
    ReaderOptions reader;  // the issue in the current directory
    reader.wav = "tour.wav";
    ASSERT_EQ(RunHeadless(options, reader), 0);
    // Both runs write to the same names, so the bytes are read before the next one overwrites
    // them.
    shots[i] = platform::ReadWholeFile("menu.png") + platform::ReadWholeFile("final.png");
    sounds[i] = platform::ReadWholeFile("tour.wav");
  }
  // 320044 bytes. Without this floor two empty recordings would count as equal.
  EXPECT_GT(sounds[0].size(), 44u + 8000u * 4u * 10u);  // over ten seconds of 16-bit stereo at 8000 Hz
  // Compared inside EXPECT_TRUE, so a failure does not print the binary contents.
  EXPECT_TRUE(shots[0] == shots[1]);
  EXPECT_TRUE(sounds[0] == sounds[1]);
}

// Channel 0 of a recorded WAV file (the 44-byte header the recorder writes), as signed values.
struct Recording {
  uint32_t rate = 0;
  std::vector<int> left;
};
Recording ReadWav(const std::string& bytes) {
  Recording r;
  // Too short for a header: the rate stays 0, which the caller has to check.
  if (bytes.size() < 44) return r;
  // Low byte first. The casts keep bytes from 0x80 up from being sign-extended where char is
  // signed.
  const auto u16 = [&](size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
  };
  r.rate = u16(24) | static_cast<uint32_t>(u16(26)) << 16;
  const int channels = u16(22), bits = u16(34);
  const size_t frame = static_cast<size_t>(channels * bits / 8);
  // Takes the first sample of each frame and drops an incomplete frame at the end. Eight-bit WAV
  // samples are unsigned with silence at 128, sixteen-bit ones signed, so both come out centred on
  // 0.
  for (size_t at = 44; at + frame <= bytes.size(); at += frame)
    r.left.push_back(bits == 8 ? static_cast<uint8_t>(bytes[at]) - 128 : static_cast<int16_t>(u16(at)));
  return r;
}

TEST(HeadlessRecording, BellInAnArticleIsHeardAt2000HzFor75Ms) {
  const struct {
    const char* name;
    std::string config;
  } cards[] = {
      {"no card", std::string(8, '\0')},
      {"Sound Blaster 16", std::string("\x04\x00\x20\x02\x05\x01\x44\xAC", 8)},
  };
  for (const auto& card : cards) {
    // The same run with and without a BEL on the second line shown of the first article, the
    // music switched off first, so that nothing clips the speaker.
    Recording runs[2];
    for (int bell = 0; bell < 2; ++bell) {
      // A fresh directory for each run, so the two differ in the one inserted character alone.
      fx::ScratchDirectory dir;
      std::string text = MagazineText();
      if (bell) text.insert(text.find("line 3 of S1 item 1"), "\a");
      dir.Write("Molvane2.Dat", text);
      dir.Write("Molvane2.DSM", ModuleBytes());
      dir.Write("SOUND.CFG", card.config);
      dir.Write("bell.txt",
                "wait 15000\nkey s\nwait 500\nkey Enter\nwait 5000\nkey Enter\nwait 4000\nkey Esc\nwait 12000\n");
      HeadlessOptions options;
      options.script = "bell.txt";
      ReaderOptions reader;  // the issue in the current directory
      reader.wav = "bell.wav";
      EXPECT_EQ(RunHeadless(options, reader), 0) << card.name;
      runs[bell] = ReadWav(platform::ReadWholeFile("bell.wav"));
    }
    const Recording& heard = runs[1];
    ASSERT_GT(heard.rate, 0u) << card.name;
    std::vector<int> difference(heard.left.size());
    // Whatever sounds the same in both runs cancels out and the bell remains. Frames past the end
    // of the run without it are compared with silence.
    for (size_t f = 0; f < difference.size(); ++f)
      difference[f] = heard.left[f] - (f < runs[0].left.size() ? runs[0].left[f] : 0);
    size_t first = 0, last = 0;
    int sign_changes = 0;
    // Frames without a difference are skipped, so a change of sign is counted between neighbouring
    // non-zero ones. A first of 0 stands for none found yet, which works because the bell comes
    // long after frame 0.
    for (size_t f = 0, previous = 0; f < difference.size(); ++f) {
      if (difference[f] == 0) continue;
      if (first == 0) first = f;
      else if ((difference[f] > 0) != (difference[previous] > 0)) ++sign_changes;
      previous = last = f;
    }
    // The article opens at 20.5 s; Esc comes at 24.5 s.
    EXPECT_GT(first, heard.rate * 41 / 2) << card.name;
    EXPECT_LT(first, heard.rate * 49 / 2) << card.name;
    // At 44100 Hz this is 3307.5 frames, hence the tolerance of one.
    EXPECT_NEAR(static_cast<double>(last + 1 - first), heard.rate * 0.075, 1) << card.name;
    // 2000 Hz for 75 ms is 150 periods, and each changes sign twice.
    EXPECT_NEAR(sign_changes, 300, 1) << card.name;
  }
}

// Enter leads from an article back to its section, while Esc ends the whole magazine from there,
// with the farewell as its last screen.
TEST(HeadlessRecording, EscInTheViewerEndsTheMagazine) {
  fx::ScratchDirectory dir;
  dir.Write("Molvane2.Dat", MagazineText());
  dir.Write("Molvane2.DSM", ModuleBytes());
  dir.Write("SOUND.CFG", std::string(8, '\0'));
  dir.Write("esc.txt", "wait 15000\nkey Enter\nwait 5000\nkey Enter\nwait 4000\nkey Esc\nwait 12000\n");
  HeadlessOptions options;
  options.script = "esc.txt";
  options.final_text = "final.txt";
  EXPECT_EQ(RunHeadless(options, ReaderOptions{}), 0);  // the script still had time left: the magazine ended itself
  EXPECT_NE(platform::ReadWholeFile("final.txt").find("thanks for reading"), std::string::npos);
}

// A Sound Blaster 16 at 8000 Hz, as SOUND.CFG holds it.
std::string SoundBlaster16Config() { return std::string("\x04\x00\x20\x02\x05\x01\x40\x1f", 8); }

TEST(HeadlessOutputs, EveryOutputThatCannotBeWrittenIsReportedWithItsPathAndExitCode2) {
  fx::ScratchDirectory dir;
  dir.Write("Molvane2.Dat", MagazineText());
  dir.Write("Molvane2.DSM", ModuleBytes());
  // A plain file, so that a path such as plain/x.wav has no directory to go into.
  dir.Write("plain", "x");
  std::filesystem::create_directory("folder");
  // Says which option receives the path. For kStep none does, as the path already stands in the
  // script's own shot or text line.
  enum class Output { kWav, kFinalText, kFinalShot, kScript, kStep };
  struct Case {
    const char* what;
    std::string config;  // SOUND.CFG
    std::string script;
    Output output;
    std::string path;  // given as that output, and named on stderr
  };
  const std::string none(8, '\0');
  const std::string sb16 = SoundBlaster16Config();
  const Case cases[] = {
      {"WAV file named like a directory", sb16, "wait 3000\n", Output::kWav, "folder"},
      {"WAV file under a file", sb16, "wait 3000\n", Output::kWav, "plain/x.wav"},
      {"WAV file on a full disk", sb16, "wait 3000\n", Output::kWav, "/dev/full"},
      {"silent WAV file on a full disk", none, "wait 3000\n", Output::kWav, "/dev/full"},
      {"screenshot named like a directory", none, "wait 100\nshot folder\nwait 100\n", Output::kStep, "folder"},
      {"text dump on a full disk", none, "wait 100\ntext /dev/full\nwait 100\n", Output::kStep, "/dev/full"},
      {"last screen under a file", none, "wait 100\n", Output::kFinalText, "plain/last.txt"},
      {"last screenshot under a file", none, "wait 100\n", Output::kFinalShot, "plain/last.png"},
      {"a script that is a directory", none, "", Output::kScript, "folder"},
  };
  for (const Case& c : cases) {
    dir.Write("SOUND.CFG", c.config);
    dir.Write("script.txt", c.script);
    HeadlessOptions options;
    ReaderOptions reader;  // the issue in the current directory
    options.script = c.output == Output::kScript ? c.path : "script.txt";
    if (c.output == Output::kWav) reader.wav = c.path;
    if (c.output == Output::kFinalText) options.final_text = c.path;
    if (c.output == Output::kFinalShot) options.final_shot = c.path;
    // Has to be paired with GetCapturedStderr before the next pass, as only one capture can be
    // active at a time.
    testing::internal::CaptureStderr();
    const int code = RunHeadless(options, reader);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The script ends before the magazine does, yet the code is 2 and not kScriptEndedExitCode: a
    // lost output counts for more.
    EXPECT_EQ(code, 2) << c.what << "\n" << errors;
    EXPECT_NE(errors.find(c.path), std::string::npos) << c.what << "\n" << errors;
  }
}

TEST(HeadlessOutputs, CardNoneGivesASilentWavFileAsLongAsTheRun) {
  fx::ScratchDirectory dir;
  dir.Write("Molvane2.Dat", MagazineText());
  dir.Write("Molvane2.DSM", ModuleBytes());
  dir.Write("SOUND.CFG", std::string(8, '\0'));
  dir.Write("script.txt", "wait 3000\n");
  HeadlessOptions options;
  options.script = "script.txt";
  ReaderOptions reader;
  reader.wav = "none.wav";
  ASSERT_EQ(RunHeadless(options, reader), kScriptEndedExitCode);
  const std::string wav = platform::ReadWholeFile("none.wav");
  ASSERT_GE(wav.size(), 44u + 3 * 44100 * 4) << "three seconds of 16-bit stereo at 44100 Hz";
  auto u32 = [&](size_t at) {
    // The top byte is widened to uint32_t first, since a shift by 24 in int could reach the sign
    // bit.
    return static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8 |
           static_cast<uint8_t>(wav[at + 2]) << 16 | uint32_t{static_cast<uint8_t>(wav[at + 3])} << 24;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(40), wav.size() - 44) << "the data size";
  EXPECT_EQ(u32(24), 44100u);
  // The search starts behind the 44-byte header, and npos means every sample byte is zero.
  EXPECT_EQ(wav.find_first_not_of('\0', 44), std::string::npos) << "silence";
}

TEST(HeadlessOutputs, AWavFileThatWouldPass4GiBIsRefusedBeforeTheRun) {
  fx::ScratchDirectory dir;
  dir.Write("Molvane2.Dat", MagazineText());
  dir.Write("Molvane2.DSM", ModuleBytes());
  dir.Write("SOUND.CFG", std::string("\x04\x00\x20\x02\x05\x01\x44\xac", 8));  // 44100 Hz
  dir.Write("script.txt", "wait 30000000\n");                                  // 8 h 20 min: 5.3 GB of 16-bit stereo
  HeadlessOptions options;
  options.script = "script.txt";
  ReaderOptions reader;
  reader.wav = "long.wav";
  testing::internal::CaptureStderr();
  // WAV sizes are 32-bit fields. At 176400 bytes a second they run out after about 6 h 45 min, so
  // the length of the script is enough to refuse the recording.
  EXPECT_EQ(RunHeadless(options, reader), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("do not fit a WAV file"), std::string::npos);
  // Refused before the file is created, so no empty or partial recording is left.
  EXPECT_FALSE(std::filesystem::exists("long.wav"));
}

}  // namespace
}  // namespace app
