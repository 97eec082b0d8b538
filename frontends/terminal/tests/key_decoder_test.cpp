/*
 * Checks the translation of the bytes terminals send for keys into BIOS key words. Decode feeds a
 * new KeyDecoder byte by byte and then calls Flush, which stands for the quiet time that settles
 * an unfinished sequence. One table drives two tests: the keys that come out in the end, and the
 * silence while a key's sequence is still incomplete. Key lists are compared as text made by
 * Describe.
 */
#include "frontends/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontends::terminal {
namespace {

struct Case {
  const char* name;
  // A hex escape in a literal takes in every hex digit after it, so a byte followed by such a
  // character needs two adjoining literals, as in "Esc then a digit". The string also ends at the
  // first zero byte of its literal.
  std::string bytes;
  std::vector<KeyWord> keys;  // after the bytes and then a quiet time (Flush)
};

// Written as character, then scan code. Keys without a character have 0 there and are told apart
// by the scan code alone.
const KeyWord kEnter{13, 0x1C}, kEsc{27, 0x01}, kUp{0, 72}, kDown{0, 80}, kLeft{0, 75}, kRight{0, 77}, kHome{0, 71},
    kEnd{0, 79}, kPgUp{0, 73}, kPgDn{0, 81};
// Holds for F1 to F10, whose scan codes run on from 59 to 68.
KeyWord F(int n) { return {0, static_cast<uint8_t>(58 + n)}; }

// A second parameter carries the modifiers: 2 is Shift, 3 Alt and 5 Ctrl, so "19;2~" is Shift+F8.
// A complete but unknown sequence is swallowed whole, and the 'x' after it must still arrive by
// itself. What Flush does depends on how far the sequence got: Esc and '[' become two keys, but
// once a parameter has begun the rest is dropped. Esc before a letter means Alt, while before a
// digit it stays a key of its own.
const std::vector<Case> kCases = {
    {"xterm Up", "\x1b[A", {kUp}},
    {"xterm Down", "\x1b[B", {kDown}},
    {"xterm Right", "\x1b[C", {kRight}},
    {"xterm Left", "\x1b[D", {kLeft}},
    {"application Up", "\x1bOA", {kUp}},
    {"application Left", "\x1bOD", {kLeft}},
    {"xterm Home", "\x1b[H", {kHome}},
    {"xterm End", "\x1b[F", {kEnd}},
    {"application Home", "\x1bOH", {kHome}},
    {"application End", "\x1bOF", {kEnd}},
    {"VT220/Linux/tmux Home", "\x1b[1~", {kHome}},
    {"VT220/Linux/tmux End", "\x1b[4~", {kEnd}},
    {"rxvt Home", "\x1b[7~", {kHome}},
    {"rxvt End", "\x1b[8~", {kEnd}},
    {"PgUp", "\x1b[5~", {kPgUp}},
    {"PgDn", "\x1b[6~", {kPgDn}},
    {"xterm F1", "\x1bOP", {F(1)}},
    {"xterm F2", "\x1bOQ", {F(2)}},
    {"xterm F3", "\x1bOR", {F(3)}},
    {"xterm F4", "\x1bOS", {F(4)}},
    {"VT220/rxvt F1", "\x1b[11~", {F(1)}},
    {"VT220/rxvt F4", "\x1b[14~", {F(4)}},
    {"Linux console F1", "\x1b[[A", {F(1)}},
    {"Linux console F5", "\x1b[[E", {F(5)}},
    {"F5", "\x1b[15~", {F(5)}},
    {"F6", "\x1b[17~", {F(6)}},
    {"F7", "\x1b[18~", {F(7)}},
    {"F8", "\x1b[19~", {F(8)}},
    {"F9", "\x1b[20~", {F(9)}},
    {"F10", "\x1b[21~", {F(10)}},
    {"xterm Shift+F8", "\x1b[19;2~", {{0, 91}}},
    {"rxvt Shift+F8", "\x1b[32~", {{0, 91}}},
    {"xterm Shift+F10", "\x1b[21;2~", {{0, 93}}},
    {"rxvt Shift+F10", "\x1b[34~", {{0, 93}}},
    {"xterm Alt+F9", "\x1b[20;3~", {{0, 112}}},
    {"xterm Ctrl+Left", "\x1b[1;5D", {{0, 115}}},
    {"rxvt Ctrl+Left", "\x1bOd", {{0, 115}}},
    {"xterm Shift+F1", "\x1b[1;2P", {{0, 84}}},
    {"Enter", "\r", {kEnter}},
    {"lone Esc", "\x1b", {kEsc}},
    {"Esc Esc", "\x1b\x1b", {kEsc, kEsc}},
    {"Esc then Up", "\x1b\x1b[A", {kEsc, kUp}},
    {"Tab", "\t", {{9, 0x0F}}},
    {"Shift+Tab (back tab)", "\x1b[Z", {{0, 0x0F}}},
    {"Ctrl+\\", "\x1c", {{28, 0x2B}}},
    {"Ctrl+]", "\x1d", {{29, 0x1B}}},
    {"Ctrl+^ has no key", "\x1e", {}},
    {"xterm Ctrl+Up", "\x1b[1;5A", {{0, 141}}},
    {"Backspace as DEL", "\x7f", {{8, 0x0E}}},
    {"Backspace as ^H", "\x08", {{8, 0x0E}}},
    {"Ctrl+A", "\x01", {{1, 0x1E}}},
    {"Ctrl+P", "\x10", {{16, 0x19}}},
    {"Ctrl+C", "\x03", {{3, 0x2E}}},
    {"Ctrl+Z", "\x1a", {{26, 0x2C}}},
    {"Alt+Q", "\x1bq", {{0, 16}}},
    {"Alt+Shift+Q", "\x1bQ", {{0, 16}}},
    {"Alt+O alone", "\x1bO", {{0, 0x18}}},
    {"Esc and [ alone", "\x1b[", {kEsc, {'[', 0x1A}}},
    {"Esc then a digit",
     "\x1b"
     "5",
     {kEsc, {'5', 0x06}}},
    {"letters", "aZ ", {{'a', 0x1E}, {'Z', 0x2C}, {' ', 0x39}}},
    {"keys around a sequence", "s\x1b[Bp", {{'s', 0x1F}, kDown, {'p', 0x19}}},
    {"two sequences", "\x1b[A\x1bOB", {kUp, kDown}},
    {"unknown numbered key", "\x1b[99~x", {{'x', 0x2D}}},
    {"terminal reply", "\x1b[?1;2cx", {{'x', 0x2D}}},
    {"huge parameter", "\x1b[99999999999999999999~x", {{'x', 0x2D}}},
    {"UTF-8 letter", "\xc3\xa9x", {{'x', 0x2D}}},
    {"sequence broken by a control byte", "\x1b[1\r", {}},
    {"cut-off sequence", "\x1b[1;5", {}},
};

// An empty list becomes "(none)", so a failure message shows that no key came.
std::string Describe(const std::vector<KeyWord>& keys) {
  std::string s;
  for (const KeyWord& k : keys) s += "(" + std::to_string(k.character) + "," + std::to_string(k.scan_code) + ")";
  return s.empty() ? "(none)" : s;
}

// Feeds the bytes in two reads, split at `split`, then lets the quiet time pass.
std::vector<KeyWord> Decode(const std::string& bytes, size_t split) {
  // A new decoder for each call keeps an unfinished sequence of one case out of the next.
  KeyDecoder decoder;
  std::vector<KeyWord> keys;
  for (size_t i = 0; i < split; ++i) decoder.Feed(static_cast<uint8_t>(bytes[i]), keys);
  for (size_t i = split; i < bytes.size(); ++i) decoder.Feed(static_cast<uint8_t>(bytes[i]), keys);
  // Without this a lone Esc would give no key, since it could still be the start of a sequence.
  decoder.Flush(keys);
  return keys;
}

TEST(KeyDecoder, DecodesEveryCaseSplitAtEveryPosition) {
  for (const Case& c : kCases) {
    for (size_t split = 0; split <= c.bytes.size(); ++split) {
      EXPECT_EQ(Describe(Decode(c.bytes, split)), Describe(c.keys)) << c.name << ", split after byte " << split;
    }
  }
}

// The first part of a key's sequence gives nothing yet: no early Esc and no stray letters.
TEST(KeyDecoder, GivesNothingBeforeASequenceEnds) {
  for (const Case& c : kCases) {
    // Keeps the rows where Esc starts a sequence for exactly one key. "Esc then Up" drops out
    // because its first part rightly gives a key early, and "unknown numbered key" because its one
    // key is the plain 'x' after the sequence.
    if (c.bytes.size() < 2 || c.bytes[0] != '\x1b' || c.keys.size() != 1 ||
        (c.keys[0].character != 0 && c.keys[0].character != 27)) {
      continue;
    }
    // Stops short of the last byte, so "\x1b[A" is tried with one and with two bytes. Flush is not
    // called, as it would settle the unfinished part.
    for (size_t split = 1; split < c.bytes.size(); ++split) {
      KeyDecoder decoder;
      std::vector<KeyWord> keys;
      for (size_t i = 0; i < split; ++i) decoder.Feed(static_cast<uint8_t>(c.bytes[i]), keys);
      EXPECT_EQ(Describe(keys), "(none)") << c.name << ", first " << split << " bytes";
      EXPECT_TRUE(decoder.Pending()) << c.name << ", first " << split << " bytes";
    }
  }
}

TEST(KeyDecoder, IsPendingOnlyInsideASequence) {
  KeyDecoder decoder;
  std::vector<KeyWord> keys;
  decoder.Feed('a', keys);
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed(0x1B, keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed('[', keys);
  decoder.Feed('1', keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed('~', keys);
  EXPECT_FALSE(decoder.Pending());
  // Both keys are there without a Flush: 'a' is complete at once and '~' completes Home.
  EXPECT_EQ(Describe(keys), Describe({{'a', 0x1E}, kHome}));
}

}  // namespace
}  // namespace frontends::terminal
