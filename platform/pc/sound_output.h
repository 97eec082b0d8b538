// The sound card's output: a ring buffer the card writes into the way it would fill its DMA
// buffer, and a play position. A sink chosen by the host takes the played sound: nothing (the
// default), a WAV file, an in-memory capture, or the host's audio device. The PC speaker is
// mixed into it, and plays on a stream of its own when no card does.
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

#include "platform/common/sound_format.h"
#include "platform/pc/clock.h"
#include "platform/pc/speaker.h"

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

  // The speaker's own stream when no card is open: it plays from model time 0, so that a
  // recording of a run without a card holds the speaker at its moments.
  static constexpr SoundFormat kSpeakerFormat{44100, 1, 16};
  // The speaker's square wave, this far from silence in 16-bit samples (8-bit: a 256th).
  static constexpr int kSpeakerLevel = 6000;

  // The PC speaker switched at `now`: a square wave at its frequency is mixed into every
  // channel from the frame of `now` on (for a device that pulls, from the next frame
  // written). Switched on with no card open, it opens the speaker's own stream.
  void SetSpeaker(const Speaker& speaker, TimeNs now);
  // Opens the speaker's own stream, from model time 0, when nothing is open: for a recording
  // that holds the run from its start though no card may ever play (a card that opens
  // later replaces it, as it replaces a stream the speaker opened).
  void OpenSpeakerStream();
  // Called at the machine's safe points: keeps the speaker's own stream played up to `now`.
  void Pump(TimeNs now) {
    if (speaker_stream_ && now >= next_pump_ns_) PumpSpeakerStream(now);
  }

 private:
  struct SpeakerChange {
    uint64_t frame;  // of the stream, from which it sounds
    Speaker speaker;
  };

  bool OpenStream(const SoundFormat& format, TimeNs start);
  bool SpeakerSilentIn(uint64_t first, size_t frames) const;
  // Adds the speaker to `frames` frames that begin at stream frame `first`; the frames are
  // mixed in order, each once.
  void MixSpeaker(uint8_t* data, uint64_t first, size_t frames);
  void PumpSpeakerStream(TimeNs now);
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
  std::vector<uint8_t> mixed_;                // a pulled stream's frames with the speaker added
  Speaker speaker_;                           // as last switched
  SpeakerChange speaker_now_{0, {}};          // in force from its frame on
  std::vector<SpeakerChange> speaker_later_;  // switched since, not yet mixed, in order
  bool speaker_stream_ = false;               // the open stream is the speaker's own
  TimeNs next_pump_ns_ = 0;
};

}  // namespace platform::pc
