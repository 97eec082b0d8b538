// molvane2-tool png2ans IN.png OUT.ans [--rows N] [--row R]: a picture's .ans made from a PNG,
// 80 columns wide and N rows tall (by default as many as keep its shape) from row R (1), in
// the nearest colours a picture may use, with half blocks where they help.

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/png_writer.h"
#include "tools/ans2pic/image_picture.h"
#include "tools/commands/commands.h"
#include "tools/issue/output_file.h"

namespace tools {
namespace {

std::optional<ans2pic::RgbImage> ReadPng(const char* path, std::string& error) {
  std::optional<frontends::Image> image = frontends::ReadPng(path, &error);
  if (!image) return std::nullopt;
  return ans2pic::RgbImage{image->width, image->height, std::move(image->rgb)};
}

std::optional<int> Number(std::string_view text, int least, int most) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const int value = std::stoi(std::string(text));
  if (value < least || value > most) return std::nullopt;
  return value;
}

}  // namespace

int RunPng2AnsCommand(int argc, char** argv) {
  if (argc < 3) return CommandLineError("png2ans", "takes a PNG file and the .ans file to write");
  std::optional<int> rows, first_row = 1;
  for (int i = 3; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if ((option != "--rows" && option != "--row") || i + 1 >= argc)
      return CommandLineError("png2ans", "takes --rows N and --row R after its files");
    (option == "--rows" ? rows : first_row) = Number(argv[i + 1], 1, ans2pic::kRows);
    if (!(option == "--rows" ? rows : first_row))
      return CommandLineError("png2ans", std::string(option) + " takes a number from 1 to 100");
  }
  std::string error;
  const std::optional<ans2pic::RgbImage> image = ReadPng(argv[1], error);
  if (!image) {
    std::cerr << CommandPrefix("png2ans") << "cannot read " << argv[1] << ": " << error << "\n";
    return 1;
  }
  const int height = rows.value_or(ans2pic::RowsFor(*image));
  const std::string ans = ans2pic::AnsOf(ans2pic::CanvasFromImage(*image, height, *first_row));
  if (const std::optional<std::string> problem = WriteWholeFile(argv[2], ans)) {
    std::cerr << CommandPrefix("png2ans") << *problem << "\n";
    return 1;
  }
  std::cout << CommandPrefix("png2ans") << argv[2] << ": " << image->width << "x" << image->height << " pixels as 80x"
            << height << " cells from row " << *first_row << "\n";
  return 0;
}

}  // namespace tools
