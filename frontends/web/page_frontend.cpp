#include "frontends/web/page_frontend.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <utility>

#include "frontends/glyphs.h"
#include "frontends/hurry_key.h"
#include "frontends/text_dump.h"
#include "frontends/web/screen_reading.h"
#include "frontends/window/changed_areas.h"

namespace frontends::web {

namespace {
constexpr const char* kSoundConfig = "SOUND.CFG";
// How often the front-end looks whether the magazine wrote SOUND.CFG: twice a second.
constexpr uint64_t kConfigCheckFrames = 35;

EM_JS(void, PageDraw, (const uint8_t* rgba, int width, int height, int x, int y, int area_width, int area_height),
      { Module.page.draw(rgba, width, height, x, y, area_width, area_height); });
EM_JS(void, PageAttach, (void* frontend), { Module.page.attach(frontend); });
EM_JS(void, PageRead, (const char* text), { Module.page.read(UTF8ToString(text)); });
EM_JS(void, PageKeepFile, (const char* name), { Module.page.keepFile(UTF8ToString(name)); });

// The added 1 keeps 0 free to mean that stat failed: a file changed at time 0 gets stamp 1.
int64_t ChangeStamp(const char* name) {
  struct stat info {};
  if (stat(name, &info) != 0) return 0;
  return int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec + 1;
}
}  // namespace

void DrawOnCanvas(const Image& image, const ScreenArea& area) {
  // The canvas's pixels, kept between calls: the page copies only the area from them.
  static std::vector<uint8_t> rgba;
  rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  // Cells become dots across, while lines are dots already: columns 10 to 12 give x 90 and width
  // 18.
  const int x = area.first_column * kGlyphWidth, width = (area.end_column - area.first_column) * kGlyphWidth;
  for (int y = area.first_line; y < area.end_line; ++y) {
    const size_t row = static_cast<size_t>(y) * image.width + x;
    const uint8_t* in = image.rgb.data() + row * 3;
    uint8_t* out = rgba.data() + row * 4;
    for (int i = 0; i < width; ++i, in += 3, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = 255;
    }
  }
  PageDraw(rgba.data(), image.width, image.height, x, area.first_line, width, area.end_line - area.first_line);
}

// Taking the stamp of a file that already exists means that only a later change is passed to the
// page.
PageFrontend::PageFrontend(platform::Machine& machine) : machine_(machine), config_stamp_(ChangeStamp(kSoundConfig)) {
  image_.width = kScreenWidth;
  image_.height = kScreenHeight;
  // RenderFrameArea writes into the image without sizing it, so the full buffer has to exist
  // before the first Present.
  image_.rgb.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
  machine_.OnRetrace([this] { Present(); }, [this](const platform::pc::DisplayedFrame& frame) { return Wants(frame); });
  PageAttach(this);
}

// The screen as the magazine left it stays on the page, as on the PC after its program ended:
// its last words (a message written just before it ended) may have had no retrace of their own.
PageFrontend::~PageFrontend() {
  Show(platform::pc::FrameColours::kCurrent);
  PageAttach(nullptr);
}

bool PageFrontend::Key(std::string_view key, DomModifiers modifiers) {
  keys_.clear();
  KeysForDomKey(key, modifiers, keys_);
  for (const auto& word : keys_) {
    if (word == kHurryKey) {
      ToggleHurry(machine_);
    } else {
      machine_.keyboard.Push(word.character, word.scan_code);
    }
  }
  return !keys_.empty();
}

// The reference is to a member that the next call overwrites.
const std::string& PageFrontend::ScreenText() {
  text_ = VisiblePageText(machine_);
  return text_;
}

bool PageFrontend::Wants(const platform::pc::DisplayedFrame& frame) const { return !drawn_ || !(frame == shown_); }

void PageFrontend::Present() {
  // In the model's frames, not in calls: the machine skips the frames nobody wants.
  if (machine_.frame() >= next_config_check_) {
    next_config_check_ = machine_.frame() + kConfigCheckFrames;
    KeepSoundConfig();
  }
  Show(platform::pc::FrameColours::kLatched);
}

void PageFrontend::Show(platform::pc::FrameColours colours) {
  platform::pc::ScanOut(machine_.vga, machine_.frame(), colours, scanned_);
  if (!Wants(scanned_)) return;
  // Only the cells that changed are drawn again when nothing else did (the meters, a menu bar).
  if (drawn_) {
    window::ChangedAreas(shown_, scanned_, areas_);
  } else {
    areas_.assign(1, ScreenArea{});
  }
  std::swap(shown_, scanned_);
  drawn_ = true;
  for (const ScreenArea& area : areas_) {
    RenderFrameArea(shown_, image_, area);
    DrawOnCanvas(image_, area);
  }
  Read();
}

void PageFrontend::Read() {
  const ScreenReading reading = ReadScreen(shown_);
  std::string text = reading.chosen;
  for (const std::string& line : reading.lines) text += '\n' + line;
  if (text == reading_) return;
  reading_ = std::move(text);
  PageRead(reading_.c_str());
}

void PageFrontend::KeepSoundConfig() {
  const int64_t stamp = ChangeStamp(kSoundConfig);
  // A missing file leaves the last stamp as it was, so only a different, nonzero stamp has the
  // file kept.
  if (stamp == config_stamp_ || stamp == 0) return;
  config_stamp_ = stamp;
  PageKeepFile(kSoundConfig);
}

}  // namespace frontends::web
