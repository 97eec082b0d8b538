// Standard error set aside while a sound library opens or closes the host's device: what the
// libraries print there of their own (ALSA's, PulseAudio's, PipeWire's lines) is dropped,
// unless the reader asked to see it. The program's own line about a failure is made from the
// error SDL hands back, which this leaves alone.
#pragma once

namespace frontends::audio {

class LibraryQuiet {
 public:
  // `quiet` false: standard error stays as it is.
  explicit LibraryQuiet(bool quiet);
  ~LibraryQuiet();
  LibraryQuiet(const LibraryQuiet&) = delete;
  LibraryQuiet& operator=(const LibraryQuiet&) = delete;

 private:
  int saved_fd_ = -1;  // standard error as it was, while it is set aside
};

}  // namespace frontends::audio
