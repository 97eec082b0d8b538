#include "tools/issue/magazine_check.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/common/ansi_sequences.h"
#include "screen/ansi.h"
#include "shell/article_viewer.h"
#include "shell/issue.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"

namespace tools {

using namespace shell;

namespace {

constexpr char kEsc = 27;
constexpr char kTab = 9;
constexpr char kBs = 8;
constexpr char kVt = 11;
constexpr char kFf = 12;
constexpr char kBel = 7;
constexpr char kLf = 10;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Text of a line as a person reads it in a message: its ESC as "ESC", other codes below 32
// as their numbers.
std::string Shown(std::string_view text) {
  std::string shown = "\"";
  for (const char c : text) {
    if (c == kEsc) shown += "ESC";
    else if (static_cast<unsigned char>(c) < 32) shown += "<" + std::to_string(static_cast<int>(c)) + ">";
    else shown += c;
  }
  return shown + "\"";
}

std::optional<size_t> SectionOf(std::string_view line) {
  for (size_t s = 0; s < issue.sections.size(); ++s)
    if (issue.sections[s].SectionName == line) return s;
  return std::nullopt;
}

// Letters or digits among drawn characters: words, not a rule or a frame of block and line
// characters.
bool HoldsWords(std::string_view drawn) {
  return std::any_of(drawn.begin(), drawn.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return (code < 128 && std::isalnum(code) != 0) || (code >= 0x80 && code <= 0xA5);  // CP437's accented letters
  });
}

// The most of a line the check holds: one byte past what a reader keeps, so that a longer
// line is known to be longer without being held whole.
constexpr size_t kHeldLineLength = platform::kMaxLineLength + 1;

// A held line's length as a message tells it.
std::string Length(std::string_view line) {
  return line.size() < kHeldLineLength ? std::to_string(line.size())
                                       : "over " + std::to_string(platform::kMaxLineLength);
}

// A line that would be a section's header but for letter case or blanks around it.
bool NearlyHeader(std::string_view line, std::string_view name) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  line = line.substr(first, line.find_last_not_of(' ') - first + 1);
  if (line.size() != name.size()) return false;
  for (size_t i = 0; i < line.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

// One walk over the file's lines as a writer lays them out: header, optional lines, items
// (marker, title, author, description, article), closing marker, "EOS".
class Checker {
 public:
  explicit Checker(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  std::vector<MagazineProblem> Run() {
    for (size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].size() > platform::kMaxLineLength)
        Report(i, "line is " + Length(lines_[i]) + " bytes; the readers keep only the first " +
                      std::to_string(platform::kMaxLineLength));
    size_t i = 0;
    while (i < lines_.size()) i = Step(i);
    if (where_ != Where::kOutside) EndOfFileInSection();
    CheckHeaders();
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const MagazineProblem& a, const MagazineProblem& b) { return a.line < b.line; });
    return std::move(problems_);
  }

 private:
  enum class Where { kOutside, kPreamble, kArticle };

  void Report(size_t index, std::string message, bool note = false) {
    problems_.push_back({static_cast<int>(index + 1), std::move(message), note});
  }

  std::string_view Name() const { return issue.sections[current_].SectionName; }
  int Count() const { return issue.sections[current_].SectionItemCount; }
  std::string ItemName() const { return "item " + std::to_string(item_) + " of section " + Quoted(Name()); }

  bool IsMarker(size_t i) const { return i < lines_.size() && lines_[i] == ItemMarker; }

  // A marker closes the section when "EOS", the end of the file or, once the section holds
  // its items, another section's header follows it.
  bool IsClosingMarker(size_t i) const {
    if (i + 1 >= lines_.size() || lines_[i + 1] == kEndOfSection) return true;
    return item_ >= Count() && SectionOf(lines_[i + 1]).has_value();
  }

  size_t Step(size_t i) {
    const std::string& line = lines_[i];
    if (line.size() > ItemMarker.size() && line.starts_with(ItemMarker))
      Report(i, "line begins with the item marker's two bytes but goes on; it is not a marker");
    return where_ == Where::kOutside ? StepOutside(i) : StepInSection(i);
  }

