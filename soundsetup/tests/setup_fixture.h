// A fresh machine in a temporary current directory, with scripted key presses for the setup.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/common/keys.h"
#include "platform/runtime/console.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"
#include "screen/effects.h"
#include "screen/pictures/pictures.h"
#include "screen/text_screen.h"
#include "soundsetup/sound_config.h"
#include "soundsetup/sound_setup.h"

namespace soundsetup::testing {

using Bytes = std::vector<uint8_t>;
using platform::kNsPerMs;
using platform::kNsPerSecond;
using platform::TimeNs;

using Key = platform::KeyWord;
inline constexpr Key kEnter = platform::PlainWord(platform::Key::kEnter);
inline constexpr Key kUp = platform::PlainWord(platform::Key::kUp);
inline constexpr Key kDown = platform::PlainWord(platform::Key::kDown);
inline constexpr Key kF1 = platform::PlainWord(platform::Key::kF1);

// A key sequence: `n` copies of `key`.
inline std::vector<Key> Times(int n, Key key) { return std::vector<Key>(n, key); }
inline std::vector<Key> Then(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first page of the text canvas (rows 1-25) with the DAC and the cursor.
struct Snapshot {
  std::array<uint8_t, 4000> page{};
  std::array<platform::pc::Rgb6, 256> dac{};
  uint16_t cursor = 0;  // BIOS cursor of page 0: row << 8 | column
  uint16_t cursor_shape = 0;
  uint8_t attr = 0;
};

class SetupFixture : public ::testing::Test {
 protected:
  // Page 1 reaches its list after two 64-level fades of 25 ms (3.2 s); a later page after
  // two 30-step fades of 30 ms (1.8 s). A key every 4 s therefore always finds the list
  // waiting for it, so none is swallowed by the flush before a redraw.
  static constexpr TimeNs kKeyGap = 4 * kNsPerSecond;

  static void WriteBytes(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Presses `keys` together at `at`.
  void PressAt(TimeNs at, const std::vector<Key>& keys) {
    t.pc.At(at, [this, keys] {
      for (const Key& k : keys) t.pc.keyboard.Push(k.character, k.scan_code);
    });
  }
  // One key per kKeyGap, the first one a gap after now or after the keys scheduled before;
  // returns the time of the last key.
  TimeNs Answer(const std::vector<Key>& keys) {
    script_end_ = std::max(script_end_, t.clock.Now());
    for (const Key& k : keys) PressAt(script_end_ += kKeyGap, {k});
    return script_end_;
  }
  // A snapshot half a gap after the last key scheduled, while the list waits for the next.
  void SnapshotBeforeNextKey(Snapshot& into) { SnapshotAt(std::max(script_end_, t.clock.Now()) + kKeyGap / 2, into); }
  void SnapshotAt(TimeNs at, Snapshot& into) {
    t.pc.At(at, [this, &into] { into = Take(); });
  }
  Snapshot Take() const {
    Snapshot s;
    std::copy_n(t.pc.vga.memory.begin(), s.page.size(), s.page.begin());
    s.dac = t.pc.vga.dac;
    s.cursor = t.pc.BiosWord(platform::bios::kBdaCursorPositions);
    s.cursor_shape = t.pc.BiosWord(platform::bios::kBdaCursorShape);
    s.attr = platform::CurrentAttr();
    return s;
  }

  // Runs `program` to its end, or ends it if it still waits for keys after `limit`;
  // returns the exit code (0 when it returned).
  int RunWithin(const std::function<void()>& program, TimeNs limit) {
    const int run = ++runs_;
    t.pc.At(t.clock.Now() + limit, [this, run] {
      if (run == runs_ && running_) platform::Halt(kStillWaiting);
    });
    running_ = true;
    const int code = platform::RunProgram(program);
    running_ = false;
    return code;
  }
  int RunSetup(TimeNs limit = 200 * kNsPerSecond) {
    return RunWithin([] { RunSoundSetup(); }, limit);
  }
  static constexpr int kStillWaiting = 99;

  // The first page as a setup page shows it: the setup picture, the page digit in white on
  // black, and the list rows from column 27 of row 15 with row `bar` highlighted.
  static std::array<uint8_t, 4000> SetupPage(char digit, const std::vector<std::string>& rows, int bar) {
    std::array<uint8_t, 4000> page{};
    std::copy_n(screen::SoundSetupPicture().Cells(), page.size(), page.begin());
    const auto put = [&page](int column, int row, char c, uint8_t attr) {
      page[(row - 1) * 160 + (column - 1) * 2] = static_cast<uint8_t>(c);
      page[(row - 1) * 160 + (column - 1) * 2 + 1] = attr;
    };
    if (digit != 0) put(7, 11, digit, 0x0F);
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t c = 0; c < rows[i].size(); ++c)
        put(static_cast<int>(27 + c), static_cast<int>(15 + i), rows[i][c],
            static_cast<int>(i) + 1 == bar ? 0x54 : 0x04);
    return page;
  }

  platform::TestMachine t;

 private:
  platform::ScratchDirectory dir_;
  TimeNs script_end_ = 0;
  int runs_ = 0;
  bool running_ = false;
};

// A readable dump of the cells that differ between two pages.
inline std::string PageDifferences(const std::array<uint8_t, 4000>& expected, const std::array<uint8_t, 4000>& actual) {
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < expected.size() && shown < 12; i += 2) {
    if (expected[i] != actual[i] || expected[i + 1] != actual[i + 1]) {
      out += "  column " + std::to_string(i % 160 / 2 + 1) + " row " + std::to_string(i / 160 + 1) + ": expected '" +
             std::string(1, static_cast<char>(expected[i])) + "'/" + std::to_string(expected[i + 1]) + ", got '" +
             std::string(1, static_cast<char>(actual[i])) + "'/" + std::to_string(actual[i + 1]) + "\n";
      ++shown;
    }
  }
  return out;
}

}  // namespace soundsetup::testing
