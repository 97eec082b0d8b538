// The nine full-screen pictures, their display, and smooth scrolling over the tall canvas.
#pragma once

#include <array>
#include <cstdint>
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

// The three sets, each a contiguous run of pictures.
extern const ScreenPicture kExitSet[1];
extern const ScreenPicture kShellSet[4];
extern const ScreenPicture kSetupSet[4];

inline const ScreenPicture& ExitPicture = kExitSet[0];
inline const ScreenPicture& TitlePicture = kShellSet[0];
inline const ScreenPicture& MainMenuPicture = kShellSet[1];
inline const ScreenPicture& SectionMenuPicture = kShellSet[2];
inline const ScreenPicture& ArticlePicture = kShellSet[3];
inline const ScreenPicture& SoundSetupPicture = kSetupSet[0];
inline const ScreenPicture& PausePicture = kSetupSet[1];
inline const ScreenPicture& HelpPicture = kSetupSet[2];
inline const ScreenPicture& IntroLogoPicture = kSetupSet[3];

struct NamedPicture {
  std::string_view name;
  const ScreenPicture* picture;
};
// All nine by name, e.g. "MainMenuPicture"; nullptr for an unknown name.
std::span<const NamedPicture> AllPictures();
const ScreenPicture* FindPicture(std::string_view name);

struct PicturesState {
  uint16_t ScrollLine = 0;  // scan-line offset kept between the scroll operations
};
extern PicturesState pictures;

void ShowPicture(const ScreenPicture& picture, uint8_t row, uint8_t clear);
void SetScrollLine(uint16_t line);
void ScrollPictureUp();
void ScrollPictureDown();

}  // namespace screen
