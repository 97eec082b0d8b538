// The nine full-screen pictures, their display, and smooth scrolling over the tall canvas.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace screen {

// 6-byte header (width 80, height 100, cell bytes 16000, little-endian), then the cells.
struct ScreenPicture {
  std::array<uint8_t, 16006> bytes;
  uint8_t HeightLowByte() const { return bytes[2]; }
  const uint8_t* Cells() const { return bytes.data() + 6; }
};
constexpr int kPictureBytes = 16006;

// The three sets, each a contiguous run of pictures: the program's own.
extern const ScreenPicture kExitSet[1];
extern const ScreenPicture kShellSet[4];
extern const ScreenPicture kSetupSet[4];

// The nine by name, title picture first; an issue file numbers them in this order.
constexpr size_t kPictureCount = 9;
constexpr std::array<std::string_view, kPictureCount> kPictureNames = {
    "TitlePicture", "IntroLogoPicture", "MainMenuPicture",   "SectionMenuPicture", "ArticlePicture",
    "HelpPicture",  "PausePicture",     "SoundSetupPicture", "ExitPicture",
};
// The header every picture has: 80 columns, 100 rows, 16000 bytes of cells.
constexpr std::array<uint8_t, 6> kPictureHeader = {80, 0, 100, 0, 0x80, 0x3E};

struct NamedPicture {
  std::string_view name;
  const ScreenPicture* picture;  // the program's own
};
// All nine by name, in the order of kPictureNames.
std::span<const NamedPicture> AllPictures();
// The program's own picture of that name; nullptr for an unknown name.
const ScreenPicture* FindPicture(std::string_view name);
// Its place in AllPictures; none for an unknown name.
std::optional<size_t> PictureIndex(std::string_view name);

// The pictures the issue brings in place of the program's own, by their place in AllPictures;
// put there at start, none where the issue keeps the program's own.
struct IssuePicturesState {
  std::array<std::optional<ScreenPicture>, kPictureCount> pictures{};
};
extern IssuePicturesState issue_pictures;

// The picture shown: the issue's, else the program's own.
const ScreenPicture& ShownPicture(size_t index);
const ScreenPicture& TitlePicture();
const ScreenPicture& IntroLogoPicture();
const ScreenPicture& MainMenuPicture();
const ScreenPicture& SectionMenuPicture();
const ScreenPicture& ArticlePicture();
const ScreenPicture& HelpPicture();
const ScreenPicture& PausePicture();
const ScreenPicture& SoundSetupPicture();
const ScreenPicture& ExitPicture();

struct PicturesState {
  uint16_t ScrollLine = 0;  // scan-line offset kept between the scroll operations
};
extern PicturesState pictures;

void ShowPicture(const ScreenPicture& picture, uint8_t row, uint8_t clear);
void SetScrollLine(uint16_t line);
void ScrollPictureUp();
void ScrollPictureDown();

}  // namespace screen
