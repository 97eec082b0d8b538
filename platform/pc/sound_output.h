// The sound card's output: a ring buffer the card writes into the way it would fill its DMA
// buffer, and a play position. A sink chosen by the host takes the played sound: nothing (the
// default), a WAV file, an in-memory capture, or the host's audio device.
//
// Two kinds of sinks. A passive sink (none, WAV, capture) is handed the frames that the play
// position has passed, and the play position advances with the machine's clock, so a
// recording in virtual time is exact. A pulling sink (the host's audio device) takes frames
// from the ring on its own thread; what it has taken is the play position.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/sound_format.h"

namespace platform::pc {

// A lock-free single-producer single-consumer byte ring: the card writes, one reader reads.
class SoundRing {
 public:
  explicit SoundRing(size_t capacity_bytes);
  void Reset();
  size_t Free() const;
  size_t Available() const;
  // Both copy at most what fits / what is there and return the byte count.
  size_t Write(const uint8_t* data, size_t bytes);
  size_t Read(uint8_t* data, size_t bytes);

 private:
  std::vector<uint8_t> buffer_;
  std::atomic<uint64_t> read_{0};
  std::atomic<uint64_t> write_{0};
};

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // False when the sink cannot play the format (the card then fails to start).
  virtual bool Open(const SoundFormat& format, SoundRing& ring) = 0;
  virtual void Close() = 0;
  // True for a device that reads the ring itself.
  virtual bool PullsFromRing() const { return false; }
  // A passive sink receives every played byte, in order.
  virtual void Played(const uint8_t* data, size_t bytes) {}
};

class SoundOutput {
 public:
  // How far the card mixes ahead of the play position.
  static constexpr TimeNs kLeadNs = 30 * kNsPerMs;

  SoundOutput();
  // The sink goes first: a device's thread may still be reading the ring.
  ~SoundOutput() { sink_.reset(); }
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // The host's choice of where the sound goes; none when null. Takes effect at the next Open.
  void SetSink(std::unique_ptr<SoundSink> sink) { sink_ = std::move(sink); }

  // The card starts playing at `now`; false when the sink refuses the format.
  bool Open(const SoundFormat& format, TimeNs now);
  // The card stops at `now`: a passive sink gets everything played up to then.
  void Close(TimeNs now);
  const SoundFormat& format() const { return format_; }

  // Frames the card should write now to be kLeadNs ahead of the play position at `now`.
  size_t FramesWanted(TimeNs now);
  // The card's next frames, in the open format. At most FramesWanted frames.
  void Write(const uint8_t* data, size_t frames);

  uint64_t frames_written() const { return frames_written_; }
  // When the card started playing: frame n of the stream is played n / rate seconds later.
  TimeNs started_at() const { return start_ns_; }

 private:
  uint64_t FramesAt(TimeNs now) const;
  // Moves a passive play position on to `now`, handing the played bytes to the sink. When
  // the card has fallen behind, the frames it did not write are silence.
  void Advance(TimeNs now);
  void Deliver(const uint8_t* data, size_t bytes);

  std::unique_ptr<SoundSink> sink_;
  SoundRing ring_;
  SoundFormat format_;
  bool open_ = false;
  bool pulling_ = false;
  TimeNs start_ns_ = 0;
  uint64_t frames_written_ = 0;
  uint64_t frames_played_ = 0;
  std::vector<uint8_t> scratch_;
};

}  // namespace platform::pc
