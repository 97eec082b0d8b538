/*
 * Runs a table of browser key names and modifiers through KeysForDomKey and compares the BIOS
 * words it gives, as text, with the expected ones. A second test checks that words already in the
 * list stay in front.
 */
#include "frontends/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontends::web {
namespace {

using platform::KeyWord;

// Writes each word as character/scan code in decimal so that a failed comparison can be read:
// Ctrl+P's {16, 0x19} shows as "16/25", and an empty list as "none".
std::string Show(const std::vector<KeyWord>& words) {
  std::string out;
  for (const KeyWord& w : words)
    out += (out.empty() ? "" : " ") + std::to_string(w.character) + "/" + std::to_string(w.scan_code);
  return out.empty() ? "none" : out;
}

// The fields go shift, ctrl, alt. AltGr counts as Ctrl and Alt held together, yet its "@" must
// still come out as a typed character.
constexpr DomModifiers kPlain{}, kShift{true, false, false}, kCtrl{false, true, false}, kAlt{false, false, true},
    kAltGr{false, true, true};

struct DomKeyCase {
  const char* key;
  DomModifiers modifiers;
  // Empty when the key is to be left to the browser.
  std::vector<KeyWord> words;
};

// The keys the magazine reads, and the ones it leaves to the browser.
const DomKeyCase kCases[] = {
    {"F1", kPlain, {{0, 59}}},
    {"F10", kPlain, {{0, 68}}},
    {"F1", kAlt, {{0, 104}}},
    {"ArrowUp", kPlain, {{0, 72}}},
    {"ArrowDown", kPlain, {{0, 80}}},
    {"ArrowLeft", kPlain, {{0, 75}}},
    {"ArrowRight", kCtrl, {{0, 116}}},
    {"PageUp", kPlain, {{0, 73}}},
    {"PageDown", kPlain, {{0, 81}}},
    {"Home", kPlain, {{0, 71}}},
    {"End", kPlain, {{0, 79}}},
    {"Escape", kPlain, {{27, 0x01}}},
    {"Enter", kPlain, {{13, 0x1C}}},
    {"Enter", kCtrl, {{10, 0x1C}}},
    {"Tab", kShift, {{0, 0x0F}}},
    {"Backspace", kPlain, {{8, 0x0E}}},
    {"p", kCtrl, {{16, 0x19}}},
    {"P", {true, true, false}, {{16, 0x19}}},
    {"x", kAlt, {{0, 0x2D}}},
    {"X", {true, false, true}, {{0, 0x2D}}},
    {"[", kCtrl, {{27, 0x1A}}},
    {"s", kPlain, {{'s', 0x1F}}},
    {"S", kShift, {{'S', 0x1F}}},
    {" ", kPlain, {{' ', 0x39}}},
    {"1", kPlain, {{'1', 0x02}}},
    {"@", kAltGr, {{'@', 0x03}}},
    {"F11", kPlain, {}},
    {"F12", kPlain, {}},
    {"Shift", kShift, {}},
    {"Control", kCtrl, {}},
    {"Dead", kPlain, {}},
    {"\xC3\xA9", kPlain, {}},  // e acute: no key on a US keyboard
    {"5", kCtrl, {}},
};

TEST(DomKeys, KeyPressesBecomeBiosWordsOrStayWithTheBrowser) {
  for (const DomKeyCase& c : kCases) {
    // A new list for each case, since KeysForDomKey adds to what it is given.
    std::vector<KeyWord> words;
    KeysForDomKey(c.key, c.modifiers, words);
    EXPECT_EQ(Show(words), Show(c.words))
        << c.key << " shift " << c.modifiers.shift << " ctrl " << c.modifiers.ctrl << " alt " << c.modifiers.alt;
  }
}

TEST(DomKeys, WordsAreAppended) {
  std::vector<KeyWord> words{{'a', 0x1E}};
  KeysForDomKey("Enter", kPlain, words);
  EXPECT_EQ(Show(words), "97/30 13/28");
}

}  // namespace
}  // namespace frontends::web
