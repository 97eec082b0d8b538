#include "frontends/terminal/key_decoder.h"

namespace frontends::terminal {
namespace {

constexpr uint8_t kEsc = 0x1B;

// An extended key's scan codes alone and with Shift, Ctrl or Alt (PC BIOS, enhanced keyboard).
struct ExtendedKey {
  uint8_t plain, shift, ctrl, alt;
};
constexpr ExtendedKey kUp{72, 72, 141, 152}, kDown{80, 80, 145, 160}, kLeft{75, 75, 115, 155},
    kRight{77, 77, 116, 157}, kHome{71, 71, 119, 151}, kEnd{79, 79, 117, 159}, kPgUp{73, 73, 132, 153},
    kPgDn{81, 81, 118, 161}, kInsert{82, 82, 146, 162}, kDelete{83, 83, 147, 163};
constexpr ExtendedKey kF[12] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};

enum Modifier { kPlain, kShift, kCtrl, kAlt };

KeyWord Extended(const ExtendedKey& key, Modifier modifier) {
  const uint8_t scans[] = {key.plain, key.shift, key.ctrl, key.alt};
  return KeyWord{0, scans[modifier]};
}

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl). Ctrl wins over Alt over Shift,
// as the BIOS has one code per key and state.
Modifier XtermModifier(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  if (bits & 4) return kCtrl;
  if (bits & 2) return kAlt;
  if (bits & 1) return kShift;
  return kPlain;
}

// The final byte of ESC [ ... or ESC O ... for the cursor keys and F1-F4.
const ExtendedKey* KeyOfLetter(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return &kUp;
    case 'B': return &kDown;
    case 'C': return &kRight;
    case 'D': return &kLeft;
    case 'H': return &kHome;
    case 'F': return &kEnd;
    case 'P': return &kF[0];
    case 'Q': return &kF[1];
    case 'R': return &kF[2];
    case 'S': return &kF[3];
    default: return nullptr;
  }
}

// ESC [ n ~ (VT220, xterm, rxvt, the Linux console, tmux). rxvt sends Shift+F3..F10 as 25~-34~.
struct TildeKey {
  int number;
  const ExtendedKey* key;
  Modifier modifier;
};
constexpr TildeKey kTildeKeys[] = {
    {1, &kHome, kPlain},   {2, &kInsert, kPlain}, {3, &kDelete, kPlain}, {4, &kEnd, kPlain},
    {5, &kPgUp, kPlain},   {6, &kPgDn, kPlain},   {7, &kHome, kPlain},   {8, &kEnd, kPlain},
    {11, &kF[0], kPlain},  {12, &kF[1], kPlain},  {13, &kF[2], kPlain},  {14, &kF[3], kPlain},
    {15, &kF[4], kPlain},  {17, &kF[5], kPlain},  {18, &kF[6], kPlain},  {19, &kF[7], kPlain},
    {20, &kF[8], kPlain},  {21, &kF[9], kPlain},  {23, &kF[10], kPlain}, {24, &kF[11], kPlain},
    {25, &kF[2], kShift},  {26, &kF[3], kShift},  {28, &kF[4], kShift},  {29, &kF[5], kShift},
    {31, &kF[6], kShift},  {32, &kF[7], kShift},  {33, &kF[8], kShift},  {34, &kF[9], kShift},
};

// Bytes below 32 and DEL as the BIOS codes of the keys that send them.
void ControlByte(uint8_t byte, std::vector<KeyWord>& keys) {
  switch (byte) {
    case 13: keys.push_back({13, 0x1C}); return;    // Enter
    case 9: keys.push_back({9, 0x0F}); return;      // Tab
    case 8:
    case 127: keys.push_back({8, 0x0E}); return;    // Backspace (as ^H or DEL)
    case 10: keys.push_back({10, 0x24}); return;    // Ctrl+J (Ctrl+Enter on the PC)
    default:
      if (byte >= 1 && byte <= 26) keys.push_back(*platform::pc::CtrlLetter(static_cast<char>('a' + byte - 1)));
      return;  // NUL, Ctrl+[ \ ] ^ _ have no key here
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
      if (const ExtendedKey* key = KeyOfLetter(byte)) {
        keys.push_back(Extended(*key, kPlain));
      } else if (byte >= 'a' && byte <= 'd') {  // rxvt: Ctrl+cursor keys
        const ExtendedKey* key = KeyOfLetter(static_cast<uint8_t>(byte - 'a' + 'A'));
        keys.push_back(Extended(*key, kCtrl));
      } else if (byte == 'M') {  // keypad Enter in application mode
        keys.push_back({13, 0x1C});
      } else if (byte == kEsc) {
        keys.push_back(*platform::pc::AltLetter('O'));
        state_ = State::kEscape;
      }
      return;
    case State::kLinuxFunction:  // ESC [ [ A..E: F1..F5 on the Linux console
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') keys.push_back(Extended(kF[byte - 'A'], kPlain));
      return;
  }
}

void KeyDecoder::FeedGround(uint8_t byte, std::vector<KeyWord>& keys) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte < 32 || byte == 127) {
    ControlByte(byte, keys);
  } else if (byte < 127) {
    if (auto key = platform::pc::KeyForCharacter(static_cast<char>(byte))) keys.push_back(*key);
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
    keys.push_back({27, 0x01});
    return;
  }
  state_ = State::kGround;
  if (auto alt = platform::pc::AltLetter(static_cast<char>(byte))) {
    keys.push_back(*alt);
    return;
  }
  keys.push_back({27, 0x01});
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
  if (byte >= '0' && byte <= '9') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    int& p = parameters_[parameter_count_ - 1];
    p = p * 10 + (byte - '0');
    if (p > kParameterCap) p = kParameterCap;
    return;
  }
  if (byte == ';') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    if (parameter_count_ < kMaxParameters) ++parameter_count_;
    return;
  }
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
  if (private_marker_) return;
  const Modifier modifier = XtermModifier(parameter_count_ >= 2 ? parameters_[1] : 1);
  if (const ExtendedKey* key = KeyOfLetter(byte)) {
    keys.push_back(Extended(*key, modifier));
    return;
  }
  // rxvt ends the numbered keys with '$' for Shift, '^' for Ctrl, '@' for both.
  Modifier tilde_modifier = modifier;
  if (byte == '$') tilde_modifier = kShift;
  else if (byte == '^' || byte == '@') tilde_modifier = kCtrl;
  else if (byte != '~') return;
  for (const TildeKey& t : kTildeKeys) {
    if (t.number == parameters_[0]) {
      keys.push_back(Extended(*t.key, t.modifier == kPlain ? tilde_modifier : t.modifier));
      return;
    }
  }
}

void KeyDecoder::Flush(std::vector<KeyWord>& keys) {
  if (state_ == State::kEscape) {
    keys.push_back({27, 0x01});
  } else if (state_ == State::kSs3) {
    keys.push_back(*platform::pc::AltLetter('O'));
  } else if (state_ == State::kCsi && !bytes_in_csi_) {
    keys.push_back({27, 0x01});
    FeedGround('[', keys);
  }
  state_ = State::kGround;
}

}  // namespace frontends::terminal
