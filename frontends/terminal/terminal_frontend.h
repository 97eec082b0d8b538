// The model's screen in the terminal the program runs in, and the terminal's keys in the
// model's keyboard buffer. Draws at most once per vertical retrace, only what changed; with
// the real clock, the model's waits become a poll on the terminal's input.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frontends/terminal/cell_frame.h"
#include "frontends/terminal/colour_depth.h"
#include "frontends/terminal/frame_encoder.h"
#include "frontends/terminal/key_decoder.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/pc/scan_out.h"

namespace frontends::terminal {

// A lone ESC counts as the Esc key when no further byte comes within this time.
constexpr std::chrono::milliseconds kEscapeTimeout{75};
// A frame noted at a retrace is drawn in the first wait at least this long, and at the
// latest in the first wait after a frame's time.
constexpr std::chrono::microseconds kDrawingTime{2000};
constexpr std::chrono::microseconds kLongestDrawDelay{14000};
// How long a note stays in the terminal's title.
constexpr std::chrono::seconds kNoteTime{2};

class TerminalFrontend {
 public:
  // Draws the machine's screen on `output_fd` at every retrace (the terminal should be in
  // the session's raw mode). The front-end must outlive the machine's run.
  TerminalFrontend(platform::Machine& machine, ColourDepth depth, int input_fd, int output_fd);
  ~TerminalFrontend();
  TerminalFrontend(const TerminalFrontend&) = delete;
  TerminalFrontend& operator=(const TerminalFrontend&) = delete;

  // Makes the clock's waits read the terminal: keys go into the keyboard buffer and end
  // the wait; Ctrl+C ends the program with exit code 130, Ctrl+Z stops the process, Ctrl+L
  // draws the whole screen again, Tab hurries the waits or stops hurrying them (the title
  // says which). The clock stands still while the process is stopped.
  void UseForWaits(platform::RealClock& clock);

  // F12 calls `take` (a screenshot) instead of going to the model.
  void OnScreenshotKey(std::function<void()> take) { screenshot_ = std::move(take); }

  // Shows `note` in the terminal's title for kNoteTime, then the title before it again.
  void ShowNote(const std::string& note);

  // Clears the terminal and draws the whole screen again at once (Ctrl+L does it too), for
  // when something else may have written on it.
  void RedrawWhole();

  // Bytes written to the terminal so far.
  uint64_t bytes_written() const { return bytes_written_; }

 private:
  // At a retrace: notes what the card shows, a quick copy. With the real clock the drawing
  // waits for the model's next idle moment, so that the retrace hook does not make a
  // waiter miss the retrace; otherwise it is drawn at once.
  void OnRetrace();
  // Whether a frame is to be drawn: it differs from the last one noted, or the terminal has a
  // new size. The machine wakes for the retraces of such frames only.
  bool Wants(const platform::pc::DisplayedFrame& frame) const;
  void Draw();
  // Sleeps until `until` while reading the input; true when a key went into the model or the
  // program is ending.
  bool Sleep(std::chrono::steady_clock::time_point until);
  void DrawIfDue(std::chrono::steady_clock::time_point until);
  void PutBackTitleIfDue(std::chrono::steady_clock::time_point now);
  bool LookOnceMore(bool input_idle);
  std::chrono::steady_clock::time_point WakeTime(std::chrono::steady_clock::time_point until) const;
  // ppoll's result: above 0 input is waiting, 0 the wait ran out, below 0 a signal came.
  int PollInput(std::chrono::steady_clock::duration wait);
  // Reads what the terminal has sent; true when a key went into the model.
  bool ReadInput();
  bool Deliver();
  void RequestHalt();
  void CheckSize();
  void Write(const std::string& bytes);

  platform::Machine& machine_;
  int input_fd_, output_fd_;
  TerminalPicture shown_;
  platform::pc::DisplayedFrame presented_, scanned_;  // the frame drawn last, and the newest one
  platform::pc::DisplayedFrame captured_;             // the last frame drawn, and it as cells
  CellFrame cells_;
  KeyDecoder decoder_;
  std::vector<KeyWord> keys_;
  std::function<void()> screenshot_;
  std::chrono::steady_clock::time_point escape_deadline_{};
  std::chrono::steady_clock::time_point note_until_{};  // the title's note goes then; none when epoch
  bool input_open_ = true;
  bool waits_are_real_ = false;
  bool draw_pending_ = false;
  std::chrono::steady_clock::time_point pending_since_{};
  bool halt_requested_ = false;
  bool too_small_shown_ = false;
  int terminal_columns_ = 0, terminal_rows_ = 0;
  std::string out_;
  uint64_t bytes_written_ = 0;
};

// The one line shown instead of the screen while the terminal is too small, cut to its width.
std::string TooSmallMessage(int needed_rows, int columns, int rows);

}  // namespace frontends::terminal
