#include "frontends/window/window_frontend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "frontends/glyphs.h"
#include "frontends/hurry_key.h"
#include "frontends/real_clock_waits.h"
#include "platform/runtime/console.h"

namespace frontends::window {

namespace {
constexpr Size kFallbackDesktop{1024, 768};
// Room on the desktop for a window manager's title bar and borders around the window.
constexpr int kFrameAllowance = 48;

// Whether the renderer is OpenGL rasterised on the processor (Mesa's llvmpipe, softpipe or
// swrast, as under Xvfb or without a GPU driver).
bool IsSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string_view text(reinterpret_cast<const char*>(name));
  constexpr std::string_view kSoftware[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
  return std::ranges::any_of(kSoftware,
                             [&](std::string_view software) { return text.find(software) != std::string_view::npos; });
}

// Whether OpenGL in the window may run on a GPU. An X server that has one offers its clients
// direct rendering (DRI3 or DRI2 for Mesa's drivers, NV-GLX for NVIDIA's); Xvfb and servers
// without a GPU driver offer none, and their OpenGL is rasterised on the processor. Other
// video drivers are asked by making a renderer.
bool MayHaveGpuGl(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
      int opcode = 0, event = 0, error = 0;
      if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) return true;
    }
    return false;
  }
#endif
  return true;
}

// The window's renderer, without vsync: presenting must never hold up the model, whose
// frames keep their own time. Where OpenGL is rasterised on the processor, SDL's software
// renderer costs several times less, drawing into memory it shares with the display server;
// it then wants that memory the server's own, not a texture of a GL (the framebuffer
// acceleration hint). There GL is best never touched: a GL renderer made only to find that
// out keeps its worker threads and memory after it is destroyed. SDL_RENDER_DRIVER chooses
// by hand.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const auto software = [window] {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  };
  if (chosen ? SDL_strcasecmp(chosen, "software") == 0 : !MayHaveGpuGl(window)) return software();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (chosen || !renderer || !IsSoftwareGl(renderer)) return renderer;
  SDL_DestroyRenderer(renderer);
  return software();
}

// The display server connection's socket of an X11 window, -1 for other video drivers.
int DisplayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
#endif
  return -1;
}

// Copies `area` of `from` into `to`; false when it held the same dots already.
bool CopyArea(const Image& from, Image& to, const ScreenArea& area) {
  bool changed = false;
  const size_t first = static_cast<size_t>(area.first_column) * kGlyphWidth * 3;
  const size_t end = static_cast<size_t>(area.end_column) * kGlyphWidth * 3;
  for (int y = area.first_line; y < area.end_line; ++y) {
    const size_t row = static_cast<size_t>(y) * kScreenWidth * 3;
    const auto source = from.rgb.begin() + row;
    const auto target = to.rgb.begin() + row;
    if (std::equal(source + first, source + end, target + first)) continue;
    std::copy(source + first, source + end, target + first);
    changed = true;
  }
  return changed;
}

// The area's rectangle in the 720x400 picture.
SDL_Rect PictureRect(const ScreenArea& area) {
  return {area.first_column * kGlyphWidth, area.first_line, (area.end_column - area.first_column) * kGlyphWidth,
          area.end_line - area.first_line};
}

bool IsWholeScreen(const std::vector<ScreenArea>& areas) { return areas.size() == 1 && areas[0] == ScreenArea{}; }

}  // namespace

WindowFrontend::WindowFrontend(platform::Machine& machine, WindowOptions options)
    : machine_(machine), options_(std::move(options)) {
  RenderFrame(platform::pc::ScanOut(machine_.vga, machine_.frame(), platform::pc::FrameColours::kCurrent), image_);
  shown_ = image_;
  machine_.OnRetrace([this] { Present(); }, [this](const platform::pc::DisplayedFrame& frame) { return Wants(frame); });
}

WindowFrontend::~WindowFrontend() { Close(); }

