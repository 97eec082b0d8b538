/*
 * Runs the window frontend against an emulated PC on SDL's dummy video driver and checks both
 * directions: what the PC's video memory and registers put in the window, and what SDL events do
 * to the PC. Picture tests change the machine, let a frame be presented and compare the pixels
 * read back with RenderScreen or with known colours. Input tests push events into SDL's queue and
 * look at the keyboard buffer, the exit code or the title. Most tests use simulated time, which
 * IdleFor moves on; those built on RealClockWindow really wait. A window must be opened before it
 * can present or be read.
 */
#include "frontends/window/window_frontend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <thread>

#include "frontends/vga_renderer.h"
#include "platform/bios/bios.h"
#include "platform/runtime/console.h"
#include "platform/testing/test_machine.h"

namespace frontends::window {
namespace {

using Rgb8 = std::array<uint8_t, 3>;

// Rows follow each other without padding, three bytes a pixel; x and y must lie inside the image,
// as nothing checks them.
Rgb8 Pixel(const Image& image, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

// SDL's dummy video driver: a window with a software renderer, no display needed.
class WindowFrontendTest : public ::testing::Test {
 protected:
  // Has to happen before a window starts SDL video. It also overwrites the driver name that the
  // test without a display leaves in the environment.
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  void PutText(int column, int row, const char* text, uint8_t attr) { PutText(t.pc, column, row, text, attr); }
  // Columns and rows count from 1, and a row is 80 cells of two bytes, character then attribute.
  // Column 10 of row 2 is at byte 160 + 18 = 178. Rows past 25 are allowed and land in memory
  // below the first screen; text too long for its row runs on into the next.
  static void PutText(platform::Machine& pc, int column, int row, const char* text, uint8_t attr) {
    uint8_t* cell = pc.vga.memory.data() + (row - 1) * 160 + (column - 1) * 2;
    for (; *text; ++text, cell += 2) {
      cell[0] = static_cast<uint8_t>(*text);
      cell[1] = attr;
    }
  }
  // Bit 5 of the cursor start register turns the VGA cursor off. Tests that count frames or
  // compare colours need this, since a blinking cursor would change the picture by itself.
  void HideCursor() { t.pc.vga.crtc[platform::kCrtcCursorStart] |= 0x20; }
  // Everything the picture depends on, away from the defaults: text, a blinking word, the
  // cursor, a changed colour, and the display start between two rows.
  static void DrawTestScreen(platform::Machine& pc) {
    PutText(pc, 1, 1, "Molvane", 0x1F);
    // Attribute bit 7 makes the word blink; the low bits 0x0E are its colour.
    PutText(pc, 10, 2, "\xC9\xCD\xCD\xBB blink", 0x8E);
    PutText(pc, 1, 26, "row 26 half in view", 0x4F);
    // The DAC entry is found through the attribute palette, as the adapter does it, so the changed
    // colour is the one behind attribute colour 4, the background of the row 26 text.
    pc.vga.dac[pc.vga.attribute_palette[4]] = {10, 20, 30};
    pc.vga.crtc[platform::kCrtcPresetRowScan] = 6;
    pc.vga.crtc[platform::kCrtcCursorLocationLow] = 3;
  }
  // SDL copies the event into its queue, so the local one may go out of scope. Nothing reaches the
  // PC until the window takes events from that queue.
  void PushKey(SDL_Keycode key, uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void PushWheel(int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = direction;
    SDL_PushEvent(&e);
  }
  void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Text longer than the event's fixed buffer is cut, and the result is still terminated.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
  }
  // The one window open (SDL numbers them from 1 once video has started).
  static SDL_Window* OnlyWindow() {
    for (uint32_t id = 1; id < 64; ++id)
      if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    return nullptr;
  }
  // Pops until the buffer is empty, so each case starts with nothing left from the one before. The
  // low byte is the character and the high byte the scan code: 0x3B00 gives "0/59 ".
  std::string TakeKeys() {
    std::string keys;
    while (const auto word = t.pc.keyboard.Pop())
      keys += std::to_string(*word & 0xFF) + "/" + std::to_string(*word >> 8) + " ";
    return keys;
  }

  platform::TestMachine t;
};

TEST_F(WindowFrontendTest, PresentedFrameIsTheRenderedScreenAtEachWholeScale) {
  for (const int scale : {1, 2}) {
    platform::TestMachine machine;
    DrawTestScreen(machine.pc);
    machine.pc.IdleFor(30 * platform::kNsPerMs);
    WindowFrontend window(machine.pc, WindowOptions{.scale = scale});
    std::string error;
    ASSERT_TRUE(window.Open(&error)) << error;
    // The dummy display (1024x768) holds the picture only once: a larger scale is the
    // window made larger by hand, as a reader drags it.
    SDL_SetWindowSize(OnlyWindow(), kScreenWidth * scale, kScreenHeight * scale);
    // A failed ASSERT in here leaves the lambda, not the whole test.
    const auto expect_rendered_screen = [&](const char* when) {
      window.Present();
      Image shown;
      ASSERT_TRUE(window.ReadPixels(shown));
      const Image expected = RenderScreen(machine.pc);
      ASSERT_EQ(shown.width, kScreenWidth * scale) << scale << "x";
      ASSERT_EQ(shown.height, kScreenHeight * scale) << scale << "x";
      // Mismatches are counted and reported once, rather than once for each pixel. Dividing by the
      // scale maps every window pixel to its dot: at 2x, pixels 0 and 1 both belong to dot 0.
      int wrong = 0;
      for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) wrong += Pixel(shown, x, y) != Pixel(expected, x / scale, y / scale);
      EXPECT_EQ(wrong, 0) << scale << "x, " << when << ": pixels unlike the rendered screen";
    };
    expect_rendered_screen("first frame");
    // Only a few cells change, on rows apart, and the one half in view at the bottom: the
    // frame draws just those, over the last.
    PutText(machine.pc, 40, 3, "meter", 0x2A);
    PutText(machine.pc, 70, 20, "\xDB\xDB", 0x0C);
    PutText(machine.pc, 5, 26, "half", 0x1E);
    // Read before the second check, which must add exactly one frame for all the changed cells
    // together.
    const uint64_t drawn = window.frames_presented();
    expect_rendered_screen("cells changed");
    EXPECT_EQ(window.frames_presented(), drawn + 1) << scale << "x";
  }
}

TEST_F(WindowFrontendTest, WithoutADisplayOpenSaysWhyAndDrawsNothing) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  WindowFrontend window(t.pc, WindowOptions{.scale = 1});
  std::string error;
  EXPECT_FALSE(window.Open(&error));
  // rfind from position 0 tests that the message starts with this text; what follows is left open
  // because it depends on SDL.
  EXPECT_EQ(error.rfind("cannot start SDL video: ", 0), 0u) << error;
  // Several retraces pass, and a window that failed to open must ignore them all.
  t.pc.IdleFor(50 * platform::kNsPerMs);
  EXPECT_EQ(window.frames_presented(), 0u);
  Image shown;
  EXPECT_FALSE(window.ReadPixels(shown));
}

TEST_F(WindowFrontendTest, ShowsTheDisplayStartAndThePresetRowScanWrittenInsideTheRetrace) {
  // Thirty rows, each of its own letter, so the scrolled view is still filled at the bottom and a
  // shift by a row would show.
  for (int row = 1; row <= 30; ++row) PutText(1, row, std::string(80, static_cast<char>('A' + row)).c_str(), 0x07);
  HideCursor();
  WindowFrontend window(t.pc, WindowOptions{.scale = 1});
  ASSERT_TRUE(window.Open(nullptr));
  // Scan line 20 the way a smooth scroll sets it: the start address (row 2) before the
  // retrace, the preset row scan (4) inside it.
  platform::RunProgram([] {
    using namespace platform;
    // A 16-bit write puts the register number in the low byte and its value in the high byte; here
    // the value is 0, the high half of the start address.
    PortOut16(platform::kCrtcIndexPort, platform::kCrtcStartAddressHigh);
    PortOut16(platform::kCrtcIndexPort, 80 << 8 | platform::kCrtcStartAddressLow);
    // The preset row scan must be written within the retrace, so the program first waits for one
    // to begin.
    while (!(PortIn8(platform::kInputStatus1Port) & platform::kStatusVerticalRetrace)) {
    }
    PortOut16(platform::kCrtcIndexPort, 4 << 8 | platform::kCrtcPresetRowScan);
    // Waiting for the retrace to end, and a little longer, leaves time for the frame that uses the
    // new values.
    while (PortIn8(platform::kInputStatus1Port) & platform::kStatusVerticalRetrace) {
    }
    Delay(5);
  });
  ASSERT_EQ(t.pc.vga.StartAddress(), 80);
  ASSERT_EQ(t.pc.vga.PresetRowScan(), 4);
  Image shown;
  // Present is not called here: the picture read must be one the window drew by itself while the
  // program ran.
  ASSERT_TRUE(window.ReadPixels(shown));
  EXPECT_TRUE(shown.rgb == RenderScreen(t.pc).rgb) << "the frame after the retrace shows scan line 20";
}

TEST_F(WindowFrontendTest, FourByThreeStretchesTheScanLines) {
  // Rows 1-12 (scan lines 0-191) light grey, the rest blue: at 720x540 the edge moves to
  // line 192 * 540 / 400 = 259.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) PutText(column, row, " ", row <= 12 ? 0x70 : 0x10);
  HideCursor();
  WindowFrontend window(t.pc, WindowOptions{.scale = 1, .four_by_three = true});
  std::string error;
  ASSERT_TRUE(window.Open(&error)) << error;
  window.Present();
  Image shown;
  ASSERT_TRUE(window.ReadPixels(shown));
  ASSERT_EQ(shown.width, 720);
  ASSERT_EQ(shown.height, 540);
  const Rgb8 grey{170, 170, 170}, blue{0, 0, 170};
  // The lines checked, 256 and 262, stay 3 away from the edge at 259, where scaling may blend the
  // two colours. Spaces show nothing but background, so the colours are exact elsewhere.
  for (const int x : {0, 360, 719}) {
    EXPECT_EQ(Pixel(shown, x, 0), grey) << x;
    EXPECT_EQ(Pixel(shown, x, 256), grey) << x;
    EXPECT_EQ(Pixel(shown, x, 262), blue) << x;
    EXPECT_EQ(Pixel(shown, x, 539), blue) << x;
  }
}

TEST_F(WindowFrontendTest, PresentsOnlyWhenThePictureChanges) {
  HideCursor();
  WindowFrontend window(t.pc, WindowOptions{.scale = 1});
  ASSERT_TRUE(window.Open(nullptr));
  // The counts are running totals and the steps build on each other: the DAC step relies on colour
  // 7 being on screen.
  const struct {
    const char* name;
    std::function<void()> change;
    uint64_t presented;
  } steps[] = {
      {"the first frame", [] {}, 1},
      {"nothing changed", [] {}, 1},
      {"a character", [&] { PutText(5, 5, "A", 0x07); }, 2},
      {"a cell out of view", [&] { PutText(5, 60, "A", 0x07); }, 2},
      {"a DAC register in use",
       [&] {
         t.pc.vga.dac[7] = {1, 2, 3};
       },
       3},
      {"a blinking word on red appears", [&] { PutText(5, 6, "B", 0xC7); }, 4},
  };
  for (const auto& step : steps) {
    step.change();
    // 45 ms covers at least two retraces at the VGA's 70 Hz, so an unneeded second frame would be
    // counted as well.
    t.pc.IdleFor(3 * 15 * platform::kNsPerMs);
    EXPECT_EQ(window.frames_presented(), step.presented) << step.name;
  }
  // The blinking word changes every 16 frames, and so often is a frame presented.
  const uint64_t first_frame = t.pc.frame();
  const uint64_t presented = window.frames_presented();
  t.pc.IdleFor(100 * 15 * platform::kNsPerMs);
  // Dividing both frame numbers by 16 before subtracting counts the blink changes crossed,
  // wherever the stretch begins: frames 15 to 120 cross 7 of them. The next check makes sure the
  // two sides are not merely both zero.
  EXPECT_EQ(window.frames_presented() - presented, t.pc.frame() / 16 - first_frame / 16);
  EXPECT_GE(window.frames_presented() - presented, 5u);
}

TEST_F(WindowFrontendTest, KeysGoIntoTheKeyboardBuffer) {
  WindowFrontend window(t.pc, WindowOptions{.scale = 1});
  ASSERT_TRUE(window.Open(nullptr));
  const struct {
    const char* name;
    std::function<void()> push;
    std::string keys;
  } cases[] = {
      {"F1", [&] { PushKey(SDLK_F1, 0); }, "0/59 "},
      {"a key and its text",
       [&] {
         // A typed letter arrives as two events but must give one word, which comes from the text.
         PushKey(SDLK_h, KMOD_LSHIFT);
         PushText("H");
       },
       "72/35 "},
      {"Alt+A and the text the desktop sends with it",
       [&] {
         // Here the key press already gave the word, so the text that follows must be dropped.
         PushKey(SDLK_a, KMOD_LALT);
         PushText("a");
       },
       "0/30 "},
      {"Ctrl+P", [&] { PushKey(SDLK_p, KMOD_LCTRL); }, "16/25 "},
      {"after F1 the text of a plain key counts",
       [&] {
         // Having taken F1 from its key press must not make the window drop the next key's text.
         PushKey(SDLK_F1, 0);
         PushKey(SDLK_SEMICOLON, 0);
         PushText(";");
       },
       "0/59 59/39 "},
      {"Enter, Esc, Down",
       [&] {
         PushKey(SDLK_RETURN, 0);
         PushKey(SDLK_ESCAPE, 0);
         PushKey(SDLK_DOWN, KMOD_NUM);
       },
       "13/28 27/1 0/80 "},
      {"Alt+Enter is the window's own", [&] { PushKey(SDLK_RETURN, KMOD_LALT); }, ""},
      {"the wheel away: Up a notch", [&] { PushWheel(2); }, "0/72 0/72 "},
      {"the wheel towards: Down", [&] { PushWheel(-1); }, "0/80 "},
      {"a flipped wheel", [&] { PushWheel(1, SDL_MOUSEWHEEL_FLIPPED); }, "0/80 "},
      {"F12 is a screenshot, not a key", [&] { PushKey(SDLK_F12, 0); }, ""},
      {"Tab hurries the waits, and is no key", [&] { PushKey(SDLK_TAB, 0); }, ""},
      {"a held Tab's repeats change nothing",
       [&] {
         // Follows the single Tab press of the case before. If a repeat counted as a press, it
         // could undo the hurry checked at the end.
         SDL_Event e{};
         e.type = SDL_KEYDOWN;
         e.key.keysym.sym = SDLK_TAB;
         e.key.repeat = 1;
         SDL_PushEvent(&e);
       },
       ""},
      {"Shift+Tab is the PC's", [&] { PushKey(SDLK_TAB, KMOD_LSHIFT); }, "0/15 "},
  };
  int shots = 0;
  window.OnScreenshotKey([&] { ++shots; });
  for (const auto& c : cases) {
    c.push();
    // Present takes the waiting events from SDL, so the keys are in the buffer when it returns.
    window.Present();
    EXPECT_EQ(TakeKeys(), c.keys) << c.name;
  }
  EXPECT_EQ(shots, 1);
  EXPECT_TRUE(t.pc.hurry) << "Tab pressed once hurries the waits";
}

TEST_F(WindowFrontendTest, ClosingTheWindowOrCtrlCEndsTheProgramThroughItsExitProcedures) {
  const struct {
    const char* name;
    SDL_Event event;
    int exit_code;
  } cases[] = {
      {"window closed",
       [] {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_CLOSE;
         return e;
       }(),
       kWindowClosedExitCode},
      {"quit",
       [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         return e;
       }(),
       kWindowClosedExitCode},
      {"Ctrl+C",
       [] {
         SDL_Event e{};
         e.type = SDL_KEYDOWN;
         e.key.keysym.sym = SDLK_c;
         e.key.keysym.mod = KMOD_LCTRL;
         return e;
       }(),
       kCtrlCExitCode},
  };
  for (const auto& c : cases) {
    platform::TestMachine machine;
    WindowFrontend window(machine.pc, WindowOptions{.scale = 1});
    ASSERT_TRUE(window.Open(nullptr));
    // Static, so that the lambdas below can reach them without captures. They outlive a case,
    // hence the reset before each run.
    static bool exit_procedure_ran;
    static platform::ExitProcedure previous;
    exit_procedure_ran = false;
    // A copy, because SDL_PushEvent takes a pointer to a non-const event. It is queued before the
    // program starts and so is already waiting while interrupts are off.
    SDL_Event event = c.event;
    SDL_PushEvent(&event);
    // A program that never ends by itself, with interrupts off for its first 50 ms.
    const int code = platform::RunProgram([] {
      // The procedure saved here is put back when the new one runs, so the rest of the exit chain
      // can follow it.
      previous = platform::ExitProc();
      platform::ExitProc() = [] {
        exit_procedure_ran = true;
        platform::ExitProc() = previous;
      };
      platform::DisableInterrupts();
      platform::Delay(50);
      // Reached only if the pending event did not end the program during the delay.
      EXPECT_GE(platform::machine().clock.Now(), 50 * platform::kNsPerMs);
      platform::EnableInterrupts();
      // Has no exit of its own: the event must end it from within a delay, or the test hangs.
      for (;;) platform::Delay(10);
    });
    EXPECT_EQ(code, c.exit_code) << c.name;
    EXPECT_TRUE(exit_procedure_ran) << c.name;
    EXPECT_GE(machine.clock.Now(), 50 * platform::kNsPerMs) << c.name << ": ended while interrupts were off";
  }
}

// A machine on the real clock whose waits wait on a window; the test machine is bound again
// when it goes.
struct RealClockWindow {
  // Binding comes last, when clock, machine and window exist. From then on the platform calls act
  // on `pc`, and waits on the clock go through the window, which can take events meanwhile.
  explicit RealClockWindow(platform::Machine& test_machine) : test_machine(test_machine) {
    platform::Bind(pc);
    window.UseForWaits(clock);
  }
  ~RealClockWindow() { platform::Bind(test_machine); }
  platform::Machine& test_machine;
  // The order of these members matters: the machine is built on the clock and the window on the
  // machine, and they are destroyed in reverse.
  platform::RealClock clock;
  platform::Machine pc{clock};
  WindowFrontend window{pc, WindowOptions{.scale = 1}};
};

TEST_F(WindowFrontendTest, RealClockWaitsEndWithAKeyFromTheWindow) {
  RealClockWindow real(t.pc);
  ASSERT_TRUE(real.window.Open(nullptr));
  // The key comes from another thread while the program is blocked in ReadKey, so the wait itself
  // has to notice it.
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PushKey(SDLK_PAGEDOWN, 0);
  });
  uint8_t first = 1, second = 0;
  const int code = platform::RunProgram([&] {
    // A key without a character is read in two steps: first 0, then the scan code, 81 for Page
    // Down. `first` starts at 1 so that the 0 must come from ReadKey.
    first = platform::ReadKey();
    second = platform::ReadKey();
  });
  typist.join();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 81);
  EXPECT_GE(real.clock.Now(), 100 * platform::kNsPerMs);
}