  // A line outside any section: a header opens one; a stray marker or "EOS" is told.
  size_t StepOutside(size_t i) {
    const std::string& line = lines_[i];
    if (const std::optional<size_t> s = SectionOf(line)) return OpenSection(i, *s, true);
    // A header spelt wrongly is reported once, by the header check; its items are walked
    // as a section's so that they do not count as strays.
    for (size_t s = 0; s < issue.sections.size(); ++s)
      if (headers_[s] == 0 && NearlyHeader(line, issue.sections[s].SectionName)) return OpenSection(i, s, false);
    // Only the first stray line of a run is told: the items of a missing header follow it.
    if (!stray_ && (line == ItemMarker || line == kEndOfSection)) {
      Report(i, line == ItemMarker ? "item marker outside any section" : "\"EOS\" outside any section");
      stray_ = true;
    }
    return i + 1;
  }

  // A line of a section's preamble or of an item's article.
  size_t StepInSection(size_t i) {
    const std::string& line = lines_[i];
    const bool article = where_ == Where::kArticle;
    if (line == ItemMarker) return IsClosingMarker(i) ? CloseSection(i) : OpenItem(i);
    if (article && ++article_lines_ == kMaxArticleLines + 1)
      Report(i, ItemName() + " has more than " + std::to_string(kMaxArticleLines) +
                    " article lines; the viewer counts no further, so no key reaches this line or the ones after it");
    // An "EOS" that another item's marker follows is an article line; the index reading
    // still stops at it.
    if (line == kEndOfSection && article && item_ < Count() && IsMarker(i + 1)) {
      Report(i, "article line \"EOS\" in " + ItemName() + ": reading the section's index stops here, so the " +
                    "menu lists no item after this one");
      return i + 1;
    }
    if (line == kEndOfSection) {
      if (article)
        Report(i, ItemName() + " has no closing marker before \"EOS\": its article runs on into what follows");
      EndSection(i);
      return i + 1;
    }
    if (article) CheckArticleLine(i);
    return i + 1;
  }

  // What the viewer draws of an article line: its width, its faults, and a first line that
  // holds text the viewer never shows.
  void CheckArticleLine(size_t i) {
    // The viewer draws what the reader keeps of the line.
    const ArticleLineWalk walk = WalkArticleLine(std::string_view(lines_[i]).substr(0, platform::kMaxLineLength));
    if (walk.widest > kArticleColumns)
      Report(i,
             "line draws " + std::to_string(walk.widest) +
                 " columns; past column 80 the writer wraps it onto the next row, which the viewer clears "
                 "(or, on the page's last row, onto the footer)",
             true);
    for (const std::string& fault : walk.faults) Report(i, fault);
    if (article_lines_ == 1 && HoldsWords(walk.drawn))
      Report(i,
             "the article's first line holds text, and the viewer never shows that line: leave it "
             "empty, or let it set the colour or draw a rule");
  }

  size_t OpenSection(size_t i, size_t s, bool is_header) {
    current_ = s;
    item_ = 0;
    where_ = Where::kPreamble;
    stray_ = false;
    counted_ = is_header && headers_[s] == 0;
    if (counted_) headers_[s] = i + 1;
    else if (is_header)
      Report(i, "second header line for section " + Quoted(Name()) + "; the readers use only the one at line " +
                    std::to_string(headers_[s]));
    return i + 1;
  }

