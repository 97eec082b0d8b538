// An issue's text between the author's files and the magazine file's code page 437: UTF-8
// lines converted to CP437 bytes and back, and the SAUCE record that ANSI editors append to
// an .ans file, removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Where a line cannot be converted, and why; the column counts characters from 1.
struct TextFault {
  int column = 0;
  std::string message;
};

// The CP437 bytes of one UTF-8 line (without its line end). Control characters stay as
// written, so escape sequences pass unchanged; a character with no CP437 form, one whose
// CP437 code the magazine takes as a control (a line end, the end of the file, an escape,
// a tab ...), and a byte sequence that is not UTF-8 are faults, every one of the line, each
// standing in the bytes as a "?". The one exception is the glyph of code 10, "◙": it
// stands for a line feed inside a line, which a source line cannot hold otherwise.
struct Cp437Line {
  std::string bytes;
  std::vector<TextFault> faults;
};
Cp437Line Utf8ToCp437(std::string_view utf8);

// The UTF-8 text of CP437 bytes: codes 32 to 255 as the characters the screen shows, the
// control codes below 32 as themselves but for the line feed, written as its glyph.
// Utf8ToCp437 gives the bytes back.
std::string Cp437ToUtf8(std::string_view cp437);

// The start of the first character of `cp437` that is UTF-8 text (a valid sequence of two to
// four bytes), when every byte of it past 127 is part of such a sequence: a file saved as
// UTF-8 instead of code page 437. None for CP437 text.
std::optional<size_t> Utf8TextAt(std::string_view cp437);

// The SAUCE record's fields that an item takes when its header is absent, in code page 437
// without their padding; the description is the first line of its comment block, if any.
struct SauceFields {
  std::string title, author, description;
};
std::optional<SauceFields> ReadSauce(std::string_view ans);

// The bytes of an .ans file without the SAUCE record at its end (with its comment block and
// the Ctrl-Z before them); a file without one loses only a Ctrl-Z at its very end.
std::string_view WithoutSauce(std::string_view ans);

}  // namespace tools