bool WindowFrontend::Open(std::string* error) {
  Close();
  const auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    Close();
    return false;
  };
  // Signals keep their usual meaning; SDL would turn SIGINT and SIGTERM into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
  video_ = true;
  // Only keys, the wheel and the window's own events matter; the rest would only wake the waits.
  for (const uint32_t type :
       {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP})
    SDL_EventState(type, SDL_IGNORE);

  SDL_Rect usable{};
  const Size desktop = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? Size{usable.w, usable.h - kFrameAllowance}
                                                                   : kFallbackDesktop;
  const Size size = InitialWindowSize(desktop, options_.scale, options_.four_by_three);
  const int scale = FittingScale(desktop, options_.scale, options_.four_by_three);
  scale_note_.clear();
  if (options_.scale > scale)
    scale_note_ = "--scale " + std::to_string(options_.scale) + " is larger than the screen (" +
                  std::to_string(desktop.width) + "x" + std::to_string(desktop.height) +
                  " free): " + std::to_string(scale) + " is used";
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, flags);
  if (!window_) return fail("cannot open the window");
  if (options_.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  renderer_ = CreateRenderer(window_);
  if (!renderer_) return fail("cannot draw in the window");
  SDL_RendererInfo info;
  keeps_picture_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  screen_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (!screen_) return fail("cannot make the screen texture");
  SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
  SDL_StartTextInput();
  event_fd_ = DisplayConnection(window_);
  pump_due_ = true;
  stale_ = true;
  return true;
}

void WindowFrontend::Close() {
  if (view_) SDL_DestroyTexture(view_);
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (screen_) SDL_DestroyTexture(screen_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  view_ = prescaled_ = screen_ = nullptr;
  prescaled_size_ = {};
  event_fd_ = -1;
  renderer_ = nullptr;
  window_ = nullptr;
  if (video_) {
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  video_ = false;
}

void WindowFrontend::UseForWaits(platform::RealClock& clock) {
  waits_read_events_ = true;
  UseRealClockWaits(
      clock, [this](std::chrono::steady_clock::time_point until, bool retrace) { return Sleep(until, retrace); },
      halt_requested_);
}

void WindowFrontend::ShowNote(const std::string& note) {
  if (!window_) return;
  SDL_SetWindowTitle(window_, note.c_str());
  note_until_ = std::chrono::steady_clock::now() + kNoteTime;
}

std::string WindowFrontend::title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

void WindowFrontend::EndNoteWhenDue() {
  using Clock = std::chrono::steady_clock;
  if (note_until_ == Clock::time_point{} || Clock::now() < note_until_) return;
  note_until_ = {};
  if (window_) SDL_SetWindowTitle(window_, options_.title.c_str());
}

bool WindowFrontend::Sleep(std::chrono::steady_clock::time_point until, bool retrace) {
  for (;;) {
    EndNoteWhenDue();
    if (halt_requested_) {  // the end is an event of the model now: nothing more to read
      std::this_thread::sleep_until(until);
      return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    if (!window_) {
      std::this_thread::sleep_until(until);
      return false;
    }
    if (WaitForEvents(until, retrace) && HandleQueued()) return true;
  }
}

bool WindowFrontend::WaitForEvents(std::chrono::steady_clock::time_point until, bool retrace) {
  using Clock = std::chrono::steady_clock;
  const auto left = std::max(until - Clock::now(), Clock::duration::zero());
  if (event_fd_ >= 0) {
    // Drawing reads the display server's replies, and with them the events that came before
    // them: those wait in the library, not on the connection.
    if (pump_due_) {
      pump_due_ = false;
      SDL_PumpEvents();
      return true;
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    pollfd connection{event_fd_, POLLIN, 0};
    if (ppoll(&connection, 1, &timeout, nullptr) <= 0) return false;
    SDL_PumpEvents();
    return true;
  }
  // SDL waits in whole milliseconds. A wait for a retrace waits on events for the whole ones
  // and sleeps the rest; any other wait takes the next whole one: one wake-up, not two, at
  // most a millisecond late (the music is mixed 30 ms ahead).
  const auto ms = retrace ? std::chrono::floor<std::chrono::milliseconds>(left).count()
                          : std::chrono::ceil<std::chrono::milliseconds>(left).count();
  if (ms == 0) {
    std::this_thread::sleep_until(until);
    return false;
  }
  return SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)) == 1;
}

bool WindowFrontend::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: RequestHalt(kWindowClosedExitCode); return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        RequestHalt(kWindowClosedExitCode);
        return true;
      }
      stale_ = true;  // shown, exposed, resized, moved to another display: draw again
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: stale_ = true; return false;
    case SDL_KEYDOWN:
      text_follows_ = KeyTypesText(event.key.keysym.mod);
      if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
          (event.key.keysym.mod & KMOD_ALT)) {
        if (!event.key.repeat) ToggleFullscreen();
        return false;
      }
      if (KeyForSdlKey(event.key.keysym.sym, event.key.keysym.mod) == kHurryKey) {
        if (!event.key.repeat) ShowNote(ToggleHurry(machine_));
        return false;
      }
      return HandleKey(event.key.keysym.sym, event.key.keysym.mod);
    case SDL_MOUSEWHEEL:
      return HandleWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
    case SDL_TEXTINPUT:
      if (!text_follows_) return false;
      KeysForText(event.text.text, keys_);
      return Deliver();
    default: return false;
  }
}

