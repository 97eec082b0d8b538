/*
 * Appends sound to a WAV file and rewrites its 44-byte header in place with pwrite, which leaves
 * the file position at the end of the sound. Open writes a header that counts nothing, Played
 * appends and renews the header when data_bytes_ reaches header_due_bytes_, and Close writes the
 * last sizes. The first file open is also registered in a global record; from it
 * FinishRecordingNow, run by a signal or at exit, takes the descriptor and sets the sizes from the
 * file's real length. WriteOut checks that record first, so that no write starts into a finished
 * file.
 */
#include "frontends/audio/wav_sink.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace frontends::audio {

namespace {
void Put16(uint8_t* at, uint16_t v) {
  at[0] = v & 0xFF;
  at[1] = v >> 8;
}
void Put32(uint8_t* at, uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at + 2, v >> 16);
}
void PutSizes(std::array<uint8_t, kWavHeaderBytes>& header, uint32_t data_bytes) {
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 header bytes plus the
  // sound, so 400 bytes of sound give 436.
  Put32(&header[4], 36 + data_bytes);
  Put32(&header[40], data_bytes);
}

// The recording that FinishRecordingNow finishes: the first WAV file open, with what the
// signal path needs precomputed, and the one write into it that may be under way.
struct RecordingState {
  std::atomic<int> fd{-1};                        // -1: none
  std::atomic<int> finished_fd{-1};               // finished for the way out: no more writes into it
  std::array<uint8_t, kWavHeaderBytes> header{};  // its format; set before fd
  uint32_t frame_bytes = 1;
  std::atomic<bool> writing{false};
  std::atomic<pthread_t> writer{};
  bool finish_at_exit = false;
};
RecordingState recording;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<pthread_t>::is_always_lock_free,
              "the recording is finished from signal handlers");

// How long the way out waits for another thread's write: a 4 KiB write, even to a slow
// disk, is done well within it.
constexpr int kWaitForWriterMs = 200;
}  // namespace

void FinishRecordingNow() {
  // The exchange hands the descriptor to one caller, so the call at exit finds -1 if another came
  // before it.
  const int fd = recording.fd.exchange(-1);
  if (fd < 0) return;
  recording.finished_fd.store(fd);
  const pthread_t self = pthread_self();
  // A signal may have interrupted the writing thread itself; its write cannot go on until the
  // handler returns, so waiting for it would be useless.
  for (int ms = 0; ms < kWaitForWriterMs && recording.writing.load() && !pthread_equal(recording.writer.load(), self);
       ++ms) {
    const timespec millisecond{0, 1'000'000};
    nanosleep(&millisecond, nullptr);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kWavHeaderBytes)) return;
  // Whole frames only: a write cut short by a full disk may have left part of one.
  uint64_t data_bytes = std::min<uint64_t>(static_cast<uint64_t>(st.st_size) - kWavHeaderBytes, kMaxWavDataBytes);
  // With 4-byte frames, a file of 264647 bytes has 264603 after the header; 264603 % 4 = 3 are cut
  // off and 264600 counted.
  data_bytes -= data_bytes % recording.frame_bytes;
  if (ftruncate(fd, static_cast<off_t>(kWavHeaderBytes + data_bytes)) != 0) return;
  std::array<uint8_t, kWavHeaderBytes> header = recording.header;
  PutSizes(header, static_cast<uint32_t>(data_bytes));
  [[maybe_unused]] const ssize_t written = pwrite(fd, header.data(), header.size(), 0);
}

std::array<uint8_t, kWavHeaderBytes> WavHeader(const platform::SoundFormat& format, uint32_t data_bytes) {
  std::array<uint8_t, kWavHeaderBytes> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], format.channels);
  Put32(&h[24], format.rate_hz);
  Put32(&h[28], format.rate_hz * static_cast<uint32_t>(format.FrameBytes()));
  Put16(&h[32], static_cast<uint16_t>(format.FrameBytes()));
  Put16(&h[34], format.bits);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  PutSizes(h, data_bytes);
  return h;
}

std::optional<std::string> WavLengthProblem(const platform::SoundFormat& format, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return "the length of the sound must be a finite number of seconds";
  const double bytes_per_second = static_cast<double>(format.rate_hz) * static_cast<double>(format.FrameBytes());
  // At 44100 Hz in 16-bit stereo, 176400 bytes a second, 24347 s still fit and 24348 s do not.
  if (seconds * bytes_per_second <= static_cast<double>(kMaxWavDataBytes)) return std::nullopt;
  char text[160];
  std::snprintf(text, sizeof text, "%.0f s of sound at %u Hz, %u-bit %s do not fit a WAV file (at most %.0f s, 4 GiB)",
                seconds, format.rate_hz, unsigned{format.bits}, format.channels == 1 ? "mono" : "stereo",
                std::floor(static_cast<double>(kMaxWavDataBytes) / bytes_per_second));
  return text;
}

