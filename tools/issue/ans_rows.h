// An .ans article as an ANSI editor saves it, made into lines the viewer draws whole: a line
// that draws past column 80 (an editor that saves no line ends) or holds more than the 255
// bytes a reader keeps (a colour code before every cell) becomes one line per screen row,
// each with the fewest colour codes that give its cells their colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class AnsRows {
 public:
  struct Taken {
    std::vector<std::string> lines;  // the line itself when it fits or cannot be split
    std::optional<std::string> fault;
  };
  // The lines that stand for the next line of the article, in order; the colour a line
  // leaves is carried to the next, as the writer carries it.
  Taken Take(std::string_view line);

 private:
  uint8_t attr_ = 0x07;  // the writer's attribute after the lines taken so far
};

}  // namespace tools