bool WindowFrontend::HandleQueued() {
  // Takes what SDL has already read, without asking the display server again.
  bool delivered = false;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) delivered |= Handle(event);
  return delivered;
}

bool WindowFrontend::HandleKey(SDL_Keycode key, uint16_t mod) {
  if (key == SDLK_F12 && screenshot_) {
    screenshot_();
    return false;
  }
  const auto word = KeyForSdlKey(key, mod);
  if (!word) return false;
  if (*word == kCtrlC) {
    RequestHalt(kCtrlCExitCode);
    return true;
  }
  machine_.keyboard.Push(word->character, word->scan_code);
  return true;
}

bool WindowFrontend::HandleWheel(int notches) {
  const KeyWord arrow = platform::PlainWord(notches > 0 ? platform::Key::kUp : platform::Key::kDown);
  for (int i = 0; i < std::abs(notches); ++i) machine_.keyboard.Push(arrow.character, arrow.scan_code);
  return notches != 0;
}

bool WindowFrontend::Deliver() {
  for (const KeyWord& key : keys_) machine_.keyboard.Push(key.character, key.scan_code);
  const bool delivered = !keys_.empty();
  keys_.clear();
  return delivered;
}

void WindowFrontend::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
  stale_ = true;
}

void WindowFrontend::RequestHalt(int exit_code) {
  if (halt_requested_) return;
  halt_requested_ = true;
  platform::HaltAtSafePoint(exit_code);
}

bool WindowFrontend::Wants(const platform::pc::DisplayedFrame& frame) const {
  return !waits_read_events_ || stale_ || !(frame == presented_);
}

void WindowFrontend::Present() {
  if (!renderer_) return;
  if (!waits_read_events_) SDL_PumpEvents();
  HandleQueued();
  // Most frames show what the last one showed: find that out without drawing.
  platform::pc::ScanOut(machine_.vga, machine_.frame(), platform::pc::FrameColours::kLatched, scanned_);
  if (!stale_ && scanned_ == presented_) return;
  // Only the cells that changed are drawn again when nothing else did (the meters, a menu bar).
  if (stale_) {
    areas_.assign(1, ScreenArea{});
  } else {
    ChangedAreas(presented_, scanned_, areas_);
  }
  std::swap(presented_, scanned_);
  // New inputs can still give the same picture (a blinking cell written in the off phase).
  std::erase_if(areas_, [this](const ScreenArea& area) {
    RenderFrameArea(presented_, image_, area);
    const bool changed = CopyArea(image_, shown_, area);
    return !changed && !stale_;
  });
  if (areas_.empty()) return;
  stale_ = false;
  Draw();
}