void WavSink::Fail(const std::string& what) {
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + what;
}

bool WavSink::Open(const platform::SoundFormat& format, platform::pc::SoundRing&) {
  Close();
  if (longest_seconds_) {
    // Checked before the open, whose O_TRUNC would already have emptied an existing file.
    if (const auto problem = WavLengthProblem(format, *longest_seconds_)) {
      Fail(*problem);
      return false;
    }
  }
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    Fail(std::strerror(errno));
    return false;
  }
  opened_ = true;
  finished_on_exit_ = false;
  format_ = format;
  data_bytes_ = 0;
  // A second sink open at the same time is not registered. The header and frame size go in before
  // fd, since a signal can come right after that store.
  if (recording.fd.load() < 0) {
    recording.header = WavHeader(format, 0);
    recording.frame_bytes = static_cast<uint32_t>(format.FrameBytes());
    recording.fd.store(fd_);
    if (!recording.finish_at_exit) recording.finish_at_exit = std::atexit(&FinishRecordingNow) == 0;
  }
  WriteHeader();
  // The sound goes on after the header; the header itself is written in place each time.
  if (::lseek(fd_, kWavHeaderBytes, SEEK_SET) < 0) Fail(std::strerror(errno));
  return true;
}

bool WavSink::WriteOut(const uint8_t* data, size_t bytes, int64_t offset) {
  // The writer is stored before the flag, so whoever sees the flag knows whose write it is, and
  // finished_fd is read after the flag is raised. FinishRecordingNow stores finished_fd before it
  // reads the flag, so either this write is not begun or it is seen and waited for.
  recording.writer.store(pthread_self());
  recording.writing.store(true);
  finished_on_exit_ = finished_on_exit_ || recording.finished_fd.load() == fd_;
  bool written = !finished_on_exit_;
  while (written && bytes > 0) {
    // A short write goes round again with the rest; pwrite does not move the file position, so its
    // offset is advanced by hand.
    const ssize_t n = offset < 0 ? ::write(fd_, data, bytes) : ::pwrite(fd_, data, bytes, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? std::strerror(errno) : "nothing more could be written");
      written = false;
      break;
    }
    data += n;
    bytes -= static_cast<size_t>(n);
    if (offset >= 0) offset += n;
  }
  recording.writing.store(false);
  return written;
}

void WavSink::WriteHeader() {
  const auto header = WavHeader(format_, static_cast<uint32_t>(data_bytes_));
  WriteOut(header.data(), header.size(), 0);
  header_due_bytes_ = data_bytes_ + uint64_t{format_.rate_hz} * format_.FrameBytes();
}

void WavSink::Played(const uint8_t* data, size_t bytes) {
  if (fd_ < 0 || !error_.empty() || finished_on_exit_) return;
  if (data_bytes_ + bytes > kMaxWavDataBytes) {
    Fail("the sound has grown past the 4 GiB a WAV file holds");
    return;
  }
  if (!WriteOut(data, bytes, -1)) return;
  data_bytes_ += bytes;
  if (data_bytes_ >= header_due_bytes_) WriteHeader();
}

void WavSink::WriteSilence(const platform::SoundFormat& format, platform::TimeNs length) {
  platform::pc::SoundRing unused(0);
  if (opened_ || !error_.empty() || !Open(format, unused)) return;
  const std::vector<uint8_t> silence(4096 * format.FrameBytes(), format.SilenceByte());
  // The product is taken in 128 bits so that a long time does not overflow it, and part of a frame
  // is dropped. 1.5 s at 44100 Hz is 66150 frames: 16 blocks of 4096 and one of 614.
  uint64_t frames = static_cast<uint64_t>(static_cast<__int128>(length) * format.rate_hz / platform::kNsPerSecond);
  while (frames > 0 && error_.empty()) {
    const uint64_t now = std::min<uint64_t>(frames, 4096);
    Played(silence.data(), static_cast<size_t>(now) * format.FrameBytes());
    frames -= now;
  }
  Close();
}

void WavSink::Close() {
  if (fd_ < 0) return;
  // Withdraws the file only if it is the registered one, and before the close, so that a later
  // signal does not find a closed descriptor here.
  int registered = fd_;
  recording.fd.compare_exchange_strong(registered, -1);
  if (error_.empty()) WriteHeader();
  // The next file may get the same descriptor number, and WriteOut would take it for finished if
  // the number stayed here. The local is set again because a failed exchange overwrites it.
  registered = fd_;
  recording.finished_fd.compare_exchange_strong(registered, -1);
  if (::close(fd_) != 0) Fail(std::strerror(errno));
  fd_ = -1;
}

}  // namespace frontends::audio
