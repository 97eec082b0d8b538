#include "platform/pc/machine.h"

#include <algorithm>
#include <cassert>

#include "platform/bios/bios.h"

namespace platform {

namespace {
void DoNothingHandler() {}
Machine* bound = nullptr;
}  // namespace

void Bind(Machine& m) { bound = &m; }

Machine& machine() {
  assert(bound && "no machine bound");
  return *bound;
}

Machine::Machine(Clock& c) : clock(c) {
  vectors.fill(&DoNothingHandler);
  vectors[kTimerVector] = &bios::TimerInterrupt;
  vectors[kUserTickVector] = &DoNothingHandler;
  SetBiosWord(bios::kBdaCrtcBasePort, platform::kCrtcIndexPort);
  SyncModeData();
  cmos.Set(pc::CalendarTime{}, clock.Now());
  pit.Load(0, clock.Now());
}

// A stream still open (the speaker's own, which no card closes) is played to the end.
Machine::~Machine() { sound_output.Close(clock.Now()); }

uint16_t Machine::BiosWord(uint16_t offset) const {
  return static_cast<uint16_t>(bios_data[offset & 0xFF] | bios_data[(offset + 1) & 0xFF] << 8);
}

void Machine::SyncModeData() {
  bios_data[bios::kBdaVideoMode] = vga.mode;
  SetBiosWord(bios::kBdaColumns, pc::kColumns);
  bios_data[bios::kBdaRowsMinusOne] = static_cast<uint8_t>(vga.rows - 1);
  SetBiosWord(bios::kBdaCharHeight, static_cast<uint16_t>(vga.char_height));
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
  if (poll_source_ == source && poll_value_ == value) {
    // A reader that keeps getting the same answer is spinning until it changes: skip to the
    // last read before the next event, so that its next read is the one that sees it. A few
    // reads pass first, so that two waits in a row keep their exact timing.
    if (++poll_repeats_ >= kSpinReads) {
      const TimeNs last_read = NextEvent(source == kPollInputStatus) - kPortAccessNs;
      if (last_read > clock.Now()) {
        clock.WaitUntil(last_read);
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

void Machine::IdleFor(TimeNs ns) {
  const TimeNs target = clock.Now() + ns;
  Service();
  while (clock.Now() < target) {
    clock.WaitUntil(std::min(target, NextEvent(false)));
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
  std::push_heap(host_events_.begin(), host_events_.end(), [](const HostEvent& a, const HostEvent& b) {
    return a.at != b.at ? a.at > b.at : a.order > b.order;
  });
}

TimeNs Machine::NextEvent(bool status_changes) const {
  TimeNs next = pit.NextTick();
  if (!retrace_hooks_.empty()) next = std::min(next, hooks_due_);
  if (status_changes) next = std::min(next, pc::NextStatusChange(clock.Now()));
  if (!host_events_.empty()) next = std::min(next, host_events_.front().at);
  return next;
}

void Machine::IdleUntilNextEvent(bool status_changes) {
  clock.WaitUntil(NextEvent(status_changes));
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
    const uint64_t hooked_frame = pc::FrameAt(now) + (pc::RetraceEndOf(pc::FrameAt(now)) <= now ? 1 : 0);
    hooks_due_ = pc::RetraceEndOf(hooked_frame);
    for (auto& hook : retrace_hooks_) hook();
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
