/*
 * Carries one sound stream from its writer to a sink through a ring of bytes, with the PC
 * speaker's square wave mixed in on the way. Positions are frame counts from the stream's start. A
 * sink that pulls reads the ring itself, so the speaker is mixed in as frames are written;
 * otherwise Advance takes the frames due by model time out of the ring, mixes the speaker in and
 * hands them over. Mixing uses up the queued speaker changes, so frames must be mixed in ascending
 * order.
 */
#include "platform/pc/sound_output.h"

#include <algorithm>
#include <cstring>

namespace platform::pc {

namespace {
constexpr size_t kRingBytes = 1 << 16;
// The largest piece mixed or delivered at once; it must hold at least one frame, or the loops
// below would not progress.
constexpr size_t kScratchBytes = 4096;
// How often the speaker's own stream is fed, well inside the lead.
constexpr TimeNs kSpeakerPumpNs = 5 * kNsPerMs;

// Adds `level` (in 16-bit units) to every channel of one frame, held within the samples' range.
void AddToFrame(uint8_t* frame, const SoundFormat& format, int level) {
  for (int channel = 0; channel < format.channels; ++channel) {
    if (format.bits == 8) {
      // 8-bit samples are unsigned, so the level is scaled down and the sum held at 0..255: 250
      // with a level of 8192 gives 250 + 32, held at 255.
      frame[channel] = static_cast<uint8_t>(std::clamp(frame[channel] + level / 256, 0, 255));
    } else {
      uint8_t* sample = frame + channel * 2;
      const int value = static_cast<int16_t>(sample[0] | sample[1] << 8) + level;
      const auto mixed = static_cast<uint16_t>(std::clamp(value, -32768, 32767));
      sample[0] = static_cast<uint8_t>(mixed);
      sample[1] = static_cast<uint8_t>(mixed >> 8);
    }
  }
}
}  // namespace

SoundRing::SoundRing(size_t capacity_bytes) : buffer_(capacity_bytes) {}

// Neither side may be using the ring here; OpenStream resets it before handing it to the sink.
void SoundRing::Reset() {
  read_.store(0, std::memory_order_release);
  write_.store(0, std::memory_order_release);
}

size_t SoundRing::Free() const { return buffer_.size() - Available(); }

size_t SoundRing::Available() const {
  // Both counters keep growing and are reduced to an index only on access, so a full ring
  // (difference = size) is distinct from an empty one (0).
  return static_cast<size_t>(write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

size_t SoundRing::Write(const uint8_t* data, size_t bytes) {
  const uint64_t w = write_.load(std::memory_order_relaxed);
  const uint64_t r = read_.load(std::memory_order_acquire);
  bytes = std::min<size_t>(bytes, buffer_.size() - static_cast<size_t>(w - r));
  const size_t at = static_cast<size_t>(w % buffer_.size());
  // The copy splits at the end of the buffer: 100 bytes at index 65500 of 65536 go in as 36 there
  // and 64 at the front.
  const size_t first = std::min(bytes, buffer_.size() - at);
  std::memcpy(buffer_.data() + at, data, first);
  std::memcpy(buffer_.data(), data + first, bytes - first);
  // Stored after the copy, with release order, so that a reader that sees the new count also sees
  // the bytes.
  write_.store(w + bytes, std::memory_order_release);
  return bytes;
}

size_t SoundRing::Read(uint8_t* data, size_t bytes) {
  const uint64_t r = read_.load(std::memory_order_relaxed);
  const uint64_t w = write_.load(std::memory_order_acquire);
  bytes = std::min<size_t>(bytes, static_cast<size_t>(w - r));
  const size_t at = static_cast<size_t>(r % buffer_.size());
  const size_t first = std::min(bytes, buffer_.size() - at);
  std::memcpy(data, buffer_.data() + at, first);
  std::memcpy(data + first, buffer_.data(), bytes - first);
  read_.store(r + bytes, std::memory_order_release);
  return bytes;
}

SoundOutput::SoundOutput() : ring_(kRingBytes), scratch_(kScratchBytes), mixed_(kScratchBytes) {}

bool SoundOutput::Open(const SoundFormat& format, TimeNs now) {
  Close(now);
  return OpenStream(format, now);
}

bool SoundOutput::OpenStream(const SoundFormat& format, TimeNs start) {
  ring_.Reset();
  format_ = format;
  // Without a sink the stream still opens and keeps time. On refusal open_ stays false, since both
  // callers arrive with no stream open.
  if (sink_ && !sink_->Open(format_, ring_)) return false;
  open_ = true;
  pulling_ = sink_ && sink_->PullsFromRing();
  start_ns_ = start;
  frames_written_ = 0;
  frames_played_ = 0;
  // A tone already sounding carries over into the new stream, its phase restarting at frame 0.
  speaker_now_ = {0, speaker_};
  speaker_later_.clear();
  return true;
}

void SoundOutput::Close(TimeNs now) {
  if (!open_) return;
  if (!pulling_) Advance(now);
  if (sink_) sink_->Close();
  open_ = false;
  speaker_stream_ = false;
}

void SoundOutput::OpenSpeakerStream() {
  if (open_ || !OpenStream(kSpeakerFormat, 0)) return;
  speaker_stream_ = true;
  next_pump_ns_ = 0;
}

void SoundOutput::SetSpeaker(const Speaker& speaker, TimeNs now) {
  // Opened before speaker_ changes, so the stream begins with the old state and the new one takes
  // effect at its queued frame.
  if (speaker.on) OpenSpeakerStream();
  speaker_ = speaker;
  // The stamp matches where mixing happens: the next frame to be written for a pulling sink, the
  // current model time otherwise.
  if (open_) speaker_later_.push_back({pulling_ ? frames_written_ : FramesAt(now), speaker});
}

bool SoundOutput::SpeakerSilentIn(uint64_t first, size_t frames) const {
  const bool sounds = speaker_now_.speaker.on && speaker_now_.speaker.frequency_hz > 0;
  return !sounds && (speaker_later_.empty() || speaker_later_.front().frame >= first + frames);
}

void SoundOutput::MixSpeaker(uint8_t* data, uint64_t first, size_t frames) {
  if (SpeakerSilentIn(first, frames)) return;
  const uint64_t end = first + frames;
  for (uint64_t f = first; f < end;) {
    // Of several changes due by the same frame, the last one wins.
    while (!speaker_later_.empty() && speaker_later_.front().frame <= f) {
      speaker_now_ = speaker_later_.front();
      speaker_later_.erase(speaker_later_.begin());
    }
    const uint64_t until = speaker_later_.empty() ? end : std::min(end, speaker_later_.front().frame);
    const Speaker& s = speaker_now_.speaker;
    if (s.on && s.frequency_hz > 0) {
      // Two half-periods to a cycle: high in the even ones, counted from the switching.
      for (uint64_t k = f; k < until; ++k) {
        // At 1000 Hz and 8000 frames a second this is (k - start) / 4: four frames high, four low.
        const uint64_t half = (k - speaker_now_.frame) * 2 * s.frequency_hz / format_.rate_hz;
        AddToFrame(data + (k - first) * format_.FrameBytes(), format_, half % 2 == 0 ? kSpeakerLevel : -kSpeakerLevel);
      }
    }
    f = until;
  }
}

void SoundOutput::PumpSpeakerStream(TimeNs now) {
  next_pump_ns_ = now + kSpeakerPumpNs;
  if (!pulling_) {
    Advance(now);
    return;
  }
  // A device that pulls is written silence ahead, the speaker mixed in as it is written.
  const size_t frame = format_.FrameBytes();
  std::fill(scratch_.begin(), scratch_.end(), format_.SilenceByte());
  for (size_t wanted = FramesWanted(now); wanted > 0;) {
    const size_t frames = std::min(wanted, scratch_.size() / frame);
    // For a pulling sink Write mixes in a separate buffer, so scratch_ stays silent for the next
    // round.
    Write(scratch_.data(), frames);
    wanted -= frames;
  }
}

uint64_t SoundOutput::FramesAt(TimeNs now) const {
  if (now <= start_ns_) return 0;
  // The product needs 128 bits: at 44100 Hz it would pass a signed 64-bit range after about 58
  // hours.
  return static_cast<uint64_t>(static_cast<__int128>(now - start_ns_) * format_.rate_hz / kNsPerSecond);
}

void SoundOutput::Deliver(const uint8_t* data, size_t bytes) {
  if (sink_) sink_->Played(data, bytes);
}

// Not for a pulling sink, which is the ring's reader itself. With 80 frames played, 100 written
// and 130 due, it delivers 20 from the ring, then 30 of silence.
void SoundOutput::Advance(TimeNs now) {
  const size_t frame = format_.FrameBytes();
  const uint64_t target = FramesAt(now);
  while (frames_played_ < std::min(target, frames_written_)) {
    const uint64_t frames =
        std::min<uint64_t>(std::min(target, frames_written_) - frames_played_, scratch_.size() / frame);
    const size_t bytes = ring_.Read(scratch_.data(), static_cast<size_t>(frames) * frame);
    MixSpeaker(scratch_.data(), frames_played_, bytes / frame);
    Deliver(scratch_.data(), bytes);
    frames_played_ += frames;
  }
  if (target > frames_written_) {
    while (frames_played_ < target) {
      const uint64_t frames = std::min<uint64_t>(target - frames_played_, scratch_.size() / frame);
      const size_t bytes = static_cast<size_t>(frames) * frame;
      std::fill(scratch_.begin(), scratch_.begin() + static_cast<long>(bytes), format_.SilenceByte());
      MixSpeaker(scratch_.data(), frames_played_, static_cast<size_t>(frames));
      Deliver(scratch_.data(), bytes);
      frames_played_ += frames;
    }
    // The silence counts as written, so a late writer continues from the present instead of
    // filling time already played.
    frames_written_ = target;
  }
}

size_t SoundOutput::FramesWanted(TimeNs now) {
  if (!open_) return 0;
  const size_t frame = format_.FrameBytes();
  if (pulling_) {
    // The device's reads are the play position; an underrun there plays silence without
    // consuming anything, so the card never falls behind it.
    frames_played_ = frames_written_ - ring_.Available() / frame;
  } else {
    Advance(now);
  }
  const uint64_t lead = static_cast<uint64_t>(kLeadNs) * format_.rate_hz / kNsPerSecond;
  // With 1000 frames written, 200 of them unread and a lead of 240, a pulling sink has played 800;
  // the goal is 1040, so 40 are wanted.
  const uint64_t goal = (pulling_ ? frames_played_ : FramesAt(now)) + lead;
  if (goal <= frames_written_) return 0;
  return static_cast<size_t>(std::min<uint64_t>(goal - frames_written_, ring_.Free() / frame));
}

void SoundOutput::Write(const uint8_t* data, size_t frames) {
  if (!open_) return;
  const size_t frame = format_.FrameBytes();
  // A passive sink hears the speaker as the frames are played; a device that pulls, as they
  // are written.
  if (!pulling_ || SpeakerSilentIn(frames_written_, frames)) {
    // Only what fitted is counted and the rest is dropped, so callers should stay within
    // FramesWanted.
    frames_written_ += ring_.Write(data, frames * frame) / frame;
    return;
  }
  while (frames > 0) {
    const size_t count = std::min(frames, mixed_.size() / frame);
    std::copy(data, data + count * frame, mixed_.begin());
    MixSpeaker(mixed_.data(), frames_written_, count);
    const size_t written = ring_.Write(mixed_.data(), count * frame) / frame;
    frames_written_ += written;
    if (written < count) return;
    data += count * frame;
    frames -= count;
  }
}

}  // namespace platform::pc