TEST_F(WindowFrontendTest, RealClockCloseWaitsForInterruptsToBeEnabled) {
  RealClockWindow real(t.pc);
  ASSERT_TRUE(real.window.Open(nullptr));
  // The quit event arrives about 20 ms in, well inside the 100 ms with interrupts off.
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  });
  platform::TimeNs enabled_at = 0;
  const int code = platform::RunProgram([&] {
    platform::DisableInterrupts();
    platform::Delay(100);
    // Taken before interrupts are enabled, so the end cannot come earlier than this time. If the
    // program ended during the delay it would stay 0 and fail the check below.
    enabled_at = platform::machine().clock.Now();
    platform::EnableInterrupts();
    for (;;) platform::Delay(10);
  });
  const platform::TimeNs ended_at = real.clock.Now();
  closer.join();
  EXPECT_EQ(code, kWindowClosedExitCode);
  EXPECT_GE(enabled_at, 100 * platform::kNsPerMs);
  EXPECT_GE(ended_at, enabled_at);
}

TEST_F(WindowFrontendTest, ANoteStaysInTheTitleForTwoSeconds) {
  RealClockWindow real(t.pc);
  ASSERT_TRUE(real.window.Open(nullptr));
  ASSERT_EQ(real.window.title(), "Molvane #2");
  std::string at_once, after_a_second, afterwards;
  // The title is read at 0, 1000 and 2500 ms after the note, on both sides of the two-second
  // limit. The delays are real, so this test takes about that long.
  platform::RunProgram([&] {
    real.window.ShowNote("saved molvane2-20270101-120000.png");
    at_once = real.window.title();
    platform::Delay(1000);
    after_a_second = real.window.title();
    platform::Delay(1500);
    afterwards = real.window.title();
  });
  EXPECT_EQ(at_once, "saved molvane2-20270101-120000.png");
  EXPECT_EQ(after_a_second, "saved molvane2-20270101-120000.png");
  EXPECT_EQ(afterwards, "Molvane #2");
}

TEST_F(WindowFrontendTest, AScaleLargerThanTheScreenIsLoweredWithANote) {
  // SDL's dummy display is 1024x768: a 720x400 picture once, less the window's frame.
  const struct {
    int scale;
    int width;
    std::string note;
  } cases[] = {
      {1, 720, ""},
      {3, 720, "--scale 3 is larger than the screen (1024x720 free): 1 is used"},
  };
  // 1024x720 holds 720x400 once, as 720 / 400 gives 1, so both cases end up 720 wide. The note
  // tells them apart: it stays empty when the scale asked for was used.
  for (const auto& c : cases) {
    WindowFrontend window(t.pc, WindowOptions{.scale = c.scale});
    ASSERT_TRUE(window.Open(nullptr));
    window.Present();
    Image shown;
    ASSERT_TRUE(window.ReadPixels(shown));
    EXPECT_EQ(shown.width, c.width) << "--scale " << c.scale;
    EXPECT_EQ(window.scale_note(), c.note) << "--scale " << c.scale;
  }
}

}  // namespace
}  // namespace frontends::window
