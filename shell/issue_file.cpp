// The issue file's layout: the bytes read into the issue's words and pictures, and written
// from them.
#include "shell/issue_file.h"

#include <algorithm>
#include <cstring>

namespace shell {
namespace {

constexpr std::string_view kMagic = "MVIS";
constexpr std::string_view kWordsTag = "WORD";
constexpr std::string_view kPictureTag = "PICT";
constexpr size_t kMaxName = 40, kMaxNumber = 8;
constexpr char kEsc = 27;

// Walks a cursor over the bytes. A fixed-size read that would pass the end returns none and leaves
// the cursor in place, so `at_` stays at or below the size and `bytes_.size() - at_` cannot wrap.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ == bytes_.size(); }
  std::optional<uint8_t> Byte() {
    if (at_ >= bytes_.size()) return std::nullopt;
    return bytes_[at_++];
  }
  std::optional<uint32_t> Le32() {
    if (bytes_.size() - at_ < 4) return std::nullopt;
    // Low byte first: 04 02 00 00 gives 4 + 2 * 256 = 516. The top byte is widened to unsigned
    // before its shift because 128 or more shifted by 24 does not fit a signed int.
    const uint32_t value = bytes_[at_] | bytes_[at_ + 1] << 8 | bytes_[at_ + 2] << 16 | uint32_t{bytes_[at_ + 3]} << 24;
    at_ += 4;
    return value;
  }
  // Hands out a view into the caller's bytes, not a copy, so those bytes must outlive it. A count
  // of 0 succeeds with an empty view, even at the end.
  std::optional<std::span<const uint8_t>> Take(size_t count) {
    if (bytes_.size() - at_ < count) return std::nullopt;
    const std::span<const uint8_t> taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }
  // A length byte of 0 gives an empty string, which is distinct from none. When the text is cut
  // short, the length byte has already been consumed, so the caller has to give up rather than
  // read on.
  std::optional<std::string> Text() {
    const std::optional<uint8_t> length = Byte();
    if (!length) return std::nullopt;
    const auto taken = Take(*length);
    if (!taken) return std::nullopt;
    return std::string(taken->begin(), taken->end());
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

std::optional<IssueWords> ReadWords(std::span<const uint8_t> data) {
  Reader in(data);
  IssueWords words;
  // The three reads run from left to right, and all of them run even when an earlier one fails.
  // The test below therefore has to look at each one before any value is used.
  auto name = in.Text(), number = in.Text(), scroller = in.Text();
  if (!name || !number || !scroller) return std::nullopt;
  words.magazine_name = *name;
  words.issue_number = *number;
  words.ScrollerText = *scroller;
  for (IssueSection& section : words.sections) {
    auto section_name = in.Text();
    auto count = in.Byte();
    if (!section_name || !count) return std::nullopt;
    // The count byte is taken as it stands, 0 to 255; WordsFault applies the range of 1 to 20
    // later.
    section = {*section_name, *count};
  }
  for (IssueMenuText& entry : words.menu) {
    auto normal = in.Text(), highlighted = in.Text();
    if (!normal || !highlighted) return std::nullopt;
    entry = {*normal, *highlighted};
  }
  // Bytes left over mean that the chunk's length and its texts disagree, so the words are refused
  // as a whole.
  if (!in.AtEnd()) return std::nullopt;
  return words;
}

// Returns the first fault as a message that begins with `what`, or none when the text is sound.
// `longest` itself is still allowed.
std::optional<std::string> PlainFault(std::string_view text, std::string_view what, size_t longest) {
  if (text.empty()) return std::string(what) + " is empty";
  if (text.size() > longest) return std::string(what) + " is longer than " + std::to_string(longest) + " characters";
  for (const char c : text) {
    // Without the cast, a code page 437 character of 128 or more would be negative where char is
    // signed and would count as a control character.
    if (static_cast<uint8_t>(c) < 32 || c == 127) return std::string(what) + " holds a control character";
  }
  return std::nullopt;
}

// The length has to fit one byte. At 256 characters it would be written as 0 with all the text
// behind it, and a reader would lose its place; the limits in WordsFault prevent that.
void PutText(std::string& out, std::string_view text) {
  out += static_cast<char>(text.size());
  out += text;
}

void PutLe32(std::string& out, size_t value) {
  // Writes what Reader::Le32 reads. A picture chunk of 16007 bytes, 3E87 in hexadecimal, gets the
  // length 87 3E 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift & 0xFF);
}

void PutChunk(std::string& out, std::string_view tag, std::string_view data) {
  out += tag;
  PutLe32(out, data.size());
  out += data;
}

}  // namespace

std::string IssueTitle(std::string_view magazine_name, std::string_view issue_number) {
  return std::string(magazine_name) + " #" + std::string(issue_number);
}

std::optional<std::string> LayOutScroller(std::string_view first, std::string_view second) {
  if (first.size() > kScrollerFirstLength || second.size() > kScrollerSecondLength) return std::nullopt;
  std::string text(kScrollerLength, ' ');
  // Each replacement swaps as many blanks as it inserts characters, so the text stays 192 long and
  // a short sentence simply leaves blanks behind it. At full length the first fills offsets 24 to
  // 66 and the second 92 to 143.
  text.replace(kScrollerFirstAt, first.size(), first);
  text.replace(kScrollerSecondAt, second.size(), second);
  return text;
}

namespace {

// Joins the key of the faulty field to a message, and passes "no message" on as "no problem", so
// that callers can test and return in one step.
std::optional<WordsProblem> Problem(std::string key, std::optional<std::string> message) {
  if (!message) return std::nullopt;
  return WordsProblem{std::move(key), std::move(*message)};
}

// Section s of the six (from 0): a plain name of its own, not EOS, and 1 to 20 items.
std::optional<WordsProblem> SectionFault(const IssueWords& words, size_t s) {
  const IssueSection& section = words.sections[s];
  const std::string key = "section " + std::to_string(s + 1);
  if (auto p = Problem(key + " name", PlainFault(section.SectionName, key + "'s name", kMaxSectionName))) return p;
  if (section.SectionName == "EOS") return WordsProblem{key + " name", key + "'s name is EOS, which ends a section"};
  // FindSectionHeader stops at the first line equal to the name, so two sections of one name would
  // show the same items. Looking only at earlier sections meets each pair once and blames the
  // later one.
  for (size_t t = 0; t < s; ++t) {
    if (words.sections[t].SectionName == section.SectionName)
      return WordsProblem{key + " name", key + " has the name of section " + std::to_string(t + 1)};
  }
  if (section.SectionItemCount < 1 || section.SectionItemCount > kMaxSectionItems)
    return WordsProblem{key + " items", key + " has " + std::to_string(section.SectionItemCount) +
                                            " items; the section menu shows 1 to 20"};
  return std::nullopt;
}

// One text of main-menu entry e (from 0): at most 255 bytes, no control character but ESC.
std::optional<WordsProblem> MenuTextFault(const std::string& text, size_t e, bool highlighted) {
  const std::string key = "menu " + std::to_string(e + 1) + (highlighted ? " highlighted" : "");
  const std::string what = "menu entry " + std::to_string(e + 1) + "'s " + (highlighted ? "highlighted" : "normal") +
                           " text";
  if (text.size() > 255) return WordsProblem{key, what + " is longer than 255 bytes"};
  // ESC has to pass because the ANSI colour sequences begin with it. An empty text passes too,
  // unlike a name.
  const bool control = std::any_of(text.begin(), text.end(),
                                   [](char c) { return (static_cast<uint8_t>(c) < 32 && c != kEsc) || c == 127; });
  if (control) return WordsProblem{key, what + " holds a control character"};
  return std::nullopt;
}

}  // namespace

// Reports only the first fault, in the order name, number, running text, sections, menu; mending
// one may bring up the next.
std::optional<WordsProblem> WordsFault(const IssueWords& words) {
  if (auto p = Problem("name", PlainFault(words.magazine_name, "the magazine's name", kMaxName))) return p;
  if (auto p = Problem("number", PlainFault(words.issue_number, "the issue's number", kMaxNumber))) return p;
  if (words.ScrollerText.size() != kScrollerLength)
    return WordsProblem{"running text", "the running text is not 192 characters"};
  for (size_t s = 0; s < words.sections.size(); ++s)
    if (auto p = SectionFault(words, s)) return p;
  for (size_t e = 0; e < words.menu.size(); ++e) {
    if (auto p = MenuTextFault(words.menu[e].normal, e, false)) return p;
    if (auto p = MenuTextFault(words.menu[e].highlighted, e, true)) return p;
  }
  return std::nullopt;
}

namespace {

// The WORD chunk: read once, and sound.
bool ReadWordsChunk(std::span<const uint8_t> body, IssueData& data, std::string& fault) {
  // Tested before reading, so that a second chunk cannot replace the first. The words are stored
  // before they are checked, which does no harm because ParseIssueFile drops all the data when
  // this returns false.
  if (data.words) {
    fault = "it holds the words twice";
    return false;
  }
  data.words = ReadWords(body);
  if (!data.words) {
    fault = "its words are cut short or run on";
    return false;
  }
  if (auto problem = WordsFault(*data.words)) {
    fault = problem->message;
    return false;
  }
  return true;
}

// A PICT chunk: the picture's number, then its 16006 bytes; each of the nine at most once.
bool ReadPictureChunk(std::span<const uint8_t> body, IssueData& data, std::string& fault) {
  // The size is compared first, so an empty chunk is refused before `body[0]` is touched. The
  // number must also be in range here, as it indexes both `pictures` and `kPictureNames` below.
  if (body.size() != 1 + screen::kPictureBytes || body[0] >= screen::kPictureCount) {
    fault = "a picture is not one of the nine or not 16006 bytes";
    return false;
  }
  std::optional<screen::ScreenPicture>& picture = data.pictures[body[0]];
  if (picture) {
    fault = "it holds " + std::string(screen::kPictureNames[body[0]]) + " twice";
    return false;
  }
  // Filling the slot also marks the number as taken: a later chunk with the same one finds it
  // occupied and fails above.
  picture.emplace();
  std::memcpy(picture->bytes.data(), body.data() + 1, picture->bytes.size());
  if (std::memcmp(picture->bytes.data(), screen::kPictureHeader.data(), screen::kPictureHeader.size()) != 0) {
    fault = std::string(screen::kPictureNames[body[0]]) + " is not 80 by 100 cells";
    return false;
  }
  return true;
}

}  // namespace

// All or nothing: one bad chunk discards everything read before it. A file of just the four magic
// bytes is valid and replaces nothing. `fault` is written only on failure.
std::optional<IssueData> ParseIssueFile(std::span<const uint8_t> bytes, std::string& fault) {
  Reader in(bytes);
  const auto magic = in.Take(kMagic.size());
  if (!magic || std::memcmp(magic->data(), kMagic.data(), kMagic.size()) != 0) {
    fault = "it does not start with MVIS";
    return std::nullopt;
  }
  IssueData data;
  while (!in.AtEnd()) {
    const auto tag = in.Take(4);
    const auto length = in.Le32();
    // The body is sought only when a length was read. If fewer than 4 bytes remain, the tag fails
    // without moving the cursor and the length fails as well; a length larger than the rest fails
    // in Take.
    const auto body = length ? in.Take(*length) : std::nullopt;
    if (!tag || !body) {
      fault = "it ends inside a chunk";
      return std::nullopt;
    }
    const std::string_view name(reinterpret_cast<const char*>(tag->data()), 4);
    // Stays false for an unknown tag, so such a chunk ends the parse instead of being skipped.
    bool read = false;
    if (name == kWordsTag) read = ReadWordsChunk(*body, data, fault);
    else if (name == kPictureTag) read = ReadPictureChunk(*body, data, fault);
    else fault = "it holds a chunk " + std::string(name) + " that is neither WORD nor PICT";
    if (!read) return std::nullopt;
  }
  return data;
}

// Writes the words first and then the pictures by number, leaving out what is absent, although the
// parser takes chunks in any order. The fields must follow the order in which ReadWords reads
// them.
std::string IssueFileBytes(const IssueData& data) {
  std::string out(kMagic);
  if (data.words) {
    std::string words;
    PutText(words, data.words->magazine_name);
    PutText(words, data.words->issue_number);
    PutText(words, data.words->ScrollerText);
    for (const IssueSection& section : data.words->sections) {
      PutText(words, section.SectionName);
      words += static_cast<char>(section.SectionItemCount);
    }
    for (const IssueMenuText& entry : data.words->menu) {
      PutText(words, entry.normal);
      PutText(words, entry.highlighted);
    }
    PutChunk(out, kWordsTag, words);
  }
  for (size_t i = 0; i < data.pictures.size(); ++i) {
    if (!data.pictures[i]) continue;
    // One character holding the slot number, which ReadPictureChunk finds as `body[0]`.
    std::string picture(1, static_cast<char>(i));
    picture.append(reinterpret_cast<const char*>(data.pictures[i]->bytes.data()), data.pictures[i]->bytes.size());
    PutChunk(out, kPictureTag, picture);
  }
  return out;
}

}  // namespace shell
