// ans2pic SET OUTPUT.cpp PICTURE.ans...: reads and checks each picture (named after its
// file) and writes the C++ source of the set; on any problem it prints
// "PICTURE.ans: row R, column C: reason" for each and exits with 1, writing nothing.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "tools/ans2pic/ans_reader.h"
#include "tools/ans2pic/picture_rules.h"
#include "tools/ans2pic/picture_source.h"

namespace {

struct LoadedPicture {
  std::string name;
  std::unique_ptr<tools::ans2pic::Canvas> canvas;
};

// The checked canvas, or nullptr after printing the problems.
std::unique_ptr<tools::ans2pic::Canvas> Load(const std::filesystem::path& path) {
  const std::string file = path.filename().string();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << file << ": cannot be read\n";
    return nullptr;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const tools::ans2pic::PictureRules* rules = tools::ans2pic::FindRules(path.stem().string());
  if (rules == nullptr) {
    std::cerr << file << ": not the name of one of the nine pictures\n";
    return nullptr;
  }
  const tools::ans2pic::ReadResult converted = tools::ans2pic::ConvertPicture(*rules, bytes);
  for (const tools::ans2pic::Problem& p : converted.problems) std::cerr << tools::ans2pic::ProblemLine(file, p) << "\n";
  if (!converted.problems.empty()) return nullptr;
  return std::make_unique<tools::ans2pic::Canvas>(converted.canvas);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: ans2pic SET OUTPUT.cpp PICTURE.ans...\n";
    return 2;
  }
  const std::filesystem::path output = argv[2];
  std::vector<LoadedPicture> loaded;
  bool ok = true;
  for (int i = 3; i < argc; ++i) {
    const std::filesystem::path path = argv[i];
    auto canvas = Load(path);
    ok = ok && canvas != nullptr;
    loaded.push_back({path.stem().string(), std::move(canvas)});
  }
  if (!ok) {
    std::filesystem::remove(output);
    return 1;
  }
  std::vector<tools::ans2pic::NamedCanvas> set;
  for (const LoadedPicture& p : loaded) set.push_back({p.name, p.canvas.get()});
  std::ofstream out(output, std::ios::binary);
  out << tools::ans2pic::PictureSetSource(argv[1], set);
  if (!out) {
    std::cerr << output.string() << ": cannot be written\n";
    return 1;
  }
  return 0;
}
