// Tiny modules built in code with named fields, and a kit run on a test machine whose sound
// output is captured.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/audio/capture_sink.h"
#include "music/kit.h"
#include "music/module_format/module.h"
#include "platform/testing/test_machine.h"

namespace music::test {

// One channel entry of a pattern; fields left at their defaults are absent.
struct Cell {
  int row = 0;
  int channel = 0;
  int note = 0;
  int instrument = 0;
  int volume = -1;
  int command = -1;
  int parameter = 0;
};

struct InstrumentSpec {
  std::vector<uint8_t> data;
  uint16_t flags = kSampleSigned;
  uint8_t volume = 64;
  uint32_t loop_start = 0;
  uint32_t loop_end = 0;
  uint16_t middle_c_rate = 8363;
};

struct SongSpec {
  int speed = 6;
  int tempo = 125;
  int channels = 4;
  std::vector<int> orders = {0};
  int order_count = -1;  // -1: the number of orders
  uint8_t amplification = 32;
  uint8_t pan = 128;  // every channel's initial position
};

// The packed rows of a pattern: 64 rows, each closed by a 0 byte.
std::vector<uint8_t> PackRows(const std::vector<Cell>& cells);
// One cycle of a sine of `samples` signed bytes.
std::vector<uint8_t> SineCycle(int samples, int amplitude);
std::vector<uint8_t> Constant(int samples, int8_t value);

class TestModule {
 public:
  explicit TestModule(const SongSpec& song);
  ~TestModule();
  // Adds an instrument (numbered from 1) and hands its sample to the kit.
  int AddInstrument(const InstrumentSpec& spec);
  // Adds a pattern (numbered from 0).
  int AddPattern(const std::vector<Cell>& cells);
  int AddRawPattern(const std::vector<uint8_t>& rows);
  MusicModule* get() { return &module_; }
  ModuleInstrument* instrument(int number) { return module_.Instruments[number - 1]; }

 private:
  MusicModule module_{};
  std::vector<std::vector<uint8_t>> samples_;
  std::vector<std::unique_ptr<ModuleInstrument>> instruments_;
  std::vector<std::vector<uint8_t>> patterns_;
};

// The kit started on a fresh machine in virtual time, its sound captured.
class KitRun {
 public:
  KitRun(uint8_t card, uint16_t rate_hz);
  ~KitRun();
  bool init_failed() const { return init_failed_; }
  // Polls the kit now, then lets virtual time pass to `seconds` after the start, polling
  // every 5 ms.
  void RunTo(double seconds);
  // Stops the music and shuts the kit down, so the capture holds all it played.
  void Finish();
  // The captured samples of one output channel, on a 16-bit scale.
  std::vector<int> Samples(int channel) const;
  const platform::SoundFormat& format() const { return capture_->format; }
  const std::vector<uint8_t>& bytes() const { return capture_->bytes; }
  platform::TestMachine& machine() { return t_; }

 private:
  platform::TestMachine t_;
  frontends::audio::CaptureSink* capture_;
  platform::TimeNs start_ns_ = 0;
  bool init_failed_ = false;
  bool finished_ = false;
};

// Rising zero crossings, interpolated, as a frequency in Hz over samples [from, to).
double MeasureFrequency(const std::vector<int>& samples, uint32_t rate_hz, size_t from, size_t to);
// The largest absolute sample in [from, to).
int Peak(const std::vector<int>& samples, size_t from, size_t to);

}  // namespace music::test
