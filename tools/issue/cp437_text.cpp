#include "tools/issue/cp437_text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

#include "frontends/cp437.h"

namespace tools {

namespace {

constexpr uint8_t kLineFeed = 10;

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

constexpr size_t kRecordBytes = 128, kCommentsAt = 104, kCommentLineBytes = 64;

// The SAUCE record at the end of an .ans file and the comment block before it.
struct SauceParts {
  std::string_view record, comments;  // the comment lines without their "COMNT" id
  size_t bytes = 0;                   // of both together, from the end of the file
};
std::optional<SauceParts> FindSauce(std::string_view ans) {
  constexpr std::string_view kRecordId = "SAUCE00", kCommentId = "COMNT";
  if (ans.size() < kRecordBytes || ans.substr(ans.size() - kRecordBytes, kRecordId.size()) != kRecordId)
    return std::nullopt;
  SauceParts parts{ans.substr(ans.size() - kRecordBytes), {}, kRecordBytes};
  const size_t comments = static_cast<uint8_t>(parts.record[kCommentsAt]);
  const size_t block = kCommentId.size() + comments * kCommentLineBytes;
  ans.remove_suffix(kRecordBytes);
  if (comments > 0 && ans.size() >= block && ans.substr(ans.size() - block, kCommentId.size()) == kCommentId) {
    parts.comments = ans.substr(ans.size() - block + kCommentId.size());
    parts.bytes += block;
  }
  return parts;
}

// A SAUCE text field without the blanks and NULs that pad it, its control codes as blanks.
std::string Unpadded(std::string_view field) {
  const size_t end = field.find_last_not_of(std::string_view(" \0", 2));
  field = end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1);
  std::string text;
  for (const char c : field) text += static_cast<uint8_t>(c) < 32 ? ' ' : c;
  return text;
}

}  // namespace

Cp437Line Utf8ToCp437(std::string_view utf8) {
  Cp437Line line;
  const auto fault = [&](int column, std::string message) {
    line.faults.push_back(TextFault{column, std::move(message)});
    line.bytes += '?';
  };
  for (int column = 1; !utf8.empty(); ++column) {
    const std::optional<char32_t> c = NextCharacter(utf8);
    if (!c) {
      fault(column, "this is not UTF-8; write the file in UTF-8, or as .ans in code page 437");
      // The bad byte and the continuation bytes after it are one fault.
      do utf8.remove_prefix(1);
      while (!utf8.empty() && (static_cast<uint8_t>(utf8[0]) >> 6) == 2);
      continue;
    }
    if (*c < 32 || *c == 127) {
      if (*c == 13 || *c == 26)
        fault(column,
              std::string("a control code that would be ") + std::string(ControlMeaning(*c)) + " in the magazine file");
      else line.bytes += static_cast<char>(*c);  // a control code stays as written
      continue;
    }
    const auto found = CodesOfGlyphs().find(*c);
    if (found == CodesOfGlyphs().end()) {
      fault(column, Shown(*c) + " has no form in code page 437");
      continue;
    }
    if (const std::string_view meaning = ControlMeaning(found->second);
        !meaning.empty() && found->second != kLineFeed) {
      fault(column, Shown(*c) + " is code " + std::to_string(found->second) +
                        " in code page 437, which the magazine takes as " + std::string(meaning) +
                        ", not as a character");
      continue;
    }
    line.bytes += static_cast<char>(found->second);
  }
  return line;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string utf8;
  for (const char byte : cp437) {
    const auto code = static_cast<uint8_t>(byte);
    frontends::AppendUtf8(utf8, code < 32 && code != kLineFeed ? char32_t{code} : frontends::Cp437ToUnicode(code));
  }
  return utf8;
}

std::optional<size_t> Utf8TextAt(std::string_view cp437) {
  std::optional<size_t> first;
  for (std::string_view rest = cp437; !rest.empty();) {
    if (static_cast<uint8_t>(rest[0]) < 0x80) {
      rest.remove_prefix(1);
      continue;
    }
    const size_t at = cp437.size() - rest.size();
    if (!NextCharacter(rest)) return std::nullopt;
    if (!first) first = at;
  }
  return first;
}

std::string_view WithoutSauce(std::string_view ans) {
  if (const std::optional<SauceParts> sauce = FindSauce(ans)) ans.remove_suffix(sauce->bytes);
  if (!ans.empty() && ans.back() == '\x1a') ans.remove_suffix(1);
  return ans;
}

std::optional<SauceFields> ReadSauce(std::string_view ans) {
  const std::optional<SauceParts> sauce = FindSauce(ans);
  if (!sauce) return std::nullopt;
  constexpr size_t kTitleAt = 7, kTitleBytes = 35, kAuthorAt = 42, kAuthorBytes = 20;
  SauceFields fields{Unpadded(sauce->record.substr(kTitleAt, kTitleBytes)),
                     Unpadded(sauce->record.substr(kAuthorAt, kAuthorBytes)), ""};
  if (!sauce->comments.empty()) fields.description = Unpadded(sauce->comments.substr(0, kCommentLineBytes));
  return fields;
}

}  // namespace tools
