#include "frontends/web/page_frontend.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <utility>

#include "frontends/text_dump.h"

namespace frontends::web {

namespace {
constexpr const char* kSoundConfig = "SOUND.CFG";
// How often the front-end looks whether the magazine wrote SOUND.CFG: twice a second.
constexpr uint64_t kConfigCheckFrames = 35;

EM_JS(void, PageDraw, (const uint8_t* rgba, int width, int height), { Module.page.draw(rgba, width, height); });
EM_JS(void, PageAttach, (void* frontend), { Module.page.attach(frontend); });
EM_JS(void, PageKeepFile, (const char* name), { Module.page.keepFile(UTF8ToString(name)); });

int64_t ChangeStamp(const char* name) {
  struct stat info {};
  if (stat(name, &info) != 0) return 0;
  return int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec + 1;
}
}  // namespace

void DrawOnCanvas(const Image& image) {
  static std::vector<uint8_t> rgba;
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  rgba.resize(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    rgba[i * 4] = image.rgb[i * 3];
    rgba[i * 4 + 1] = image.rgb[i * 3 + 1];
    rgba[i * 4 + 2] = image.rgb[i * 3 + 2];
    rgba[i * 4 + 3] = 255;
  }
  PageDraw(rgba.data(), image.width, image.height);
}

PageFrontend::PageFrontend(platform::Machine& machine) : machine_(machine), config_stamp_(ChangeStamp(kSoundConfig)) {
  machine_.OnRetrace([this] { Present(); });
  PageAttach(this);
}

PageFrontend::~PageFrontend() { PageAttach(nullptr); }

bool PageFrontend::Key(std::string_view key, DomModifiers modifiers) {
  keys_.clear();
  KeysForDomKey(key, modifiers, keys_);
  for (const auto& word : keys_) machine_.keyboard.Push(word.character, word.scan_code);
  return !keys_.empty();
}

const std::string& PageFrontend::ScreenText() {
  text_ = VisiblePageText(machine_);
  return text_;
}

void PageFrontend::Present() {
  if (++frames_ % kConfigCheckFrames == 0) KeepSoundConfig();
  platform::pc::ScanOut(machine_.vga, machine_.frame(), platform::pc::FrameColours::kLatched, scanned_);
  if (drawn_ && scanned_ == shown_) return;
  std::swap(shown_, scanned_);
  drawn_ = true;
  RenderFrame(shown_, image_);
  DrawOnCanvas(image_);
}

void PageFrontend::KeepSoundConfig() {
  const int64_t stamp = ChangeStamp(kSoundConfig);
  if (stamp == config_stamp_ || stamp == 0) return;
  config_stamp_ = stamp;
  PageKeepFile(kSoundConfig);
}

}  // namespace frontends::web
