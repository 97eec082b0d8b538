#include "platform/pc/machine.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {
void DoNothingHandler() {}
}  // namespace

// Every vector points at a handler that returns at once until the BIOS fills them.
Machine::Machine(Clock& c) : clock(c) {
  vectors.fill(&DoNothingHandler);
  cmos.Set(pc::CalendarTime{}, clock.Now());
  pit.Load(0, clock.Now());
}

// A stream still open (the speaker's own, which no card closes) is played to the end.
Machine::~Machine() { sound_output.Close(clock.Now()); }

uint16_t Machine::BiosWord(uint16_t offset) const {
  return static_cast<uint16_t>(bios_data[offset & 0xFF] | bios_data[(offset + 1) & 0xFF] << 8);
}

void Machine::SetBiosWord(uint16_t offset, uint16_t value) {
  bios_data[offset & 0xFF] = static_cast<uint8_t>(value);
  bios_data[(offset + 1) & 0xFF] = static_cast<uint8_t>(value >> 8);
}

void Machine::Access(TimeNs cost) {
  clock.Spend(cost);
  poll_source_ = 0;
  Service();
}

uint8_t Machine::Poll(int source, const std::function<uint8_t()>& read) {
  clock.Spend(kPortAccessNs);
  Service();
  const uint8_t value = read();
  if (source == kPollKeyboard) awaiting_key_ = value == 0;
  if (poll_source_ == source && poll_value_ == value) {
    // A reader that keeps getting the same answer is spinning until it changes: skip to the
    // last read before the next event, so that its next read is the one that sees it. A few
    // reads pass first, so that two waits in a row keep their exact timing.
    if (++poll_repeats_ >= kSpinReads) {
      const Wake next = NextWake(source == kPollInputStatus);
      const TimeNs last_read = next.deadline - kPortAccessNs;
      if (last_read > clock.Now()) {
        clock.WaitUntil(last_read, next.latest - kPortAccessNs, WaitSpeed());
        Service();
      }
    }
  } else {
    poll_repeats_ = 0;
  }
  poll_source_ = source;
  poll_value_ = value;
  return value;
}

void Machine::WaitForEvent() {
  IdleUntilNextEvent(false);
  poll_source_ = 0;
}

void Machine::WaitForKey() {
  awaiting_key_ = true;
  while (keyboard.Empty()) WaitForEvent();
  awaiting_key_ = false;
}

void Machine::IdleFor(TimeNs ns) {
  const TimeNs target = clock.Now() + ns;
  Service();
  while (clock.Now() < target) {
    const Wake next = NextWake(false);
    clock.WaitUntil(std::min(target, next.deadline), std::min(target, next.latest), WaitSpeed());
    Service();
  }
  poll_source_ = 0;
}

void Machine::SetSpeaker(const pc::Speaker& state) {
  speaker = state;
  sound_output.SetSpeaker(state, clock.Now());
}

void Machine::CallInterrupt(InterruptHandler handler) {
  const bool saved = interrupt_flag;
  interrupt_flag = false;
  handler();
  interrupt_flag = saved;
}

void Machine::At(TimeNs at, std::function<void()> fn) {
  host_events_.push_back(HostEvent{at, host_event_order_++, std::move(fn)});
  std::push_heap(host_events_.begin(), host_events_.end(),
                 [](const HostEvent& a, const HostEvent& b) { return a.at != b.at ? a.at > b.at : a.order > b.order; });
}

Machine::Wake Machine::NextWake(bool status_changes) {
  const TimeNs now = clock.Now();
  TimeNs exact = host_events_.empty() ? kNever : host_events_.front().at;
  if (status_changes) exact = std::min(exact, pc::NextStatusChange(now));
  const TimeNs tick = pit.NextTick();
  TimeNs hook = kNever;
  if (status_changes && !retrace_hooks_.empty()) {
    hook = hooks_due_;  // a status poll wakes at the retrace end anyway
  } else if (!retrace_hooks_.empty()) {
    hook = WantedRetraceEnd(std::min(exact, tick + kTickLatenessNs));
  }
  if (hook != kNever && wanted_since_ == kNever) wanted_since_ = now;
  // In time order, each goes into the wake-up while it comes before the latest moment of
  // every one taken so far.
  struct Due {
    TimeNs at, latest;
  };
  std::array<Due, 3> due = {{{exact, exact},
                             {tick, tick + kTickLatenessNs},
                             {hook, hook == kNever ? kNever : std::max(hook, wanted_since_ + kPictureLatenessNs)}}};
  std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
  Wake wake{due[0].at, due[0].at};
  TimeNs bound = due[0].latest;
  for (size_t i = 1; i < due.size() && due[i].at <= bound; ++i) {
    wake.latest = due[i].at;
    bound = std::min(bound, due[i].latest);
  }
  return wake;
}

TimeNs Machine::WantedRetraceEnd(TimeNs limit) {
  if (std::any_of(retrace_hooks_.begin(), retrace_hooks_.end(), [](const RetraceHook& h) { return !h.wanted; }))
    return hooks_due_;
  for (uint64_t frame = hooked_frame_;; ++frame) {
    const TimeNs end = pc::RetraceEndOf(frame);
    if (end > limit) return kNever;
    // The observers see the frame count of after the retrace began, and the colours it
    // latches then: those of now, unless it has begun already.
    const bool begun = pc::RetraceStartOf(frame) <= clock.Now();
    pc::ScanOut(vga, frame + 1, begun ? pc::FrameColours::kLatched : pc::FrameColours::kCurrent, coming_);
    for (const RetraceHook& hook : retrace_hooks_)
      if (hook.wanted(coming_)) return end;
  }
}

void Machine::IdleUntilNextEvent(bool status_changes) {
  const Wake next = NextWake(status_changes);
  clock.WaitUntil(next.deadline, next.latest, WaitSpeed());
  Service();
}

void Machine::Service() {
  const TimeNs now = clock.Now();
  sound_output.Pump(now);
  while (pit.NextTick() <= now) {
    pic.Raise();
    pit.Advance();
  }
  if (retrace_due_ <= now) {
    frame_ = pc::FrameAt(now) + (pc::RetraceStartOf(pc::FrameAt(now)) <= now ? 1 : 0);
    retrace_due_ = pc::RetraceStartOf(frame_);
    vga.LatchFrameColours();
  }
  if (!retrace_hooks_.empty() && hooks_due_ <= now) {
    hooked_frame_ = pc::FrameAt(now) + (pc::RetraceEndOf(pc::FrameAt(now)) <= now ? 1 : 0);
    hooks_due_ = pc::RetraceEndOf(hooked_frame_);
    wanted_since_ = kNever;
    for (auto& hook : retrace_hooks_) hook.fn();
  }
  const auto later = [](const HostEvent& a, const HostEvent& b) {
    return a.at != b.at ? a.at > b.at : a.order > b.order;
  };
  while (!host_events_.empty() && host_events_.front().at <= now) {
    std::pop_heap(host_events_.begin(), host_events_.end(), later);
    auto fn = std::move(host_events_.back().fn);
    host_events_.pop_back();
    fn();
  }
  // A handler that enables interrupts and acknowledges early is entered again from one of
  // its own safe points, as on the PC.
  while (interrupt_flag && pic.Deliverable()) {
    pic.Acknowledge();
    CallInterrupt(vectors[kTimerVector]);
  }
}

}  // namespace platform
