// ShowPicture and the retrace-paced scrolling of the display start over the tall canvas.
#include <cstring>

#include "platform/platform.h"
#include "platform/runtime/program_image.h"
#include "screen/pictures/pictures.h"
#include "screen/text_screen.h"

namespace screen {

PicturesState pictures;
namespace {
[[maybe_unused]] const bool pictures_in_image = platform::ModuleState(pictures);
}  // namespace

namespace {
constexpr uint8_t kRetraceBit = platform::kStatusVerticalRetrace;
constexpr uint16_t kInputStatusPort = platform::kInputStatus1Port;
constexpr uint16_t kCrtcPort = platform::kCrtcIndexPort;
constexpr uint16_t kSlideLines = 400;
// Must divide kSlideLines, since both scroll loops end on an exact match.
constexpr uint16_t kSlideStep = 20;
}  // namespace

void ShowPicture(const ScreenPicture& picture, uint8_t row, uint8_t clear) {
  // Any value but 1 leaves the page as it is, and the picture is laid over it.
  if (clear == 1) ClearTextPage();
  // Rows count from 1, so row 1 starts at offset 0.
  const size_t offset = static_cast<size_t>(row - 1) * kBytesPerRow;
  // Kept inside the 32 KiB window whatever the row.
  const size_t bytes =
      std::min<size_t>(size_t{picture.HeightLowByte()} * kBytesPerRow, offset < 32768 ? 32768 - offset : 0);
  // 16000 is the size of a picture's cells, so a larger height byte cannot read beyond them.
  std::memcpy(platform::ScreenMemory() + offset, picture.Cells(), std::min<size_t>(bytes, 16000));
}

void SetScrollLine(uint16_t line) {
  const uint16_t start = static_cast<uint16_t>((line / 16) * 80);
  // The low byte picks the CRTC register and the high byte is its value: start 480 (0x01E0) goes
  // out as 0x010C and 0xE00D.
  platform::PortOut16(kCrtcPort, static_cast<uint16_t>((start & 0xFF00) | 0x0C));
  platform::PortOut16(kCrtcPort, static_cast<uint16_t>((start & 0x00FF) << 8 | 0x0D));
  WaitVerticalRetrace();
  while ((platform::PortIn8(kInputStatusPort) & kRetraceBit) == 0) {
  }
  // The left-over 0..15 lines go to the preset row scan register, once the retrace bit has been
  // seen set.
  platform::PortOut16(kCrtcPort, static_cast<uint16_t>((line % 16) << 8 | 0x08));
  WaitVerticalRetrace();
  while ((platform::PortIn8(kInputStatusPort) & kRetraceBit) != 0) {
  }
}

void ScrollPictureDown() {
  pictures.ScrollLine = 0;
  do {
    SetScrollLine(pictures.ScrollLine);
    pictures.ScrollLine = static_cast<uint16_t>(pictures.ScrollLine + kSlideStep);
  } while (pictures.ScrollLine != kSlideLines);
  SetScrollLine(kSlideLines);
}

void ScrollPictureUp() {
  pictures.ScrollLine = kSlideLines;
  do {
    SetScrollLine(pictures.ScrollLine);
    pictures.ScrollLine = static_cast<uint16_t>(pictures.ScrollLine - kSlideStep);
  } while (pictures.ScrollLine != 0);
  SetScrollLine(0);
}

}  // namespace screen
