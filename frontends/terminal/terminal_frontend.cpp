/*
 * Carries frames from the machine to the terminal and key bytes the other way. At a retrace,
 * OnRetrace scans the display and notes a changed frame; Draw turns it into cells, encodes them
 * against shown_ and writes the bytes. Without the real clock this happens inside the retrace
 * hook; with it, Sleep draws first, then polls, and passes what it reads through decoder_ to
 * Deliver, which acts on some keys itself and pushes the rest to the model. Signal handlers report
 * a new size or a retaken terminal through flags that CheckSize clears.
 */
#include "frontends/terminal/terminal_frontend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "frontends/hurry_key.h"
#include "frontends/real_clock_waits.h"
#include "frontends/terminal/cell_frame.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/runtime/console.h"

namespace frontends::terminal {

std::string TooSmallMessage(int needed_rows, int columns, int rows) {
  std::string text = "Please make the terminal at least 80x" + std::to_string(needed_rows) + " (it is " +
                     std::to_string(columns) + "x" + std::to_string(rows) + ").";
  // At 10 columns this leaves "Please mak"; a width of zero or less leaves the text whole.
  if (columns > 0 && text.size() > static_cast<size_t>(columns)) text.resize(static_cast<size_t>(columns));
  return text;
}

TerminalFrontend::TerminalFrontend(platform::Machine& machine, ColourDepth depth, int input_fd, int output_fd)
    : machine_(machine), input_fd_(input_fd), output_fd_(output_fd) {
  shown_.depth = depth;
  machine_.OnRetrace([this] { OnRetrace(); },
                     [this](const platform::pc::DisplayedFrame& frame) { return Wants(frame); });
}

void TerminalFrontend::UseForWaits(platform::RealClock& clock) {
  waits_are_real_ = true;
  TerminalSession::HoldWhileStopped(&clock);
  UseRealClockWaits(
      clock, [this](std::chrono::steady_clock::time_point until, bool) { return Sleep(until); }, halt_requested_);
}

TerminalFrontend::~TerminalFrontend() {
  if (waits_are_real_) TerminalSession::HoldWhileStopped(nullptr);
}

void TerminalFrontend::CheckSize() {
  if (!TerminalSession::resized && terminal_columns_ > 0) return;
  // Cleared before the size is read, so a resize that arrives during the read sets the flag again
  // and is seen at the next retrace.
  TerminalSession::resized = 0;
  if (TerminalSession::retaken) {  // a cleared screen with the cursor hidden: draw it all anew
    TerminalSession::retaken = 0;
    const ColourDepth depth = shown_.depth;
    shown_ = TerminalPicture{};
    shown_.depth = depth;
  }
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal_columns_ = size.ws_col;
    terminal_rows_ = size.ws_row;
  } else {  // not a terminal that knows its size: take it as just large enough
    terminal_columns_ = platform::pc::kColumns;
    terminal_rows_ = 28;
  }
  shown_.rows = 0;           // re-centre: draw whole
  too_small_shown_ = false;  // or say again how large the terminal is now
}

bool TerminalFrontend::Wants(const platform::pc::DisplayedFrame& frame) const {
  return TerminalSession::resized || terminal_columns_ == 0 || !(frame == presented_);
}

void TerminalFrontend::OnRetrace() {
  // Most frames show what the last one showed: find that out without building cells.
  platform::pc::ScanOut(machine_.vga, machine_.frame(), platform::pc::FrameColours::kLatched, scanned_);
  if (!Wants(scanned_)) return;
  // Swapping saves a copy: the old frame, now in scanned_, is overwritten by the next scan.
  std::swap(presented_, scanned_);
  // Counted from the first frame not yet drawn; newer frames replace presented_ without putting
  // the deadline off.
  if (!draw_pending_) pending_since_ = std::chrono::steady_clock::now();
  draw_pending_ = true;
  if (!waits_are_real_) Draw();
}

void TerminalFrontend::Draw() {
  draw_pending_ = false;
  CheckSize();
  // captured_ must be the very frame cells_ was built from, since the capture updates cells_ in
  // place; hence it moves on only afterwards.
  CaptureFrame(presented_, cells_, captured_);
  captured_ = presented_;
  const CellFrame& frame = cells_;
  out_.clear();
  if (terminal_columns_ < platform::pc::kColumns || terminal_rows_ < frame.rows) {
    if (!too_small_shown_) {
      out_ = "\x1b[0m\x1b[?25l\x1b[2J\x1b[H" + TooSmallMessage(frame.rows, terminal_columns_, terminal_rows_);
      too_small_shown_ = true;
      // Zero differs from any real row count, so the next frame that fits goes through the
      // centring below.
      shown_.rows = 0;
      shown_.cursor_visible = false;
      shown_.cursor_row = shown_.cursor_column = -1;
    }
  } else {
    if (shown_.rows != frame.rows) {  // first frame, new size or new mode: centre the page
      too_small_shown_ = false;
      shown_.origin_column = (terminal_columns_ - platform::pc::kColumns) / 2;
      // With 30 terminal rows and 25 in the frame the origin is row 2, leaving the odd spare row
      // below.
      shown_.origin_row = (terminal_rows_ - frame.rows) / 2;
    }
    EncodeFrame(shown_, frame, out_);
  }
  Write(out_);
}