  size_t OpenItem(size_t marker) {
    ++item_;
    article_lines_ = 0;
    if (counted_ && item_ == Count() + 1)
      Report(marker, "section " + Quoted(Name()) + " holds more items than its " + std::to_string(Count()) +
                         " in the section table; this one and the ones after it are never shown");
    where_ = Where::kArticle;
    constexpr std::string_view kParts[] = {"title", "author", "description"};
    for (size_t k = 0; k < 3; ++k) {
      const size_t at = marker + 1 + k;
      if (at >= lines_.size()) {
        Report(lines_.size() - 1, "the file ends before the " + std::string(kParts[k]) + " of " + ItemName());
        where_ = Where::kPreamble;  // no article began; only the missing "EOS" is left to tell
        return at;
      }
      if (IsMarker(at)) {
        Report(at, "item marker where the " + std::string(kParts[k]) + " of " + ItemName() + " belongs");
        return at;
      }
    }
    const std::string& title = lines_[marker + 1];
    const std::string& author = lines_[marker + 2];
    const std::string& description = lines_[marker + 3];
    const size_t held[] = {kTitleLength, kAuthorLength, kDescriptionLength};
    for (size_t k = 0; k < 3; ++k) {
      const std::string_view kept = std::string_view(lines_[marker + 1 + k]).substr(0, held[k]);
      const auto control =
          std::find_if(kept.begin(), kept.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
      if (control != kept.end())
        Report(marker + 1 + k, std::string(kParts[k]) + " holds the control character " +
                                   std::to_string(static_cast<unsigned char>(*control)) +
                                   "; it is shown as its glyph, as plain text");
    }
    if (title.size() > kTitleLength)
      Report(marker + 1, "title is " + Length(title) + " characters; only the first 30 are shown");
    if (author == kEndOfSection)
      Report(marker + 2, "author line is \"EOS\": reading the section's index stops after this item");
    else if (author.size() > kAuthorLength)
      Report(marker + 2, "author is " + Length(author) + " characters; only the first 30 are shown");
    if (description.size() > kDescriptionFitLength)
      Report(marker + 3,
             "description is " + Length(description) + " characters; only 76 fit the menu row (columns 4 to 79)");
    return marker + 4;
  }

  size_t CloseSection(size_t marker) {
    if (marker + 1 < lines_.size() && lines_[marker + 1] == kEndOfSection) {
      EndSection(marker + 1);
      return marker + 2;
    }
    Report(marker, "no \"EOS\" line after the closing marker of section " + Quoted(Name()));
    EndSection(marker);
    return marker + 1;
  }

  void EndSection(size_t at) {
    if (counted_ && item_ < Count())
      Report(at, "section " + Quoted(Name()) + " has " + std::to_string(item_) + " items; the menu offers " +
                     std::to_string(Count()));
    where_ = Where::kOutside;
  }

  void EndOfFileInSection() {
    const size_t last = lines_.size() - 1;
    if (where_ == Where::kArticle)
      Report(last, "the file ends in the article of " + ItemName() + ": it has no closing marker");
    Report(last, "the file ends inside section " + Quoted(Name()) + " without \"EOS\"");
    EndSection(last);
  }

  void CheckHeaders() {
    for (size_t s = 0; s < issue.sections.size(); ++s) {
      const std::string_view name = issue.sections[s].SectionName;
      const auto first = std::find(lines_.begin(), lines_.end(), name);
      const size_t header = headers_[s];
      if (header == 0) {
        MissingHeader(s, first);
      } else if (static_cast<size_t>(first - lines_.begin()) + 1 < header) {
        Report(first - lines_.begin(), "line equals the section name " + Quoted(name) + " before its header at line " +
                                           std::to_string(header) + ": the search for the section finds this one");
      }
    }
  }

  void MissingHeader(size_t s, std::vector<std::string>::const_iterator first) {
    const std::string_view name = issue.sections[s].SectionName;
    const std::string missing = "no header line for section " + Quoted(name);
    if (first != lines_.end()) {
      Report(first - lines_.begin(), missing + "; the search takes this line inside another item as its header");
      return;
    }
    const auto near =
        std::find_if(lines_.begin(), lines_.end(), [&](const std::string& l) { return NearlyHeader(l, name); });
    if (near != lines_.end()) {
      Report(near - lines_.begin(), missing + "; this line differs from it in letter case or blanks");
      return;
    }
    Report(lines_.empty() ? 0 : lines_.size() - 1, missing + "; the search reads to the end of the file");
  }

  std::vector<std::string> lines_;
  std::vector<MagazineProblem> problems_;
  std::array<size_t, std::tuple_size_v<decltype(IssueState::sections)>>
      headers_{};  // 1-based line of each section's header, 0 for none
  Where where_ = Where::kOutside;
  size_t current_ = 0;
  int item_ = 0;
  int article_lines_ = 0;  // of the current item, as the viewer counts them
  bool counted_ = false;   // false in a second or misspelt header's section, whose items no reader sees
  bool stray_ = false;     // a stray marker or "EOS" outside the sections was told since the last header
};

// The faults of one escape sequence in an article line, from what the writer does with it.
void SequenceFaults(std::string_view text, const screen::AnsiSequenceEffect& effect, std::vector<std::string>& faults) {
  if (!effect.bracketed) {
    faults.push_back("ESC " + Shown(text.substr(1, 1)) +
                     ": the screen acts only on ESC [ sequences and drops the character after ESC");
    return;
  }
  const std::string sequence = Shown(text.substr(0, effect.length));
  if (effect.command == platform::AnsiCommand::kNone) {
    faults.push_back(sequence + ": the screen does not act on this sequence; it drops it");
  } else if (effect.command == platform::AnsiCommand::kEraseDisplay) {
    faults.push_back(sequence + " clears the whole screen, the viewer's picture and its footer with it");
  } else if (effect.command == platform::AnsiCommand::kGraphicRendition) {
    std::string unknown;
    bool extended = false;
    for (const int n : effect.numbers) {
      extended = extended || n == 38 || n == 48;
      if (platform::AnsiRenditionOf(n).graphic == platform::AnsiGraphic::kNone)
        unknown += (unknown.empty() ? "" : ", ") + std::to_string(n);
    }
    if (extended)
      faults.push_back(sequence +
                       " is a 256-colour or true-colour code: the screen knows only 30 to 37 and 40 to 47, "
                       "and takes its other numbers as codes of their own (5 as blink)");
    else if (!unknown.empty())
      faults.push_back(sequence + ": the screen does nothing with " + unknown +
                       "; it knows 0, 1, 5, 7, 30 to 37 and 40 to 47");
  }
}

}  // namespace

