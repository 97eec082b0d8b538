// Screen memory filled with the bytes of terminal control sequences (as a hostile magazine
// file could leave there) must reach the terminal only as glyphs.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "frontends/terminal/cell_frame.h"
#include "frontends/terminal/frame_encoder.h"

namespace frontends::terminal {
namespace {

using platform::pc::ScanOut;
constexpr auto kLatched = platform::pc::FrameColours::kLatched;

// Decodes UTF-8; a malformed byte comes back as itself, so it is checked too.
std::vector<char32_t> CodePoints(const std::string& bytes) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) {
      out.push_back(b);
      ++i;
      continue;
    }
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    out.push_back(c);
    i += length;
  }
  return out;
}

// The sequences the front-end writes itself: CSI with digits and semicolons (a '?' for the
// private modes) ending in H, G, m, J, h, l, r, L or M.
const std::regex kOwnSequence(R"(^\x1b\[\??[0-9;]*[HGmJhlrLM])");

void ExpectOnlyOwnSequences(const std::string& out, const std::string& name) {
  for (char32_t c : CodePoints(out)) {
    EXPECT_FALSE(c < 0x20 && c != 0x1B) << name << ": control character " << static_cast<uint32_t>(c);
    EXPECT_FALSE(c >= 0x7F && c <= 0x9F) << name << ": DEL or C1 control " << static_cast<uint32_t>(c);
  }
  for (size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
    EXPECT_TRUE(std::regex_search(out.begin() + static_cast<long>(at), out.end(), kOwnSequence))
        << name << ": foreign sequence at byte " << at << ": " << out.substr(at, 12);
  }
}

TEST(ControlSafety, HostileScreenMemoryReachesTheTerminalOnlyAsGlyphs) {
  const std::string hostile[] = {
      "\x1b]52;c;SGVsbG8=\x07",      // OSC 52: set the clipboard
      "\x1b]0;pwned title\x1b\\",    // OSC 0: window title, ST
      "\x1b[21t",                    // report the window title
      "\x1bP+q544e\x1b\\",           // DCS
      "\2332J\2350;x\234\220q\234",  // the same as C1 bytes
      "\x85\x8d\x8e\x8f\x9a\x9e\x9f\x7f\x07\x08\x0a\x0d",
  };
  platform::pc::Vga vga;
  size_t at = 0;
  for (int round = 0; at + 64 < 4000; ++round) {
    for (const std::string& s : hostile) {
      for (char ch : s) {
        vga.memory[at] = static_cast<uint8_t>(ch);
        vga.memory[at + 1] = static_cast<uint8_t>(0x07 + round);
        at += 2;
      }
    }
  }
  // Rows 19-22 hold every code from 0 to 255 once.
  for (int code = 0; code < 256; ++code) vga.memory[2880 + 2 * code] = static_cast<uint8_t>(code);
  for (ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::k256, ColourDepth::k16}) {
    TerminalPicture shown;
    shown.depth = depth;
    std::string out;
    EncodeFrame(shown, CaptureFrame(ScanOut(vga, 0, kLatched)), out);
    ExpectOnlyOwnSequences(out, "whole frame");
    vga.memory[0] = 0x9B;
    vga.memory[2] = 0x1B;
    out.clear();
    EncodeFrame(shown, CaptureFrame(ScanOut(vga, 16, kLatched)), out);  // blink off, changed cells
    ExpectOnlyOwnSequences(out, "changed frame");
  }
}

}  // namespace
}  // namespace frontends::terminal