void TerminalFrontend::Write(const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(output_fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal has gone; the hang-up signal ends the run
    }
    p += n;
    left -= static_cast<size_t>(n);
    bytes_written_ += static_cast<uint64_t>(n);
  }
}

void TerminalFrontend::ShowNote(const std::string& note) {
  TerminalSession::ShowTitle(note);
  note_until_ = std::chrono::steady_clock::now() + kNoteTime;
}

void TerminalFrontend::RedrawWhole() {
  shown_.rows = 0;
  too_small_shown_ = false;
  if (terminal_columns_ > 0) Draw();  // else the first frame is yet to come, and whole
}

bool TerminalFrontend::Sleep(std::chrono::steady_clock::time_point until) {
  using Clock = std::chrono::steady_clock;
  DrawIfDue(until);
  bool input_idle = false;  // the last wait timed out with nothing to read
  for (;;) {
    const Clock::time_point now = Clock::now();
    PutBackTitleIfDue(now);
    if (decoder_.Pending() && now >= escape_deadline_) {
      decoder_.Flush(keys_);
      if (Deliver()) return true;
    }
    if (halt_requested_ || now >= until) return LookOnceMore(input_idle);
    // Deadlines already past were dealt with above, so the wait handed to ppoll is not negative,
    // which it would refuse.
    const int ready = PollInput(WakeTime(until) - now);
    input_idle = ready == 0;
    if (ready > 0 && ReadInput()) return true;
    // Any other signal just goes round again, with the time left worked out afresh.
    if (ready < 0 && errno == EINTR && TerminalSession::resized) return false;  // redraw at the next retrace
  }
}

void TerminalFrontend::DrawIfDue(std::chrono::steady_clock::time_point until) {
  if (!draw_pending_) return;
  const auto now = std::chrono::steady_clock::now();
  // A 1 ms wait that comes 5 ms after the frame was noted is too short to draw in; at 15 ms it
  // draws regardless.
  if (until - now >= kDrawingTime || now - pending_since_ >= kLongestDrawDelay) Draw();
}

void TerminalFrontend::PutBackTitleIfDue(std::chrono::steady_clock::time_point now) {
  if (note_until_ == std::chrono::steady_clock::time_point{} || now < note_until_) return;
  note_until_ = {};
  TerminalSession::PutBackTitle();
}

// Nothing more to wait for, but the input is looked at once without blocking.
bool TerminalFrontend::LookOnceMore(bool input_idle) {
  // A wait already over when Sleep began has not polled yet, so without this look a model running
  // late would never see a key. After a timed-out poll the look would be wasted.
  if (!halt_requested_ && input_open_ && !input_idle) {
    pollfd p{input_fd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) return ReadInput() || halt_requested_;
  }
  return halt_requested_;
}

// The wait ends at `until`, or sooner for a half-read escape sequence or a title note.
std::chrono::steady_clock::time_point TerminalFrontend::WakeTime(std::chrono::steady_clock::time_point until) const {
  std::chrono::steady_clock::time_point wake = until;
  if (decoder_.Pending() && escape_deadline_ < wake) wake = escape_deadline_;
  if (note_until_ != std::chrono::steady_clock::time_point{} && note_until_ < wake) wake = note_until_;
  return wake;
}

int TerminalFrontend::PollInput(std::chrono::steady_clock::duration wait) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait);
  timespec timeout{static_cast<time_t>(ns.count() / 1'000'000'000), static_cast<long>(ns.count() % 1'000'000'000)};
  pollfd p{input_fd_, POLLIN, 0};
  // Once the input has closed, no descriptor is passed and ppoll is a plain sleep; a closed one
  // would report ready at once and keep the loop spinning.
  return ppoll(&p, input_open_ ? 1 : 0, &timeout, nullptr);
}

bool TerminalFrontend::ReadInput() {
  uint8_t buffer[256];
  const ssize_t n = read(input_fd_, buffer, sizeof buffer);
  if (n <= 0) {
    // End of input or a real error closes the input for good; an interrupted or empty read leaves
    // it open.
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) input_open_ = false;
    return false;
  }
  for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buffer[i], keys_);
  if (decoder_.Pending()) escape_deadline_ = std::chrono::steady_clock::now() + kEscapeTimeout;
  return Deliver();
}

bool TerminalFrontend::Deliver() {
  bool delivered = false;
  for (const KeyWord& key : keys_) {
    if (key == kCtrlC) {
      RequestHalt();
      delivered = true;
      // Keys typed after Ctrl+C are dropped by the clear below.
      break;
    }
    if (key == kCtrlZ) {
      TerminalSession::Suspend();
      continue;
    }
    if (key == kCtrlL) {  // the terminal's picture may be spoilt: clear it and draw it whole
      RedrawWhole();
      continue;
    }
    if (key == kF12 && screenshot_) {
      screenshot_();
      continue;
    }
    if (key == kHurryKey) {
      ShowNote(ToggleHurry(machine_));
      continue;
    }
    machine_.keyboard.Push(key.character, key.scan_code);
    // Keys that the branches above handle with continue leave this false, so the wait goes on
    // after them.
    delivered = true;
  }
  keys_.clear();
  return delivered;
}

void TerminalFrontend::RequestHalt() {
  if (halt_requested_) return;
  halt_requested_ = true;
  platform::HaltAtSafePoint(130);
}

}  // namespace frontends::terminal
