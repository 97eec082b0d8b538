// issue.txt: the issue's words read with the line of every fault, and written.
#include "tools/issue/issue_words.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tools/issue/cp437_text.h"

namespace tools {
namespace {

// Turns the text of issue.txt into shell::IssueWords and back. ParseIssueWords hands a WordsReader
// its lines one by one; each value is converted to CP437, unescaped and stored at the position of
// its key, and a bad line adds a fault while reading goes on. Words() must come after the last
// line: it looks for missing keys and builds the result only if no fault was told. IssueWordsText
// goes the other way, escaping first and converting to UTF-8 last.
constexpr char kEsc = 27;

// Each of its lines starts with #, so Line() skips it when the written text is read back.
constexpr std::string_view kHeading =
    "# The issue's name and number (window and page titles: \"NAME #NUMBER\"), the two sentences\n"
    "# of the running text of the help and pause screens (at most 43 and 52 characters), and\n"
    "# per section its name (the line that starts it in the magazine file, at most 20\n"
    "# characters), its number of items (1 to 20) and its main-menu entry as the menu draws it,\n"
    "# normal and highlighted (ANSI colours; \\e is the escape character, \\\\ a backslash).\n"
    "# Menu entry 7 ends the magazine. Lines starting with # are comments.\n";

// The keys of the file in the order it is written; a section's and an entry's keys carry its
// number.
std::vector<std::string> Keys() {
  // Words() takes values by their position here: 0 to 3 are these, 4 to 15 the sections, 16 to 29
  // the menu entries. Changing the order means changing the indexes there. The file itself may
  // give its keys in any order.
  std::vector<std::string> keys = {"name", "number", "running text 1", "running text 2"};
  for (int s = 1; s <= 6; ++s) {
    keys.push_back("section " + std::to_string(s) + " name");
    keys.push_back("section " + std::to_string(s) + " items");
  }
  for (int e = 1; e <= 7; ++e) {
    keys.push_back("menu " + std::to_string(e));
    keys.push_back("menu " + std::to_string(e) + " highlighted");
  }
  return keys;
}

// "\e" and "\\" written out; none for another backslash.
std::optional<std::string> Unescaped(std::string_view text, size_t& bad_at) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // The bound check makes a lone backslash at the end a fault instead of a read past the text.
    if (i + 1 < text.size() && (text[i + 1] == 'e' || text[i + 1] == '\\')) {
      out += text[i + 1] == 'e' ? kEsc : '\\';
      // Steps over the second character too, so that \\e gives a backslash and an e, not a
      // backslash and an escape.
      ++i;
      continue;
    }
    bad_at = i;
    return std::nullopt;
  }
  return out;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == kEsc) {
      out += "\\e";
    } else {
      // Doubling the backslash keeps a backslash followed by e in the value apart from a written
      // \e.
      if (c == '\\') out += '\\';
      out += c;
    }
  }
  return out;
}

// The key: value lines of issue.txt, each key once, with every fault at its line and column.
class WordsReader {
 public:
  WordsReader(std::string_view file, IssueWordsRead& read)
      : file_(file), read_(read), values_(keys_.size()), lines_(keys_.size(), 0) {}

  void Line(int number, std::string line) {
    // Lines are split at LF only, so a file with CR LF ends still has its CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') return;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return Fault(number, std::nullopt, "no \"key: value\" here");
    const std::string key = line.substr(0, colon);
    const size_t k = static_cast<size_t>(std::find(keys_.begin(), keys_.end(), key) - keys_.begin());
    if (k == keys_.size()) return Fault(number, 1, "\"" + key + "\" is not a key of " + std::string(kIssueWordsFile));
    if (lines_[k]) return Fault(number, 1, "\"" + key + "\" again (first on line " + std::to_string(lines_[k]) + ")");
    // Set before the value is looked at, so a key with a bad value is not also told as missing.
    lines_[k] = number;
    // One blank after the colon belongs to it; any more are the value's (a menu entry's
    // leading blanks place it).
    const size_t start = colon + 1 < line.size() && line[colon + 1] == ' ' ? colon + 2 : colon + 1;
    Value(number, k, line.substr(start), static_cast<int>(start + 1));
  }

  // The words, once every line is read; none when a fault was told.
  std::optional<shell::IssueWords> Words() {
    for (size_t k = 0; k < keys_.size(); ++k)
      if (!lines_[k]) Fault(1, std::nullopt, "no \"" + keys_[k] + ":\" line");
    // Covers the faults from Line() as well; past this point each value was read without fault.
    if (!read_.faults.empty()) return std::nullopt;
    shell::IssueWords words;
    words.magazine_name = values_[0];
    words.issue_number = values_[1];
    const std::optional<std::string> scroller = shell::LayOutScroller(values_[2], values_[3]);
    if (!scroller) {
      // The first sentence is blamed if it is over its limit, otherwise the second; with both too
      // long only the first is told. Lengths are of the unescaped CP437 bytes.
      const bool first = values_[2].size() > shell::kScrollerFirstLength;
      Fault(lines_[first ? 2 : 3], std::nullopt,
            "the running text's " + std::string(first ? "first" : "second") + " sentence is longer than " +
                std::to_string(first ? shell::kScrollerFirstLength : shell::kScrollerSecondLength) + " characters");
      return std::nullopt;
    }
    words.ScrollerText = *scroller;
    // Section 6 (s = 5) takes positions 14 and 15, and menu entry 7 (e = 6) takes 28 and 29, the
    // last two.
    for (size_t s = 0; s < words.sections.size(); ++s)
      words.sections[s] = {values_[4 + 2 * s], ItemCount(values_[4 + 2 * s + 1])};
    for (size_t e = 0; e < words.menu.size(); ++e) words.menu[e] = {values_[16 + 2 * e], values_[16 + 2 * e + 1]};
    // The problem's key may be just the start of a key: "section 3" would be told at the line of
    // "section 3 name", the first that matches.
    if (const std::optional<shell::WordsProblem> wrong = shell::WordsFault(words)) {
      const auto k =
          std::find_if(keys_.begin(), keys_.end(), [&](const std::string& key) { return key.starts_with(wrong->key); });
      Fault(k != keys_.end() ? lines_[k - keys_.begin()] : 1, std::nullopt, wrong->message);
      return std::nullopt;
    }
    return words;
  }

