#include "frontends/terminal/key_decoder.h"

#include <optional>

namespace frontends::terminal {
namespace {

constexpr uint8_t kEsc = 0x1B;

using platform::Key;
using platform::Modifier;

void Push(std::vector<KeyWord>& keys, Key key, Modifier modifier) {
  if (const auto word = platform::WordOf(key, modifier)) keys.push_back(*word);
}

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl). Ctrl wins over Alt over Shift,
// as the BIOS has one code per key and state.
Modifier XtermModifier(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  if (bits & 4) return Modifier::kCtrl;
  if (bits & 2) return Modifier::kAlt;
  if (bits & 1) return Modifier::kShift;
  return Modifier::kNone;
}

// The final byte of ESC [ ... or ESC O ... for the cursor keys and F1-F4.
std::optional<Key> KeyOfLetter(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return Key::kUp;
    case 'B': return Key::kDown;
    case 'C': return Key::kRight;
    case 'D': return Key::kLeft;
    case 'H': return Key::kHome;
    case 'F': return Key::kEnd;
    case 'P': return Key::kF1;
    case 'Q': return Key::kF2;
    case 'R': return Key::kF3;
    case 'S': return Key::kF4;
    default: return std::nullopt;
  }
}

// ESC [ n ~ (VT220, xterm, rxvt, the Linux console, tmux). rxvt sends Shift+F3..F10 as 25~-34~.
struct TildeKey {
  int number;
  Key key;
  Modifier modifier;
};
constexpr TildeKey kTildeKeys[] = {
    {1, Key::kHome, Modifier::kNone},  {2, Key::kInsert, Modifier::kNone}, {3, Key::kDelete, Modifier::kNone},
    {4, Key::kEnd, Modifier::kNone},   {5, Key::kPgUp, Modifier::kNone},   {6, Key::kPgDn, Modifier::kNone},
    {7, Key::kHome, Modifier::kNone},  {8, Key::kEnd, Modifier::kNone},    {11, Key::kF1, Modifier::kNone},
    {12, Key::kF2, Modifier::kNone},   {13, Key::kF3, Modifier::kNone},    {14, Key::kF4, Modifier::kNone},
    {15, Key::kF5, Modifier::kNone},   {17, Key::kF6, Modifier::kNone},    {18, Key::kF7, Modifier::kNone},
    {19, Key::kF8, Modifier::kNone},   {20, Key::kF9, Modifier::kNone},    {21, Key::kF10, Modifier::kNone},
    {23, Key::kF11, Modifier::kNone},  {24, Key::kF12, Modifier::kNone},   {25, Key::kF3, Modifier::kShift},
    {26, Key::kF4, Modifier::kShift},  {28, Key::kF5, Modifier::kShift},   {29, Key::kF6, Modifier::kShift},
    {31, Key::kF7, Modifier::kShift},  {32, Key::kF8, Modifier::kShift},   {33, Key::kF9, Modifier::kShift},
    {34, Key::kF10, Modifier::kShift},
};

// Bytes below 32 and DEL as the BIOS codes of the keys that send them.
void ControlByte(uint8_t byte, std::vector<KeyWord>& keys) {
  switch (byte) {
    case 13: Push(keys, Key::kEnter, Modifier::kNone); return;
    case 9: Push(keys, Key::kTab, Modifier::kNone); return;
    case 8:
    case 127: Push(keys, Key::kBackspace, Modifier::kNone); return;  // as ^H or DEL
    default:
      // Ctrl with a letter, or with \ or ] (28, 29); Ctrl+J (10) is Ctrl+Enter on the PC.
      // NUL, 30 and 31 have no key here.
      if (const auto word = platform::CtrlKey(static_cast<char>(byte | 0x40))) keys.push_back(*word);
      return;
  }
}

}  // namespace

void KeyDecoder::Feed(uint8_t byte, std::vector<KeyWord>& keys) {
  switch (state_) {
    case State::kGround: FeedGround(byte, keys); return;
    case State::kEscape: FeedEscape(byte, keys); return;
    case State::kCsi: FeedCsi(byte, keys); return;
    case State::kSs3:
      state_ = State::kGround;
      if (const auto key = KeyOfLetter(byte)) {
        Push(keys, *key, Modifier::kNone);
      } else if (byte >= 'a' && byte <= 'd') {  // rxvt: Ctrl+cursor keys
        Push(keys, *KeyOfLetter(static_cast<uint8_t>(byte - 'a' + 'A')), Modifier::kCtrl);
      } else if (byte == 'M') {  // keypad Enter in application mode
        Push(keys, Key::kEnter, Modifier::kNone);
      } else if (byte == kEsc) {
        keys.push_back(*platform::AltLetter('O'));
        state_ = State::kEscape;
      }
      return;
    case State::kLinuxFunction:  // ESC [ [ A..E: F1..F5 on the Linux console
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') Push(keys, platform::FunctionKey(byte - 'A' + 1), Modifier::kNone);
      return;
  }
}

