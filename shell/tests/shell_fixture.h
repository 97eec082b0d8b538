// A fresh machine in a temporary directory that holds the magazine file of one test, fresh
// shell state, and keys typed at moments while a screen waits, with the screen as it stood
// just before each of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/common/keys.h"
#include "platform/runtime/console.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"
#include "screen/ansi.h"
#include "shell/article_viewer.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"

namespace shell::testing {

// A key as the keyboard gives it: a character, or 0 and a scan code for an extended key.
using Key = platform::KeyWord;
constexpr Key kEnter = platform::PlainWord(platform::Key::kEnter);
constexpr Key kEsc = platform::PlainWord(platform::Key::kEsc);
constexpr Key kUp = platform::PlainWord(platform::Key::kUp);
constexpr Key kDown = platform::PlainWord(platform::Key::kDown);
constexpr Key kPgUp = platform::PlainWord(platform::Key::kPgUp);
constexpr Key kPgDn = platform::PlainWord(platform::Key::kPgDn);
constexpr Key kHome = platform::PlainWord(platform::Key::kHome);
constexpr Key kEnd = platform::PlainWord(platform::Key::kEnd);
constexpr Key kF1 = platform::PlainWord(platform::Key::kF1);
inline Key Char(char c) { return *platform::KeyForCharacter(c); }

// A magazine file from its lines, each ended by CR LF (or by `line_end`).
inline std::string Lines(std::initializer_list<std::string> lines, const std::string& line_end = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + line_end;
  return s;
}
inline const std::string kMarker(ItemMarker);
// Characters that the console would act on or that a title might carry by mistake.
inline const std::string kControlCharacters[] = {"\n", "\t", "\b", "\a", "\x1b", std::string(1, '\0')};

// Screen memory as it stood at one moment.
struct Shot {
  std::vector<uint8_t> memory;
  uint8_t Char(int column, int row) const { return memory[(row - 1) * 160 + (column - 1) * 2]; }
  uint8_t Attr(int column, int row) const { return memory[(row - 1) * 160 + (column - 1) * 2 + 1]; }
  std::string Text(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(Char(column + i, row));
    return s;
  }
  // A row's text from `column`, trailing blanks and empty cells dropped.
  std::string Row(int row, int column = 1) const {
    std::string s = Text(column, row, 81 - column);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
  }
};

class ShellTest : public ::testing::Test {
 protected:
  static constexpr platform::TimeNs kKeyGapNs = 10 * platform::kNsPerSecond;

  void SetUp() override {
    screen::AnsiInit();
    platform::Assign(state.MagazineFile, kMagazineFileName);
  }

  static void PutMagazine(const std::string& bytes) {
    std::ofstream(std::string(kMagazineFileName), std::ios::binary) << bytes;
  }

  void UseSection(const std::string& name, int16_t count) {
    state.SectionName = name;
    state.SectionItemCount = count;
  }

  // Types the keys 10 s apart, from 10 s on; shots_[i] is the screen 1 s before key i, so
  // shots_[0] shows the first screen and shots_[i] the screen after key i - 1.
  void Type(std::initializer_list<Key> keys) {
    const platform::TimeNs start = t.clock.Now();
    int i = 0;
    for (const Key& key : keys) {
      ++i;
      t.pc.At(start + i * kKeyGapNs - platform::kNsPerSecond, [this] {
        shots_.push_back(Shot{{t.pc.vga.memory.begin(), t.pc.vga.memory.begin() + 32768}});
      });
      t.pc.At(start + i * kKeyGapNs, [this, key] { t.pc.keyboard.Push(key.character, key.scan_code); });
    }
  }
  // Down `downs` times, then Enter, 10 s apart; no shots.
  void DownsThenEnter(int downs) {
    const platform::TimeNs start = t.clock.Now();
    for (int i = 1; i <= downs + 1; ++i) {
      const Key key = i <= downs ? kDown : kEnter;
      t.pc.At(start + i * kKeyGapNs, [this, key] { t.pc.keyboard.Push(key.character, key.scan_code); });
    }
  }
  Shot Now() const { return Shot{{t.pc.vga.memory.begin(), t.pc.vga.memory.begin() + 32768}}; }

  platform::ScratchDirectory dir_;
  platform::TestMachine t;
  std::vector<Shot> shots_;
};

}  // namespace shell::testing
