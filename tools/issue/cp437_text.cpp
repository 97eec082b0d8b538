#include "tools/issue/cp437_text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>

#include "frontends/cp437.h"

namespace tools {

namespace {

// The codes below 32 that the readers or the ANSI writer act on rather than show, so that
// their screen glyphs cannot stand in an article.
std::string_view ControlMeaning(uint8_t code) {
  switch (code) {
    case 7: return "a bell";
    case 8: return "a backspace";
    case 9: return "a tab";
    case 10: return "a line feed";
    case 11:
    case 12: return "a return to column 1";
    case 13: return "a line end";
    case 26: return "the end of the file";
    case 27: return "an escape";
    default: return {};
  }
}

// Every character the screen shows for a code, back to its code (the NUL's blank is the space's).
const std::map<char32_t, uint8_t>& CodesOfGlyphs() {
  static const std::map<char32_t, uint8_t> codes = [] {
    std::map<char32_t, uint8_t> m;
    for (int code = 255; code >= 1; --code) m[frontends::Cp437ToUnicode(static_cast<uint8_t>(code))] = code;
    return m;
  }();
  return codes;
}

// One UTF-8 character from the front of `text`, or none for a malformed sequence.
std::optional<char32_t> NextCharacter(std::string_view& text) {
  const auto lead = static_cast<uint8_t>(text[0]);
  const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || text.size() < static_cast<size_t>(length)) return std::nullopt;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if ((next >> 6) != 2) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  text.remove_prefix(length);
  return c;
}

std::string Shown(char32_t c) {
  std::string utf8;
  frontends::AppendUtf8(utf8, c);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return "\"" + utf8 + "\" (" + code + ")";
}

}  // namespace

Cp437Line Utf8ToCp437(std::string_view utf8) {
  Cp437Line line;
  for (int column = 1; !utf8.empty(); ++column) {
    const std::optional<char32_t> c = NextCharacter(utf8);
    if (!c) {
      line.fault = TextFault{column, "this is not UTF-8; write the file in UTF-8, or as .ans in code page 437"};
      return line;
    }
    if (*c < 32 || *c == 127) {
      if (*c == 13 || *c == 26) {
        line.fault = TextFault{column, std::string("a control code that would be ") + std::string(ControlMeaning(*c)) +
                                           " in the magazine file"};
        return line;
      }
      line.bytes += static_cast<char>(*c);  // a control code stays as written
      continue;
    }
    const auto found = CodesOfGlyphs().find(*c);
    if (found == CodesOfGlyphs().end()) {
      line.fault = TextFault{column, Shown(*c) + " has no form in code page 437"};
      return line;
    }
    if (const std::string_view meaning = ControlMeaning(found->second); !meaning.empty()) {
      line.fault = TextFault{column, Shown(*c) + " is code " + std::to_string(found->second) +
                                         " in code page 437, which the magazine takes as " + std::string(meaning) +
                                         ", not as a character"};
      return line;
    }
    line.bytes += static_cast<char>(found->second);
  }
  return line;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string utf8;
  for (const char byte : cp437) {
    const auto code = static_cast<uint8_t>(byte);
    frontends::AppendUtf8(utf8, code < 32 ? char32_t{code} : frontends::Cp437ToUnicode(code));
  }
  return utf8;
}

std::string_view WithoutSauce(std::string_view ans) {
  constexpr size_t kRecordBytes = 128, kCommentsAt = 104, kCommentLineBytes = 64;
  constexpr std::string_view kRecordId = "SAUCE00", kCommentId = "COMNT";
  if (ans.size() >= kRecordBytes && ans.substr(ans.size() - kRecordBytes, kRecordId.size()) == kRecordId) {
    const size_t comments = static_cast<uint8_t>(ans[ans.size() - kRecordBytes + kCommentsAt]);
    ans.remove_suffix(kRecordBytes);
    const size_t block = kCommentId.size() + comments * kCommentLineBytes;
    if (comments > 0 && ans.size() >= block && ans.substr(ans.size() - block, kCommentId.size()) == kCommentId)
      ans.remove_suffix(block);
  }
  if (!ans.empty() && ans.back() == '\x1a') ans.remove_suffix(1);
  return ans;
}

}  // namespace tools
