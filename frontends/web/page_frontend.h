// The model's screen in the page's canvas, exactly as the VGA draws it (720x400 dots), and
// the page's keys in the model's keyboard buffer. Draws at most once a frame, at the end of
// the vertical retrace, and only when the picture changed; hands the page the words of every
// new page for its screen reader's text. Keeps SOUND.CFG in the browser's local storage
// whenever the magazine has written it anew.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/vga_renderer.h"
#include "frontends/web/dom_keys.h"
#include "platform/pc/machine.h"
#include "platform/pc/scan_out.h"

namespace frontends::web {

// Draws `area` of `image` into the page's canvas.
void DrawOnCanvas(const Image& image, const ScreenArea& area = {});

class PageFrontend {
 public:
  // Draws the machine's screen at the end of every retrace; the page reaches the front-end
  // for keys from now on. It must outlive the machine's run.
  explicit PageFrontend(platform::Machine& machine);
  ~PageFrontend();
  PageFrontend(const PageFrontend&) = delete;
  PageFrontend& operator=(const PageFrontend&) = delete;

  // Puts the words of a key press into the keyboard buffer; false when it has none. Tab
  // hurries the waits or stops hurrying them instead.
  bool Key(std::string_view key, DomModifiers modifiers);
  bool hurrying() const { return machine_.hurry; }
  // The magazine has taken every key typed and waits for another, for the page's tests (a
  // key typed while a screen draws itself may be thrown away).
  bool AwaitsKey() const { return machine_.awaiting_key() && machine_.keyboard.Empty(); }
  // The visible page as text, and the model's time in ms, for the page's tests.
  const std::string& ScreenText();
  double ModelTimeMs() const { return static_cast<double>(machine_.clock.Now()) / platform::kNsPerMs; }

 private:
  // Whether a frame is to be drawn: the first, or one that differs from the last drawn. The
  // machine wakes for the retraces of such frames only.
  bool Wants(const platform::pc::DisplayedFrame& frame) const;
  void Present();
  // Draws the frame as the card shows it with `colours` when it differs from the one shown.
  void Show(platform::pc::FrameColours colours);
  void KeepSoundConfig();
  // Gives the page the words of the frame shown when they differ from the last given.
  void Read();

  platform::Machine& machine_;
  platform::pc::DisplayedFrame shown_, scanned_;
  bool drawn_ = false;
  std::vector<ScreenArea> areas_;  // the areas of the new frame that changed
  Image image_;
  std::vector<platform::KeyWord> keys_;
  std::string text_;
  std::string reading_;             // the words last given to the page: the chosen entry, then the lines
  uint64_t next_config_check_ = 0;  // the model's frame from which SOUND.CFG is looked at again
  int64_t config_stamp_ = 0;        // the last SOUND.CFG kept: its change time in ns, 0 for none
};

}  // namespace frontends::web