void KeyDecoder::FeedGround(uint8_t byte, std::vector<KeyWord>& keys) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte < 32 || byte == 127) {
    ControlByte(byte, keys);
  } else if (byte < 127) {
    if (auto key = platform::KeyForCharacter(static_cast<char>(byte))) keys.push_back(*key);
  }
  // Bytes from 80h up (UTF-8 of non-ASCII characters) have no key on the US keyboard.
}

void KeyDecoder::FeedEscape(uint8_t byte, std::vector<KeyWord>& keys) {
  if (byte == '[') {
    StartCsi();
    return;
  }
  if (byte == 'O') {
    state_ = State::kSs3;
    return;
  }
  if (byte == kEsc) {  // the first ESC was the key itself
    Push(keys, Key::kEsc, Modifier::kNone);
    return;
  }
  state_ = State::kGround;
  if (auto alt = platform::AltLetter(static_cast<char>(byte))) {
    keys.push_back(*alt);
    return;
  }
  Push(keys, Key::kEsc, Modifier::kNone);
  FeedGround(byte, keys);
}

void KeyDecoder::StartCsi() {
  state_ = State::kCsi;
  parameter_count_ = 0;
  for (int& p : parameters_) p = 0;
  private_marker_ = false;
  bytes_in_csi_ = false;
}

void KeyDecoder::FeedCsi(uint8_t byte, std::vector<KeyWord>& keys) {
  const bool first = !bytes_in_csi_;
  bytes_in_csi_ = true;
  if (first && byte == '[') {
    state_ = State::kLinuxFunction;
    return;
  }
  if (FeedCsiParameter(byte)) return;
  if (byte >= 0x3C && byte <= 0x3F) {  // private parameter markers
    private_marker_ = true;
    return;
  }
  if (byte < 0x20 || byte > 0x7E) {  // not part of a sequence: give up on it
    state_ = State::kGround;
    if (byte == kEsc) state_ = State::kEscape;
    return;
  }
  if (byte < 0x40 && byte != '$') return;  // intermediate bytes
  state_ = State::kGround;
  if (!private_marker_) FinishCsi(byte, keys);
}

bool KeyDecoder::FeedCsiParameter(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    int& p = parameters_[parameter_count_ - 1];
    p = p * 10 + (byte - '0');
    if (p > kParameterCap) p = kParameterCap;
    return true;
  }
  if (byte == ';') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    if (parameter_count_ < kMaxParameters) ++parameter_count_;
    return true;
  }
  return false;
}

void KeyDecoder::FinishCsi(uint8_t byte, std::vector<KeyWord>& keys) {
  const Modifier modifier = XtermModifier(parameter_count_ >= 2 ? parameters_[1] : 1);
  if (const auto key = KeyOfLetter(byte)) {
    Push(keys, *key, modifier);
    return;
  }
  if (byte == 'Z') {  // back tab
    Push(keys, Key::kTab, Modifier::kShift);
    return;
  }
  // rxvt ends the numbered keys with '$' for Shift, '^' for Ctrl, '@' for both.
  Modifier tilde_modifier = modifier;
  if (byte == '$') tilde_modifier = Modifier::kShift;
  else if (byte == '^' || byte == '@') tilde_modifier = Modifier::kCtrl;
  else if (byte != '~') return;
  for (const TildeKey& t : kTildeKeys) {
    if (t.number == parameters_[0]) {
      Push(keys, t.key, t.modifier == Modifier::kNone ? tilde_modifier : t.modifier);
      return;
    }
  }
}

void KeyDecoder::Flush(std::vector<KeyWord>& keys) {
  if (state_ == State::kEscape) {
    Push(keys, Key::kEsc, Modifier::kNone);
  } else if (state_ == State::kSs3) {
    keys.push_back(*platform::AltLetter('O'));
  } else if (state_ == State::kCsi && !bytes_in_csi_) {
    Push(keys, Key::kEsc, Modifier::kNone);
    FeedGround('[', keys);
  }
  state_ = State::kGround;
}

}  // namespace frontends::terminal
