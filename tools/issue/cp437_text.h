// An issue's text between the author's files and the magazine file's code page 437: UTF-8
// lines converted to CP437 bytes and back, and the SAUCE record that ANSI editors append to
// an .ans file, removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// Where a line cannot be converted, and why; the column counts characters from 1.
struct TextFault {
  int column = 0;
  std::string message;
};

// The CP437 bytes of one UTF-8 line (without its line end). Control characters stay as
// written, so escape sequences pass unchanged; a character with no CP437 form, one whose
// CP437 code the magazine takes as a control (a line end, the end of the file, an escape,
// a tab ...), and a byte sequence that is not UTF-8 are faults.
struct Cp437Line {
  std::string bytes;
  std::optional<TextFault> fault;
};
Cp437Line Utf8ToCp437(std::string_view utf8);

// The UTF-8 text of CP437 bytes: codes 32 to 255 as the characters the screen shows, the
// control codes below 32 as themselves. Utf8ToCp437 gives the bytes back.
std::string Cp437ToUtf8(std::string_view cp437);

// The bytes of an .ans file without the SAUCE record at its end (with its comment block and
// the Ctrl-Z before them); a file without one loses only a Ctrl-Z at its very end.
std::string_view WithoutSauce(std::string_view ans);

}  // namespace tools