int DrawnColumns(std::string_view line) { return WalkArticleLine(line).widest; }

// The column follows the writer's cursor but runs on past column 80 where the writer wraps
// onto the next row, so that the line's width shows; rows are not followed.
ArticleLineWalk WalkArticleLine(std::string_view line) {
  ArticleLineWalk walk;
  int x = 1, saved_x = 0;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == kEsc) {
      const screen::AnsiSequenceEffect effect = screen::AnsiEffectOf(line.substr(i));
      if (effect.length == 0) {
        walk.faults.push_back(
            "an escape sequence is left open at the line's end; the next line's first characters "
            "would end it");
        break;
      }
      SequenceFaults(line.substr(i), effect, walk.faults);
      i += effect.length;
      switch (effect.command) {
        case platform::AnsiCommand::kCursorPosition:
        case platform::AnsiCommand::kCursorForward:
        case platform::AnsiCommand::kCursorBack:
        case platform::AnsiCommand::kEraseDisplay: {
          auto column = static_cast<uint16_t>(x);
          uint16_t row = 1;
          screen::AnsiMoveCursor(effect.command, effect.numbers, column, row);
          // Past column 80 a move forward stays where the line has run on to.
          x = effect.command == platform::AnsiCommand::kCursorForward ? std::max<int>(x, column) : column;
          break;
        }
        case platform::AnsiCommand::kSaveCursor: saved_x = x; break;
        case platform::AnsiCommand::kRestoreCursor: x = saved_x; break;
        default: break;
      }
      continue;
    }
    ++i;
    if (c == kTab) {
      x = (x / 8 + 1) * 8;
    } else if (c == kBs) {
      x = std::max(x - 1, 1);
    } else if (c == kVt || c == kFf) {
      x = 1;
    } else if (c != kBel && c != kLf) {
      walk.widest = std::max(walk.widest, x);
      walk.drawn += c;
      ++x;
    }
  }
  return walk;
}

std::vector<MagazineProblem> CheckMagazine(platform::TextFile& file) {
  std::vector<std::string> lines;
  while (!platform::Eof(file)) lines.push_back(platform::ReadLn(file, kHeldLineLength));
  return Checker(std::move(lines)).Run();
}

std::vector<MagazineProblem> CheckMagazineLines(const std::vector<std::string_view>& lines) {
  std::vector<std::string> held;
  held.reserve(lines.size());
  for (const std::string_view line : lines) held.emplace_back(line.substr(0, kHeldLineLength));
  return Checker(std::move(held)).Run();
}

std::string Told(const MagazineProblem& problem) { return (problem.note ? "note: " : "") + problem.message; }

std::string Counted(size_t problems, size_t notes) {
  std::string text = problems == 0 ? "no problems"
                                   : std::to_string(problems) + (problems == 1 ? " problem" : " problems");
  if (notes > 0) text += ", " + std::to_string(notes) + (notes == 1 ? " note" : " notes");
  return text;
}

int WriteCheckReport(std::ostream& out, std::string_view file_label, const std::vector<MagazineProblem>& problems) {
  for (const MagazineProblem& p : problems) out << file_label << ":" << p.line << ": " << Told(p) << "\n";
  const auto notes =
      static_cast<size_t>(std::count_if(problems.begin(), problems.end(), [](const auto& p) { return p.note; }));
  out << file_label << ": " << Counted(problems.size() - notes, notes) << "\n";
  return problems.size() == notes ? 0 : 1;
}

}  // namespace tools