 private:
  void Fault(int line, std::optional<int> column, const std::string& message) {
    read_.faults.push_back(std::string(file_) + ":" + std::to_string(line) +
                           (column ? ":" + std::to_string(*column) : "") + ": " + message);
  }

  // Key k's value, in UTF-8 from `column` of its line, as the CP437 bytes it stands for.
  void Value(int number, size_t k, const std::string& value, int column) {
    const Cp437Line converted = Utf8ToCp437(value);
    // Both columns are 1-based, hence the minus 1.
    for (const TextFault& bad : converted.faults) Fault(number, column + bad.column - 1, bad.message);
    if (!converted.faults.empty()) return;
    size_t bad_at = 0;
    const std::optional<std::string> unescaped = Unescaped(converted.bytes, bad_at);
    // bad_at is 0-based, so it is added as it is: in "name: a\x" the value starts at column 7, the
    // backslash is at 1, and the fault names column 8.
    if (!unescaped) return Fault(number, column + static_cast<int>(bad_at), "a backslash that is neither \\e nor \\\\");
    values_[k] = *unescaped;
  }

  // One or two digits; anything else is 0, which the words' check refuses.
  static int16_t ItemCount(const std::string& count) {
    // The limit of two digits also keeps std::stoi from throwing on a number too large; "07" gives
    // 7.
    const bool digits = !count.empty() && count.size() <= 2 &&
                        count.find_first_not_of("0123456789") == std::string::npos;
    return static_cast<int16_t>(digits ? std::stoi(count) : 0);
  }

  // A view and a reference: the file's name and the result must outlive the reader.
  std::string_view file_;
  IssueWordsRead& read_;
  // Must stay declared before values_ and lines_, whose sizes the constructor takes from it;
  // members are initialised in the order of their declaration.
  const std::vector<std::string> keys_ = Keys();
  std::vector<std::string> values_;
  std::vector<int> lines_;  // where each key stands, 0 while it has not
};

}  // namespace

IssueWordsRead ParseIssueWords(std::string_view text, std::string_view file) {
  IssueWordsRead read;
  WordsReader reader(file, read);
  // With parentheses in place of the braces this would declare a function.
  std::istringstream in{std::string(text)};
  std::string line;
  // Blank lines and comments are counted too, so the numbers match what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) reader.Line(number, line);
  read.words = reader.Words();
  return read;
}

IssueWordsRead ReadIssueWords(const std::filesystem::path& directory) {
  const std::filesystem::path path = directory / kIssueWordsFile;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The test is on the file's stream, not on text: an empty file sets only text's fail bit, and
  // goes on to be told as missing its keys. A directory can open as a stream on some platforms,
  // hence the second test.
  if (!in || !std::filesystem::is_regular_file(path, error)) {
    IssueWordsRead read;
    read.faults.push_back(path.string() + ": cannot be read");
    return read;
  }
  return ParseIssueWords(text.str(), path.string());
}

std::string IssueWordsText(const shell::IssueWords& words) {
  std::string text(kHeading);
  auto put = [&](const std::string& key, std::string_view value) {
    // The blank after the colon is the one Line() drops, so a value's own leading blanks survive.
    text += key + ": " + Cp437ToUtf8(Escaped(value)) + "\n";
  };
  // Drops the blanks that fill up a sentence's fixed place in the running text; one of blanks
  // alone becomes empty.
  auto trimmed = [](std::string_view sentence) {
    const size_t end = sentence.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : sentence.substr(0, end + 1);
  };
  put("name", words.magazine_name);
  put("number", words.issue_number);
  const std::string_view scroller = words.ScrollerText;
  put("running text 1", trimmed(scroller.substr(shell::kScrollerFirstAt, shell::kScrollerFirstLength)));
  put("running text 2", trimmed(scroller.substr(shell::kScrollerSecondAt, shell::kScrollerSecondLength)));
  // Menu entries 1 to 6 are written beside the section of the same number; entry 7 has no section
  // and follows the loop.
  for (size_t s = 0; s < words.sections.size(); ++s) {
    text += "\n";
    put("section " + std::to_string(s + 1) + " name", words.sections[s].SectionName);
    put("section " + std::to_string(s + 1) + " items", std::to_string(words.sections[s].SectionItemCount));
    put("menu " + std::to_string(s + 1), words.menu[s].normal);
    put("menu " + std::to_string(s + 1) + " highlighted", words.menu[s].highlighted);
  }
  text += "\n";
  put("menu 7", words.menu[6].normal);
  put("menu 7 highlighted", words.menu[6].highlighted);
  return text;
}

}  // namespace tools