void WindowFrontend::Draw() {
  for (const ScreenArea& area : areas_) {
    // The texture holds the window's own pixel format, so presenting it is a plain copy.
    const SDL_Rect rect = PictureRect(area);
    // Sized once for the whole picture: resizing it to each area would fill it with zeros first.
    upload_.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    uint32_t* out = upload_.data();
    for (int y = area.first_line; y < area.end_line; ++y) {
      const uint8_t* in = shown_.rgb.data() + (static_cast<size_t>(y) * kScreenWidth + rect.x) * 3;
      for (int x = 0; x < rect.w; ++x, in += 3) *out++ = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    }
    SDL_UpdateTexture(screen_, &rect, upload_.data(), rect.w * 4);
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Rect view = ViewRect({width, height}, options_.four_by_three);
  if (keeps_picture_ && !IsWholeMultiple(view)) {
    DrawScaled(view, {width, height});
  } else if (keeps_picture_ && !IsWholeScreen(areas_)) {
    // SDL's software renderer draws on the window's own surface, which keeps the last
    // picture: only the areas that changed need copying.
    const int scale = view.width / kScreenWidth;
    for (const ScreenArea& area : areas_) {
      const SDL_Rect from = PictureRect(area);
      const SDL_Rect to{view.x + from.x * scale, view.y + from.y * scale, from.w * scale, from.h * scale};
      SDL_RenderCopy(renderer_, screen_, &from, &to);
    }
  } else {
    DrawWhole(view, {width, height});
  }
  SDL_RenderPresent(renderer_);
  pump_due_ = true;
  ++frames_presented_;
}

void WindowFrontend::DrawScaled(const Rect& view, Size output) {
  if (view.width <= 0 || view.height <= 0) return;
  if (!view_ || !(scaler_.size() == Size{view.width, view.height})) {
    if (view_) SDL_DestroyTexture(view_);
    view_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, view.width, view.height);
    if (!view_) return;
    scaler_.Resize({view.width, view.height});
    areas_.assign(1, ScreenArea{});
  }
  if (IsWholeScreen(areas_)) ClearAround(view, output);
  for (const ScreenArea& area : areas_) {
    const Rect part = scaler_.Scale(shown_, area);
    if (part.width <= 0 || part.height <= 0) continue;
    const SDL_Rect from{part.x, part.y, part.width, part.height};
    const SDL_Rect to{view.x + part.x, view.y + part.y, part.width, part.height};
    SDL_UpdateTexture(view_, &from, scaler_.pixels().data() + static_cast<size_t>(part.y) * view.width + part.x,
                      view.width * 4);
    SDL_RenderCopy(renderer_, view_, &from, &to);
  }
}

void WindowFrontend::ClearAround(const Rect& view, Size output) {
  // A picture that fills the window covers it all.
  if (view == Rect{0, 0, output.width, output.height}) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

void WindowFrontend::DrawWhole(const Rect& view, Size output) {
  SDL_Texture* source = screen_;
  if (!IsWholeMultiple(view) && SDL_RenderTargetSupported(renderer_)) {
    const Size size = PrescaledSize(view);
    if (!prescaled_ || !(size == prescaled_size_)) {
      if (prescaled_) SDL_DestroyTexture(prescaled_);
      prescaled_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, size.width, size.height);
      prescaled_size_ = size;
      if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
    }
    if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
      SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = prescaled_;
    }
  }
  ClearAround(view, output);
  if (view.width > 0 && view.height > 0) {
    const SDL_Rect destination{view.x, view.y, view.width, view.height};
    SDL_RenderCopy(renderer_, source, nullptr, &destination);
  }
}

bool WindowFrontend::ReadPixels(Image& image) const {
  if (!renderer_) return false;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, image.rgb.data(), width * 3) == 0;
}

}  // namespace frontends::window
