// The model's screen in an SDL2 window, exactly as the VGA draws it (720x400 dots, smooth
// scrolling, blink, cursor), and the window's keys in the model's keyboard buffer. Draws at
// most once a frame, at the end of the vertical retrace, and only when the picture changed;
// with the real clock, the model's waits become waits on the window's events.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontends/vga_renderer.h"
#include "frontends/window/changed_areas.h"
#include "frontends/window/key_map.h"
#include "frontends/window/sharp_scaler.h"
#include "frontends/window/view_geometry.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace frontends::window {

struct WindowOptions {
  int scale = 0;                     // window size in multiples of the picture; 0: the largest that fits the desktop
  bool four_by_three = false;        // the picture stretched to 4:3, as a VGA monitor showed it
  bool fullscreen = false;           // start on the whole screen (Alt+Enter toggles)
  std::string title = "Molvane #2";  // the issue's, between notes
};

// Exit codes of the ways out that the window adds: closing it, and Ctrl+C in it (as in the
// terminal).
constexpr int kWindowClosedExitCode = 0;
constexpr int kCtrlCExitCode = 130;
// How long a note stays in the window's title.
constexpr std::chrono::seconds kNoteTime{2};

class WindowFrontend {
 public:
  // Draws the machine's screen at the end of every retrace once Open has succeeded. The
  // front-end must outlive the machine's run.
  WindowFrontend(platform::Machine& machine, WindowOptions options);
  ~WindowFrontend();
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  // Starts SDL's video and opens the window; false with the reason in `error` otherwise.
  bool Open(std::string* error);
  // Set by Open when the scale asked for was larger than the screen and a smaller one is
  // used: one line for the reader; empty otherwise.
  const std::string& scale_note() const { return scale_note_; }

  // Makes the clock's waits wait on the window: keys go into the keyboard buffer and end the
  // wait; closing the window or Ctrl+C ends the program through its exit procedures. Tab
  // hurries the waits or stops hurrying them (a held key counts once), and the title says which.
  void UseForWaits(platform::RealClock& clock);

  // F12 calls `take` (a screenshot) instead of going to the model.
  void OnScreenshotKey(std::function<void()> take) { screenshot_ = std::move(take); }

  // Shows `note` as the window's title for kNoteTime (the waits put the title back), then
  // the magazine's name again.
  void ShowNote(const std::string& note);
  // The window's title now; empty without a window.
  std::string title() const;

  // Handles the window's pending events (those SDL has read when the waits read the window),
  // then draws the current frame now if it changed.
  void Present();

  // What the window shows now, at its full output size (read back from the renderer: exact
  // with SDL's software renderer, which keeps the presented picture; a GPU may not).
  bool ReadPixels(Image& image) const;
  // Frames drawn and presented so far.
  uint64_t frames_presented() const { return frames_presented_; }

 private:
  void Close();
  // Whether the retrace of a frame is to be presented: it differs from the last one shown or
  // the window needs drawing, or the waits do not read the window's events, which the retrace
  // then handles. The machine wakes for the retraces of such frames only.
  bool Wants(const platform::pc::DisplayedFrame& frame) const;
  // Waits until `until` on the window's events; true when a key went into the model or the
  // program is ending.
  bool Sleep(std::chrono::steady_clock::time_point until, bool retrace);
  // Waits until `until` or until the window has events; true when SDL's queue may hold some.
  bool WaitForEvents(std::chrono::steady_clock::time_point until, bool retrace);
  // Handles one event; true when it fed a key into the model or ended the program.
  bool Handle(const SDL_Event& event);
  // Handles the events already in SDL's queue; true as for Handle.
  bool HandleQueued();
  bool HandleKey(SDL_Keycode key, uint16_t mod);
  // The wheel scrolls as the arrow keys do: one Up or Down a notch.
  bool HandleWheel(int notches);
  // Puts the keys of a text input into the keyboard buffer; true when there were any.
  bool Deliver();
  void ToggleFullscreen();
  // The magazine's name in the title again once a note's time is over.
  void EndNoteWhenDue();
  // Shows the picture, its texture updated on the areas that changed.
  void Draw();
  // Blacks out the window around `view` (all of it: the picture is drawn over it next).
  void ClearAround(const Rect& view, Size output);
  // Draws the whole picture into `view` of an output of `output` pixels.
  void DrawWhole(const Rect& view, Size output);
  // Draws the areas that changed into a view of no whole multiple, scaled on the processor
  // (for a renderer that keeps the last frame and would scale all of it on the processor too).
  void DrawScaled(const Rect& view, Size output);
  void RequestHalt(int exit_code);

  platform::Machine& machine_;
  WindowOptions options_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;     // the 720x400 picture
  SDL_Texture* prescaled_ = nullptr;  // the picture's dots repeated, for views of no whole multiple
  SDL_Texture* view_ = nullptr;       // the scaled picture, for views of no whole multiple
  SharpScaler scaler_;
  Size prescaled_size_;
  Image image_, shown_;                               // the newest picture, and the one in the window
  platform::pc::DisplayedFrame presented_, scanned_;  // the frame drawn last, and the newest one
  std::vector<ScreenArea> areas_;                     // the areas of the new frame that changed
  std::vector<uint32_t> upload_;                      // one area in the texture's format
  int event_fd_ = -1;                                 // the display server connection, which the waits watch themselves
  bool pump_due_ = false;                             // events may have been read from it outside the waits
  bool keeps_picture_ = false;                        // the renderer draws on a surface that keeps the last frame
  bool stale_ = true;         // the window needs drawing whatever the inputs say (first frame, resize, expose)
  bool text_follows_ = true;  // the last key press types the text input that follows it
  std::vector<KeyWord> keys_;
  std::function<void()> screenshot_;
  std::string scale_note_;
  std::chrono::steady_clock::time_point note_until_{};  // the title's note goes then; none when epoch
  bool halt_requested_ = false;
  bool waits_read_events_ = false;  // the clock's waits read the window, so a frame need not
  uint64_t frames_presented_ = 0;
};

}  // namespace frontends::window
