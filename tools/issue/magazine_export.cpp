/*
 * Turns the articles of an open magazine file into UTF-8 text and HTML pages. ReadArticles walks
 * the section table and finds each item; DrawLine sends an article line through the ANSI writer
 * into the bound machine's video memory and reads the top row back as cells. ArticleText and
 * ArticleHtml work from those cells, the latter with the palette from ColoursOf. IssueTitle reads
 * shell::issue, so the issue must still be loaded when the pages are built.
 */
#include "tools/issue/magazine_export.h"

#include <cstdio>
#include <optional>

#include "frontends/cp437.h"
#include "frontends/vga_renderer.h"
#include "platform/bound_machine.h"
#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "screen/ansi.h"
#include "shell/issue.h"
#include "shell/magazine_file.h"
#include "shell/shell_state.h"

namespace tools {

namespace {
constexpr uint8_t kBlankAttribute = 0x07;

// The cast to uint8_t comes first because a signed char would turn codes from 128 up into negative
// numbers.
std::string Utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) frontends::AppendUtf8(out, frontends::Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

// One article line drawn by the ANSI writer on the screen's top row, then read back.
ExportLine DrawLine(const std::string& line) {
  platform::Machine& pc = platform::machine();
  // The row is blanked first, or a short line would keep the tail of the longer one drawn before
  // it. A cell is two bytes, the character and then its attribute.
  for (int column = 0; column < platform::pc::kColumns; ++column) {
    pc.vga.memory[2 * column] = ' ';
    pc.vga.memory[2 * column + 1] = kBlankAttribute;
  }
  screen::AnsiGotoXY(1, 1);
  screen::WriteAnsi(line);
  ExportLine cells;
  // Only the top row is read back, so what the writer wraps onto the next row is not in the cells.
  for (int column = 0; column < platform::pc::kColumns; ++column)
    cells[column] = {frontends::Cp437ToUnicode(pc.vga.memory[2 * column]), pc.vga.memory[2 * column + 1]};
  return cells;
}

// With blinking on, bit 7 is the blink flag and is masked off: attribute 0x9F has background 1
// then, and 9 with blinking off.
int Background(uint8_t attribute, bool blink) { return (attribute >> 4) & (blink ? 7 : 15); }

// The cells of a line without the blank ones at its end.
size_t UsedLength(const ExportLine& line, bool blink) {
  // A space on a coloured background still shows and so counts as used: 0x17 stops the trimming,
  // 0x07 does not. A wholly blank line gives 0.
  size_t n = line.size();
  while (n > 0 && line[n - 1].glyph == U' ' && Background(line[n - 1].attribute, blink) == 0) --n;
  return n;
}

std::string Heading(const ExportedArticle& article) {
  return article.title + "\n" + Byline(article.author) + "\n" + article.description + "\n";
}
}  // namespace

std::string Byline(std::string_view author) {
  if (author.starts_with("by ") || author.find(" by ") != std::string_view::npos) return std::string(author);
  return "by " + std::string(author);
}

std::vector<ExportedArticle> ReadArticles(platform::TextFile& file) {
  platform::TextMode();
  screen::AnsiInit();
  platform::TextColor(kBlankAttribute);
  std::vector<ExportedArticle> articles;
  for (const shell::IssueSection& section : shell::issue.sections) {
    // FindItem is given just the file and the item number, so the section is set in the shell
    // state before the call.
    shell::state.SectionName = section.SectionName;
    for (int item = 1; item <= section.SectionItemCount; ++item) {
      // The file is opened anew for each item, so that the search starts at the first line; both
      // ways out of the loop body close it again.
      platform::Reset(file);
      const std::optional<std::string> title = shell::FindItem(file, item);
      // A missing item ends its section, and the next section is still read.
      if (!title) {
        platform::Close(file);
        break;
      }
      ExportedArticle article;
      article.section = shell::state.SectionName;
      article.item = item;
      article.title = Utf8(*title);
      article.author = Utf8(platform::ReadLn(file, shell::kAuthorLength));
      // Read whole and cut afterwards, because the marker test below needs the line as it stands
      // in the file.
      const std::string description = platform::ReadLn(file);
      article.description = Utf8(description.substr(0, shell::kDescriptionLength));
      bool first = true;
      // If the description is itself the marker, the article is empty, and reading on would take
      // in the next item's lines.
      while (description != shell::ItemMarker && !platform::Eof(file)) {
        const std::string line = platform::ReadLn(file);
        if (line == shell::ItemMarker) break;
        if (!first) article.lines.push_back(DrawLine(line));
        first = false;
      }
      platform::Close(file);
      articles.push_back(std::move(article));
    }
  }
  return articles;
}

ExportColours ColoursOf(const platform::Machine& machine) {
  ExportColours colours;
  const platform::pc::TextColours text = machine.vga.CurrentTextColours();
  for (size_t i = 0; i < text.size(); ++i) {
    // Eight bytes hold "#", six hex digits and the terminating zero.
    char css[8];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", frontends::DacTo8Bit(text[i].r), frontends::DacTo8Bit(text[i].g),
                  frontends::DacTo8Bit(text[i].b));
    colours.css[i] = css;
  }
  colours.blink = machine.vga.blink_enabled;
  return colours;
}

