// The PC under the magazine: its hardware blocks, the memory the BIOS and DOS keep their
// state in, one clock, and the delivery of interrupts at safe points.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/common/interrupts.h"
#include "platform/common/model_time.h"
#include "platform/common/processor.h"
#include "platform/pc/clock.h"
#include "platform/pc/cmos.h"
#include "platform/pc/dos_clock.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/pic.h"
#include "platform/pc/pit.h"
#include "platform/pc/scan_out.h"
#include "platform/pc/sound_output.h"
#include "platform/pc/speaker.h"
#include "platform/pc/vga.h"

namespace platform {

// Bus time of one ISA port access, and of a BIOS or DOS service call.
constexpr TimeNs kPortAccessNs = 1'000;
constexpr TimeNs kServiceCallNs = 4'000;
// How late a real-clock wait may serve an event, so that one host wake-up takes several: a
// timer tick a little (the sound is mixed 30 ms ahead of its play position), and a frame an
// observer wants up to a frame after the picture changed (a frame lasts 14.3 ms).
constexpr TimeNs kTickLatenessNs = 2 * kNsPerMs;
constexpr TimeNs kPictureLatenessNs = 14 * kNsPerMs;
// How many times faster than the host's time the model's passes in a wait on time while the
// reader hurries.
constexpr int kHurrySpeed = 8;

class Machine {
 public:
  explicit Machine(Clock& clock);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Clock& clock;
  pc::Vga vga;
  pc::Keyboard keyboard;
  pc::Pit pit;
  pc::Pic pic;
  pc::Cmos cmos;
  pc::Speaker speaker;
  pc::SoundOutput sound_output;
  pc::DosClock dos_clock;
  pc::DosFiles dos_files;
  std::array<uint8_t, 256> bios_data{};  // segment 0040h
  std::array<InterruptHandler, 256> vectors{};
  bool interrupt_flag = true;
  ProcessorClass processor = ProcessorClass::k80386;
  bool bios_started = false;  // the BIOS has filled the vectors and its data area
  // The reader hurries the waits (a front-end's key): every wait on time (Delay, the retrace
  // bit, HLT) passes kHurrySpeed times faster on a clock that sleeps, and nothing else
  // changes. A wait for a key keeps the host's pace, as does everything the program does
  // while it has found no key and looks again (the help's running text).
  bool hurry = false;

  // A hardware access or service call of the main flow: it costs bus time, and it is a safe
  // point where due events happen and a pending interrupt is delivered.
  void Access(TimeNs cost);
  // A status read in a loop (the retrace bit, a key test). The same answer again and again
  // means the caller waits for a change, so the clock goes on to just before the next event.
  uint8_t Poll(int source, const std::function<uint8_t()>& read);
  // Nothing to do until the next event (HLT).
  void WaitForEvent();
  // HLT until a key is in the keyboard buffer (the BIOS's key wait).
  void WaitForKey();
  // Let `ns` of model time pass, handling every event at its moment (the console's Delay).
  void IdleFor(TimeNs ns);
  // The speaker switched by the program: recorded, and heard through the sound output.
  void SetSpeaker(const pc::Speaker& state);
  // Runs a handler as an interrupt: flags pushed, interrupts off, flags restored on return.
  void CallInterrupt(InterruptHandler handler);

  // Host events: `fn` runs at the safe point at or after `at`.
  void At(TimeNs at, std::function<void()> fn);
  // Observers called at the end of every vertical retrace, when the next frame's picture is
  // fixed: the card took the display start when the retrace began and takes the preset row
  // scan now, and programs write the latter inside the retrace. At most one call per frame.
  // `wanted`, when given, tells whether a frame would change what the observer shows: the
  // machine wakes for a retrace only when some observer wants its frame, and otherwise calls
  // the observers at its next safe point after it (frames are skipped then).
  using FrameWanted = std::function<bool(const pc::DisplayedFrame& frame)>;
  void OnRetrace(std::function<void()> fn, FrameWanted wanted = {}) {
    retrace_hooks_.push_back({std::move(fn), std::move(wanted)});
  }
  uint64_t frame() const { return frame_; }
  // The program's last look at the keyboard found no key: it waits for one.
  bool awaiting_key() const { return awaiting_key_; }

  // A word of the BIOS data area (segment 0040h).
  uint16_t BiosWord(uint16_t offset) const;
  void SetBiosWord(uint16_t offset, uint16_t value);

 private:
  static constexpr TimeNs kNever = std::numeric_limits<TimeNs>::max();
  struct HostEvent {
    TimeNs at;
    uint64_t order;
    std::function<void()> fn;
  };

  struct RetraceHook {
    std::function<void()> fn;
    FrameWanted wanted;
  };
  // The next moment something happens, and the latest moment a wait may serve it together
  // with what follows (see Clock::WaitUntil).
  struct Wake {
    TimeNs deadline, latest;
  };

  void Service();
  Wake NextWake(bool status_changes);
  // The end of the first retrace from the next one on whose frame an observer wants, looking
  // no further than `limit`; kNever when there is none.
  TimeNs WantedRetraceEnd(TimeNs limit);
  void IdleUntilNextEvent(bool status_changes);
  // How fast the model's time passes in the wait that follows: see `hurry`.
  int WaitSpeed() const { return hurry && !awaiting_key_ ? kHurrySpeed : 1; }

  uint64_t frame_ = 0;         // retraces begun so far
  uint64_t hooked_frame_ = 0;  // the frame whose retrace end the hooks wait for
  // When the retrace of frame_ begins, and that of hooked_frame_ ends: kept, so that a safe
  // point compares times instead of working them out.
  TimeNs retrace_due_ = pc::RetraceStartOf(0);
  TimeNs hooks_due_ = pc::RetraceEndOf(0);
  std::vector<RetraceHook> retrace_hooks_;
  pc::DisplayedFrame coming_;  // a coming frame, as the observers are asked about it
  // The first wait that found a frame wanted since the hooks last ran: the picture changed
  // just before it, and is to be shown within a frame of then.
  TimeNs wanted_since_ = kNever;
  std::vector<HostEvent> host_events_;
  uint64_t host_event_order_ = 0;
  int poll_source_ = 0;
  uint8_t poll_value_ = 0;
  int poll_repeats_ = 0;
  bool awaiting_key_ = false;  // the program's last look at the keyboard found no key
  static constexpr int kSpinReads = 8;
};

// Poll sources.
constexpr int kPollInputStatus = 1;
constexpr int kPollKeyboard = 2;

}  // namespace platform