std::string ArticleFileName(const ExportedArticle& article) {
  std::string name;
  // Adding 32 turns an ASCII capital into its small letter: section "InterViews", item 3, gives
  // "interviews-03".
  for (char c : article.section) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  char number[8];
  std::snprintf(number, sizeof number, "-%02d", article.item);
  return name + number;
}

std::string ArticleText(const ExportedArticle& article) {
  std::string out = Heading(article) + "\n";
  for (const ExportLine& line : article.lines) {
    std::string text;
    for (const ExportCell& cell : line) frontends::AppendUtf8(text, cell.glyph);
    // For a row of spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased. Unlike the HTML page, the text also drops spaces on a coloured background.
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + "\n";
  }
  return out;
}

// The issue's title as its issue file gives it, in UTF-8.
std::string IssueTitle() { return Utf8(shell::IssueTitle(shell::issue.magazine_name, shell::issue.issue_number)); }

std::string EscapeHtml(std::string_view utf8) {
  std::string out;
  // Working byte by byte is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or
  // above and match no case. One pass keeps the "&" of an inserted entity from being escaped
  // again.
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {
// The title is escaped here and must come in raw; the body goes in as it is, already HTML.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         EscapeHtml(title) +
         "</title>\n<style>body{background:#000;color:#aaa;font-family:sans-serif}"
         "pre{font-family:monospace;line-height:1.2;overflow-x:auto}a{color:#5ff}</style>\n</head>\n<body>\n" +
         body + "</body>\n</html>\n";
}

std::string Link(const std::string& href, const std::string& text) {
  return "<a href=\"" + href + "\">" + EscapeHtml(text) + "</a>";
}

// Previous, contents, next: the first article's previous and the last one's next are the index.
std::string Navigation(const std::vector<ExportedArticle>& articles, size_t index) {
  const auto neighbour = [&](bool next, const char* label) {
    // Testing the ends first keeps index - 1 from wrapping at 0 and index + 1 inside the list.
    if (next ? index + 1 >= articles.size() : index == 0) return Link("index.html", std::string(label) + ": Contents");
    const ExportedArticle& other = articles[next ? index + 1 : index - 1];
    return Link(ArticleFileName(other) + ".html", std::string(label) + ": " + other.title);
  };
  return "<nav>" + neighbour(false, "Previous") + " | " + Link("index.html", "Contents") + " | " +
         neighbour(true, "Next") + "</nav>\n";
}
}  // namespace

std::string ArticleHtml(const std::vector<ExportedArticle>& articles, size_t index, const ExportColours& colours) {
  const ExportedArticle& article = articles[index];
  const std::string navigation = Navigation(articles, index);
  std::string body = navigation + "<h1>" + EscapeHtml(article.title) + "</h1>\n<p>" +
                     EscapeHtml(Byline(article.author)) + "</p>\n<p>" + EscapeHtml(article.description) + "</p>\n<pre>";
  for (const ExportLine& line : article.lines) {
    const size_t used = UsedLength(line, colours.blink);
    // Neighbouring cells of one attribute share a span. The inner loop moves i on, and its first
    // cell matches by definition, so the outer loop ends.
    for (size_t i = 0; i < used;) {
      const uint8_t attribute = line[i].attribute;
      std::string run;
      for (; i < used && line[i].attribute == attribute; ++i) frontends::AppendUtf8(run, line[i].glyph);
      body += "<span style=\"color:" + colours.css[attribute & 15] +
              ";background:" + colours.css[Background(attribute, colours.blink)] + "\">" + EscapeHtml(run) + "</span>";
    }
    body += "\n";
  }
  body += "</pre>\n" + navigation;
  return Page(article.title + " - " + IssueTitle(), body);
}

std::string IndexHtml(const std::vector<ExportedArticle>& articles) {
  const std::string title = IssueTitle();
  std::string body = "<h1>" + EscapeHtml(title) + "</h1>\n";
  std::string section;
  for (const ExportedArticle& article : articles) {
    // A heading is written when the section changes, so the articles must come grouped by section,
    // as ReadArticles returns them. The first heading has no list to close before it.
    if (article.section != section) {
      body += (section.empty() ? "" : "</ul>\n") + std::string("<h2>") + EscapeHtml(article.section) + "</h2>\n<ul>\n";
      section = article.section;
    }
    const std::string file = ArticleFileName(article);
    body += "<li>" + Link(file + ".html", article.title) + " " + EscapeHtml(Byline(article.author)) + " (" +
            Link(file + ".txt", "text") + "): " + EscapeHtml(article.description) + "</li>\n";
  }
  if (!section.empty()) body += "</ul>\n";
  return Page(title, body);
}

}  // namespace tools
